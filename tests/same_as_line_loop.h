// The harness of the tests that hold ConvertFile to ConvertFileByLines,
// the line loop alone: the same output bytes and the same final state
// under every kernel and every base64 run form this machine compares.
#pragma once

#include <string>

#include "reference/file_conversion.h"

namespace kovrel::test {

using Converted = reference::FileConversion;

// The file at `path` converted by `driver` into memory; a fault fails the
// test.
Converted Convert(const std::string& path, reference::FileDriver driver);

// Converts `bytes` with the line loop alone, then with ConvertFile under
// each kernel and base64 form to compare, pinned in turn, and expects the
// same bytes and state from all; `name` heads each failure. The caller
// sets the code page.
void ExpectSameAsLineLoop(const std::string& name, const std::string& bytes);

}  // namespace kovrel::test
