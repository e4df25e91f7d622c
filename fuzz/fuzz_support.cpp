/*
 * Gives the fuzz targets one scratch path per process, chosen on the first write and reused for
 * later inputs, and aborts the process when a check fails.
 */
#include "fuzz_support.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace kovrel::fuzz {
namespace {

class ScratchFile {
 public:
  ScratchFile() {
    // Unique enough for parallel fuzzing jobs: the clock and this object's
    // address differ between processes.
    const auto ticks =
        std::chrono::steady_clock::now().time_since_epoch().count();
    name_ = (std::filesystem::temp_directory_path() /
             ("kovrel-fuzz-" + std::to_string(ticks) + "-" +
              std::to_string(reinterpret_cast<std::uintptr_t>(this))))
                .string();
  }
  ~ScratchFile() {
    // The error_code overload reports a failed removal instead of throwing, which in a destructor
    // would terminate the process.
    std::error_code ignored;
    std::filesystem::remove(name_, ignored);
  }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  const std::string& name() const { return name_; }

 private:
  std::string name_;
};

}  // namespace

void Fail(const char* condition, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, condition);
  std::fflush(stderr);
  std::abort();
}

const std::string& WriteInputFile(const std::uint8_t* data, std::size_t size) {
  static const ScratchFile scratch;
  // Truncating keeps the tail of a longer earlier input from following a shorter one.
  std::ofstream out(scratch.name(), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data),
            static_cast<std::streamsize>(size));
  // Closing flushes the buffered bytes, so a write that fails only then still shows in the check
  // below, before a reader opens the file.
  out.close();
  FUZZ_CHECK(out.good());
  return scratch.name();
}

}  // namespace kovrel::fuzz
