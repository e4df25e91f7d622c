// The forms of one job that this build has (the fused pass's kernels, the
// base64 run's forms), narrowest first, each with what a CPU needs for it
// and whether this one runs it: the one list that the choice, the tests
// and the benchmarks read.
#pragma once

#include <array>
#include <cstddef>
#include <cstring>
#include <span>

namespace kovrel {

template <typename Info>
struct BuiltForm {
  Info info;
  // What a CPU needs for it ("AVX2"); "" for none.
  const char* needs;
  bool runsHere;
};

template <typename Info, std::size_t kMost>
class BuiltForms {
 public:
  // `info` is null where its file was built without its instruction set.
  // A form added with `chosenWhereItRuns` false is offered for pinning but
  // never chosen over the narrower ones before it. The first form added
  // must run everywhere.
  void Add(const Info* info, const char* needs, bool runsHere,
           bool chosenWhereItRuns = true) {
    // A form past kMost is left out rather than written past the list: the
    // tests that list the build's forms then miss it.
    if (info == nullptr || count_ == kMost) {
      return;
    }
    if (runsHere && chosenWhereItRuns) {
      chosen_ = count_;
    }
    forms_[count_++] = {*info, needs, runsHere};
  }

  std::span<const BuiltForm<Info>> All() const {
    return {forms_.data(), count_};
  }

  // The widest form that runs here and may be chosen.
  const Info& Chosen() const { return forms_[chosen_].info; }

  // The form `name` where this CPU runs it, else null.
  const Info* RunnableNamed(const char* name) const {
    for (const BuiltForm<Info>& form : All()) {
      if (form.runsHere && std::strcmp(form.info.name, name) == 0) {
        return &form.info;
      }
    }
    return nullptr;
  }

 private:
  std::array<BuiltForm<Info>, kMost> forms_{};
  std::size_t count_ = 0;
  std::size_t chosen_ = 0;
};

}  // namespace kovrel
