// Pins a kernel of the fused pass, or a base64 run form, for a scope and
// puts back the one that was active before, so that no test or fuzz input
// leaves its choice behind.
#pragma once

#include "reference/kernel_list.h"

namespace kovrel::reference {

template <typename Job>
class PinScope {
 public:
  // Makes `name` the active one when this CPU offers it (see pinned()).
  explicit PinScope(const char* name) {
    for (const auto& built : Job::Built()) {
      if (built.runsHere && Job::IsActive(built.info)) {
        saved_ = built.info.name;
      }
    }
    pinned_ = Job::Pin(name);
  }
  ~PinScope() {
    if (saved_ != nullptr) {
      Job::Pin(saved_);
    }
  }
  PinScope(const PinScope&) = delete;
  PinScope& operator=(const PinScope&) = delete;

  // Whether `name` is offered here and now active.
  bool pinned() const { return pinned_; }

 private:
  const char* saved_ = nullptr;
  bool pinned_ = false;
};

using KernelScope = PinScope<FusedPassKernels>;
using Base64FormScope = PinScope<Base64RunForms>;

}  // namespace kovrel::reference
