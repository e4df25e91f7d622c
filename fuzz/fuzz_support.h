// What the fuzz targets share: a failed check that stops the run with a
// report, and the input written to a file for the code that reads files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// A property of the code under test that does not hold: reported, then the
// process aborts so that the fuzzer (or the replay) records a finding.
#define FUZZ_CHECK(condition) \
  ((condition) ? (void)0 : ::kovrel::fuzz::Fail(#condition, __FILE__, __LINE__))

namespace kovrel::fuzz {

[[noreturn]] void Fail(const char* condition, const char* file, int line);

// Replaces the contents of this process's scratch file with the given bytes
// and returns its name; the file is removed when the process ends.
const std::string& WriteInputFile(const std::uint8_t* data, std::size_t size);

}  // namespace kovrel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size);
