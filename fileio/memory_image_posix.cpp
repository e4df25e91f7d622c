#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include "fileio/file_object.h"
#include "fileio/memory_image.h"

namespace kovrel {
namespace {

// A small record in front of the data says how the block was had, so that
// it goes back the same way. Its size keeps the data 64-byte aligned in a
// mapping.
struct BlockHeader {
  unsigned char* block;
  std::size_t mappedLength;  // 0 for a heap block
};
constexpr std::size_t kHeaderSize = 64;
static_assert(sizeof(BlockHeader) <= kHeaderSize);

std::size_t RoundUp(std::size_t value, std::size_t unit) {
  return (value + unit - 1) / unit * unit;
}

// The size of a transparent huge page as the system states it, or 0 where
// it states none (or something that is not a power of two and a whole
// number of pages). It follows the page size: 2 MiB over 4 KiB pages, 32 MiB
// over 16 KiB and 512 MiB over 64 KiB ones on 64-bit ARM.
std::size_t ReadHugePageSize(std::size_t page) {
  const int fd = ::open("/sys/kernel/mm/transparent_hugepage/hpage_pmd_size",
                        O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return 0;
  }
  char text[32];
  const ssize_t got = ::read(fd, text, sizeof text);
  ::close(fd);
  std::size_t size = 0;
  for (ssize_t i = 0; i < got && text[i] >= '0' && text[i] <= '9'; ++i) {
    if (size > (SIZE_MAX - 9) / 10) {
      return 0;
    }
    size = size * 10 + static_cast<std::size_t>(text[i] - '0');
  }
  const bool powerOfTwo = size != 0 && (size & (size - 1)) == 0;
  return powerOfTwo && size > page ? size : 0;
}

std::size_t PageSize() {
  static const std::size_t page = [] {
    const long size = ::sysconf(_SC_PAGESIZE);
    return size > 0 ? static_cast<std::size_t>(size) : std::size_t{4096};
  }();
  return page;
}

std::size_t HugePageSize() {
  static const std::size_t huge = ReadHugePageSize(PageSize());
  return huge;
}

// Below this size the huge page size is not asked for: asking opens, reads
// and closes a file, a measurable part of a small mail's run, and an image
// smaller than the smallest huge page (2 MiB, over 4 KiB pages; more over
// larger ones) gets none anyway. From there on the huge pages pay
// (doc/speed.md has the measurement).
constexpr std::size_t kHugePagesFrom = std::size_t{2} << 20;

// An anonymous mapping of at least `total` bytes; once it spans a huge page
// it starts and ends on huge page boundaries, so that loading the file
// takes a few faults instead of one a page. Never the file itself: the
// image must stay a snapshot, and a mapped file cut short while it is read
// would kill the process.
unsigned char* Map(std::size_t total, std::size_t& length) {
  const std::size_t hugePage = total >= kHugePagesFrom ? HugePageSize() : 0;
  length = RoundUp(total, PageSize());
  std::size_t reserve = length;
  if (hugePage != 0 && length >= hugePage) {
    length = RoundUp(total, hugePage);
    reserve = length + hugePage;  // room to pick an aligned start
  }
  void* const got = ::mmap(nullptr, reserve, PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (got == MAP_FAILED) {
    return nullptr;
  }
  auto* start = static_cast<unsigned char*>(got);
  if (reserve != length) {
    const auto address = reinterpret_cast<std::uintptr_t>(start);
    const std::size_t head = RoundUp(address, hugePage) - address;
    if (head != 0) {
      ::munmap(start, head);
    }
    if (reserve - head != length) {
      ::munmap(start + head + length, reserve - head - length);
    }
    start += head;
#if defined(MADV_HUGEPAGE)
    ::madvise(start, length, MADV_HUGEPAGE);  // advice only: a refusal is fine
#endif
  }
  return start;
}

}  // namespace

unsigned char* AllocateMemoryImage(std::uint32_t size) {
  constexpr std::size_t kOverhead = kHeaderSize + kImageSlack;
  if constexpr (sizeof(std::size_t) <= sizeof(std::uint32_t)) {
    if (size > SIZE_MAX - kOverhead) {
      return nullptr;
    }
  }
  const std::size_t total = std::size_t{size} + kOverhead;
  std::size_t mappedLength = 0;
  unsigned char* block = Map(total, mappedLength);
  if (block == nullptr) {
    mappedLength = 0;
    block = static_cast<unsigned char*>(std::malloc(total));
    if (block == nullptr) {
      return nullptr;
    }
  }
  const BlockHeader header{block, mappedLength};
  std::memcpy(block, &header, sizeof header);
  unsigned char* const data = block + kHeaderSize;
  // A fresh mapping is zero already; a heap block is not.
  if (mappedLength == 0) {
    std::memset(data + size, 0, kImageSlack);
  }
  return data;
}

void FreeMemoryImage(unsigned char* image) {
  if (image == nullptr) {
    return;
  }
  BlockHeader header;
  std::memcpy(&header, image - kHeaderSize, sizeof header);
  if (header.mappedLength != 0) {
    ::munmap(header.block, header.mappedLength);
  } else {
    std::free(header.block);
  }
}

}  // namespace kovrel
