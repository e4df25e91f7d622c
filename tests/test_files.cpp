#include "test_files.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

#if defined(_WIN32)
#include <direct.h>
#endif

namespace kovrel::test {

ScratchDir::ScratchDir() {
  // create_directory fails on a name that exists, so a made folder is new;
  // this works where there is no mkdtemp (Windows) too.
  const std::filesystem::path temp = std::filesystem::temp_directory_path();
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[32];
    std::snprintf(name, sizeof name, "kovrel-test-%08x", random());
    const std::filesystem::path dir = temp / name;
    if (std::filesystem::create_directory(dir)) {
      path_ = dir.string();
      return;
    }
  }
  throw std::runtime_error("cannot make a scratch folder");
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string ScratchDir::Write(const std::string& name,
                              const std::string& bytes) const {
  const std::string file = NativePath(path_ + "/" + name);
  // fopen takes the name as the system's ANSI calls do (see MakeDir).
  std::FILE* out = std::fopen(file.c_str(), "wb");
  const bool written =
      out != nullptr &&
      std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  if (out == nullptr || std::fclose(out) != 0 || !written) {
    throw std::runtime_error("cannot write " + file);
  }
  return file;
}

std::string ScratchDir::MakeDir(const std::string& name) const {
  const std::string dir = NativePath(path_ + "/" + name);
#if defined(_WIN32)
  // std::filesystem turns narrow names into wide ones otherwise than the
  // system's ANSI calls, which FileObject uses: make each folder with one.
  for (std::size_t end = path_.size() + 1; end <= dir.size(); ++end) {
    if (end == dir.size() || dir[end] == kSeparator) {
      ::_mkdir(dir.substr(0, end).c_str());
    }
  }
#else
  std::filesystem::create_directories(dir);
#endif
  return dir;
}

std::string NativePath(std::string path) {
  for (char& c : path) {
    if (c == '/') {
      c = kSeparator;
    }
  }
  return path;
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    throw std::runtime_error("cannot read " + path);
  }
  return std::string(std::istreambuf_iterator<char>(in),
                     std::istreambuf_iterator<char>());
}

std::string Repeat(const std::string& piece, std::size_t times) {
  std::string out;
  out.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) {
    out += piece;
  }
  return out;
}

}  // namespace kovrel::test
