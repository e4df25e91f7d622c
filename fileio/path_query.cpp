// FileObject's path queries: the name, the stem and the whole path as
// opened, which respect the lead bytes of ActiveCodePage (the only part of
// fileio/ that needs the code page).
#include "fileio/file_object.h"

#include <cstdint>
#include <cstring>

#include "codepage/active_code_page.h"
#include "fileio/system_file.h"

namespace kovrel {

using namespace kovrel::sys;  // NOLINT: the system's own names read best here

namespace {

// The last `wanted` byte of `text` that is a character of its own, or null.
// A lead byte takes the byte after it along; one right before the
// terminator has nothing after it and ends the search.
const char* FindLastSingle(const char* text, char wanted) {
  const char* found = nullptr;
  for (const char* p = text; *p != 0; ++p) {
    if (IsLeadByte(static_cast<unsigned char>(*p))) {
      if (p[1] == 0) {
        break;
      }
      ++p;
    } else if (*p == wanted) {
      found = p;
    }
  }
  return found;
}

// Copies at most capacity - 1 bytes of `text` and zeros the rest of the
// buffer, its last byte included.
char* CopyCut(char* buffer, std::uint32_t capacity, const char* text) {
  if (capacity == 0) {
    return buffer;  // no room even for the terminator
  }
  std::uint32_t length = 0;
  if (text != nullptr) {
    while (length < capacity - 1 && text[length] != 0) {
      ++length;
    }
    std::memcpy(buffer, text, length);
  }
  std::memset(buffer + length, 0, capacity - length);
  return buffer;
}

}  // namespace

char* FileObject::GetName(char* buffer, std::uint32_t capacity) {
  const char* name = path_;
  if (path_ != nullptr) {
    const char* separator = FindLastSingle(path_, kPathSeparator);
    if (separator != nullptr) {
      name = separator + 1;
    }
  }
  return CopyCut(buffer, capacity, name);
}

char* FileObject::GetStem(char* buffer, std::uint32_t capacity) {
  GetName(buffer, capacity);
  if (capacity == 0) {
    return buffer;
  }
  char* dot = const_cast<char*>(FindLastSingle(buffer, '.'));
  if (dot != nullptr) {
    *dot = 0;
  }
  return buffer;
}

char* FileObject::GetPath(char* buffer, std::uint32_t capacity) {
  return CopyCut(buffer, capacity, path_);
}

}  // namespace kovrel
