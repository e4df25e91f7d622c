// fileio/ is FileObject and the system file layer below it. It may include
// codepage/, simd/ and text/, never convert/ or app/.
//
// A file opened by name, optionally read whole into memory at open time and
// then served from there, with a reader of text lines, raw reads and writes,
// text writing with CR LF line ends and queries on its path.
#pragma once

#include <cstddef>
#include <cstdint>

#include "fileio/line_scan.h"

namespace kovrel {

// Open flags.
inline constexpr std::uint32_t OpenWrite = 0x0001;
inline constexpr std::uint32_t OpenReadWrite = 0x0002;
inline constexpr std::uint32_t ShareNone = 0x0010;
inline constexpr std::uint32_t ShareRead = 0x0020;
inline constexpr std::uint32_t ShareWrite = 0x0030;
inline constexpr std::uint32_t ShareReadWrite = 0x0040;
inline constexpr std::uint32_t OpenCreate = 0x1000;
inline constexpr std::uint32_t OpenKeepExisting = 0x2000;
inline constexpr std::uint32_t OpenText = 0x4000;
inline constexpr std::uint32_t OpenInMemory = 0x10000000;

// The results of all bits set, each under the name of what it tells.
inline constexpr std::uint32_t kAllBitsSet = ~std::uint32_t{0};
// GetPosition: no file is open, or the system cannot tell the offset.
inline constexpr std::uint32_t kNoPosition = kAllBitsSet;
// GetLength: the size cannot be had (no file is open, or the system fails).
inline constexpr std::uint32_t kNoLength = kAllBitsSet;
// Seek: an origin other than 0, 1 and 2, or a move the system refused.
inline constexpr std::uint32_t kSeekFailed = kAllBitsSet;

// The memory image is followed by this many zero bytes, which may be read
// (by code that loads whole blocks) but are never part of the file.
inline constexpr std::size_t kImageSlack = 80;

// The memory image as it stands: `size` bytes at `data`, then kImageSlack
// readable bytes; `position` is where the next read starts.
struct MemoryImageView {
  const unsigned char* data;
  std::uint32_t size;
  std::uint32_t position;
};

// The next line of the memory image, in place: `length` bytes at `data`,
// then `taken - length` bytes of line end; `last` when it reaches the end of
// the image.
struct ImageLine {
  const unsigned char* data;
  std::uint32_t length;
  std::uint32_t taken;
  bool last;
};

class FileObject {
 public:
  FileObject();
  // Not virtual: the class is used as it is, never deleted through a base.
  ~FileObject();

  FileObject(const FileObject&) = delete;
  FileObject& operator=(const FileObject&) = delete;

  // Current offset, or kNoPosition when no file is open.
  virtual std::uint32_t GetPosition();
  // The three path queries fill `buffer` with at most capacity - 1 bytes,
  // zero the rest of it and return it; the result is empty when no file is
  // open. A double-byte character of ActiveCodePage is never taken for a
  // separator or a dot, even when its second byte is one.
  //
  // The last component of the path.
  virtual char* GetName(char* buffer, std::uint32_t capacity);
  // The last component without its extension (from its last dot on).
  virtual char* GetStem(char* buffer, std::uint32_t capacity);
  // The whole path as opened (with the parent prefix when that was used).
  virtual char* GetPath(char* buffer, std::uint32_t capacity);
  // 1 when the position has reached the end of the file, else 0.
  virtual int IsAtEnd();
  // Opens `name` (or, failing that and without OpenCreate, the same name in
  // the parent directory). Returns 1 on success, 0 on failure.
  virtual int Open(const char* name, std::uint32_t flags);
  // Moves to `offset` from the start (origin 0), the current position (1) or
  // the end (2). Returns the new position, 0 when no file is open,
  // kSeekFailed for another origin or a failed move. In memory mode the sum
  // wraps as unsigned 32-bit and is kept to the size of the image.
  virtual std::uint32_t Seek(std::int32_t offset, int origin);
  // Size of the file on disk now (low 32 bits), or kNoLength.
  virtual std::uint32_t GetLength();
  // Copies up to `count` bytes from the file (the image in memory mode).
  // Returns the bytes delivered, 0 on failure or when no file is open.
  virtual std::uint32_t Read(void* buffer, std::uint32_t count);
  // Writes `count` bytes through the handle, also in memory mode (where the
  // file is read-only and the write fails). Returns the bytes written or 0.
  virtual std::uint32_t Write(const void* buffer, std::uint32_t count);
  // Reads one line of the memory image into `buffer`, at most capacity - 1
  // bytes, without its line end (LF, CR LF, lone CR or NUL). Returns one
  // more than the number of bytes stored, or 0 without OpenText.
  virtual std::uint32_t ReadLine(char* buffer, std::uint32_t capacity);
  // Writes `text` with a CR put before every LF. Returns the bytes written,
  // line ends included, or 0 when nothing could be written.
  virtual std::uint32_t WriteText(const char* text);
  // Releases the handle, the path and the memory image.
  virtual void Close();

  // For code that reads the image directly and then moves past what it has
  // read with AdvanceInImage; neither is virtual, so the table of operations
  // stays as it is. The data lasts until Close or Open, the position in the
  // view until the next read, Seek or advance. {null, 0, 0} outside memory
  // mode and for an empty file.
  MemoryImageView MemoryImage() const;
  // The line that ReadLine with `capacity` would give next, cut and ended
  // alike, left in the image. Its data is null where MemoryImage's is and
  // without OpenText, where ReadLine reads nothing from the image.
  ImageLine NextLineInImage(std::uint32_t capacity) const {
    if (!inMemory_ || !textFlag_ || image_ == nullptr) {
      return {nullptr, 0, 0, false};
    }
    const unsigned char* const data = image_ + position_;
    const std::uint32_t left = size_ - position_;
    static_assert(kImageSlack >= kImageScanReadPast);
    const LineCut line = CutLineBy(data, left, capacity, &FindLineEndInImage);
    return {data, line.length, line.taken, line.taken == left};
  }
  // Moves the position `count` bytes on in the memory image, or to its end
  // when fewer are left: never past the size and never back, whatever the
  // count. Does nothing outside memory mode.
  void AdvanceInImage(std::size_t count) {
    if (!inMemory_) {
      return;
    }
    const std::uint32_t left = size_ - position_;
    position_ =
        count < left ? position_ + static_cast<std::uint32_t>(count) : size_;
  }

 private:
  // The steps of Open, each false when it fails, after which Open closes
  // the object again. The first opens the handle under the name or the
  // parent-directory name and keeps the name in use as the path; the second
  // reads the whole file into the memory image.
  bool OpenNameOrParent(const char* name, std::uint32_t flags);
  bool LoadIntoMemory();

  std::uint32_t textFlag_ = 0;
  std::uint32_t inMemory_ = 0;
  unsigned char* image_ = nullptr;
  std::uint32_t position_ = 0;
  std::uint32_t size_ = 0;
  char* path_ = nullptr;
  void* handle_;
};

}  // namespace kovrel
