// Scratch folders and files for tests.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace kovrel::test {

// The separator of the file names FileObject is given, and `path` with its
// "/" written as that separator.
#if defined(_WIN32)
inline constexpr char kSeparator = '\\';
#else
inline constexpr char kSeparator = '/';
#endif
std::string NativePath(std::string path);

// A fresh, empty folder that is removed with everything in it at the end.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return path_; }
  // Writes `bytes` to the file `name` ("/" between folders) inside the
  // folder; returns its path, in NativePath form.
  std::string Write(const std::string& name, const std::string& bytes) const;
  // Makes the subfolder `name`; returns its path.
  std::string MakeDir(const std::string& name) const;

 private:
  std::string path_;
};

// Makes `dir` the working folder for the scope's lifetime.
class WorkingDirScope {
 public:
  explicit WorkingDirScope(const std::string& dir)
      : saved_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~WorkingDirScope() { std::filesystem::current_path(saved_); }
  WorkingDirScope(const WorkingDirScope&) = delete;
  WorkingDirScope& operator=(const WorkingDirScope&) = delete;

 private:
  std::filesystem::path saved_;
};

std::string ReadWholeFile(const std::string& path);

// `piece` written `times` over, for the contents of test files.
std::string Repeat(const std::string& piece, std::size_t times);

}  // namespace kovrel::test
