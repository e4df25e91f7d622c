// Fuzz target: a FileObject in memory mode over a file of arbitrary bytes,
// read with ReadLine at arbitrary capacities, positioned with Seek and read
// raw with Read, and checked call by call against a plain model: the same
// bytes stored, the same result, the same position, every line
// zero-terminated and never more than capacity - 1 bytes, and the end
// always reached.
//
// Input layout: byte 0 gives the number of script steps (low four bits);
// then three bytes per step: the kind, then a 16-bit value (high byte
// first); the rest is the file. Kind modulo 4: 0 and 1 ReadLine with
// capacity 1 + value % 4096; 2 Seek; 3 Read of value bytes. For Seek, bits
// 2-3 of the kind are the origin (3 is invalid), the value is the offset as
// a signed 16-bit number, or with bit 7 set the value times 65536, so that
// far moves wrap round.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fileio/file_object.h"
#include "fuzz_support.h"
#include "reference/reader_model.h"

namespace {

constexpr std::uint32_t kMaxCapacity = 4096;

struct Step {
  std::uint8_t kind;
  std::uint32_t value;  // 16 bits from the input
};

enum class Action { kReadLine, kSeek, kRead };

Action ActionOf(const Step& step) {
  switch (step.kind % 4) {
    case 2:
      return Action::kSeek;
    case 3:
      return Action::kRead;
    default:
      return Action::kReadLine;
  }
}

int OriginOf(const Step& step) { return (step.kind >> 2) % 4; }

std::int32_t OffsetOf(const Step& step) {
  if (step.kind & 0x80) {
    return static_cast<std::int32_t>(step.value << 16);
  }
  return static_cast<std::int16_t>(step.value);
}

std::uint32_t CapacityOf(const Step& step) {
  return 1 + step.value % kMaxCapacity;
}

using kovrel::reference::ReaderModel;

void CheckPosition(kovrel::FileObject& file, const ReaderModel& model) {
  FUZZ_CHECK(file.GetPosition() == model.position());
  FUZZ_CHECK(file.IsAtEnd() == (model.position() >= model.size() ? 1 : 0));
}

void CheckedReadLine(kovrel::FileObject& file, ReaderModel& model,
                     std::uint32_t capacity) {
  // Exactly `capacity` bytes, so that a byte stored past them is caught.
  std::unique_ptr<char[]> buffer(new char[capacity]);
  std::memset(buffer.get(), 0x7F, capacity);
  const std::uint32_t got = file.ReadLine(buffer.get(), capacity);
  std::string expected;
  const std::uint32_t want = model.ReadLine(expected, capacity);
  FUZZ_CHECK(got == want);
  FUZZ_CHECK(got >= 1 && got <= capacity);
  FUZZ_CHECK(buffer[got - 1] == 0);
  FUZZ_CHECK(std::memcmp(buffer.get(), expected.data(), expected.size()) == 0);
  CheckPosition(file, model);
}

void CheckedSeek(kovrel::FileObject& file, ReaderModel& model,
                 const Step& step) {
  const std::uint32_t got = file.Seek(OffsetOf(step), OriginOf(step));
  FUZZ_CHECK(got == model.Seek(OffsetOf(step), OriginOf(step)));
  CheckPosition(file, model);
}

void CheckedRead(kovrel::FileObject& file, ReaderModel& model,
                 std::uint32_t count) {
  // Exactly `count` bytes (at least one, for a valid block).
  std::unique_ptr<char[]> buffer(new char[count + (count == 0)]);
  const std::uint32_t got = file.Read(buffer.get(), count);
  const std::string expected = model.Read(count);
  FUZZ_CHECK(got == expected.size());
  FUZZ_CHECK(std::memcmp(buffer.get(), expected.data(), expected.size()) == 0);
  CheckPosition(file, model);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  std::vector<Step> script;
  std::size_t used = 0;
  if (size > 0) {
    const std::size_t steps = data[0] & 0x0F;
    used = 1;
    while (script.size() < steps && used + 3 <= size) {
      script.push_back({data[used], static_cast<std::uint32_t>(
                                        data[used + 1] << 8 | data[used + 2])});
      used += 3;
    }
  }
  const std::string content(reinterpret_cast<const char*>(data) + used,
                            size - used);
  const std::string& name = kovrel::fuzz::WriteInputFile(
      reinterpret_cast<const std::uint8_t*>(content.data()), content.size());

  kovrel::FileObject file;
  FUZZ_CHECK(file.Open(name.c_str(), kovrel::OpenInMemory | kovrel::OpenText |
                                         kovrel::ShareRead) == 1);
  FUZZ_CHECK(file.GetLength() == content.size());
  ReaderModel model(content);

  for (const Step& step : script) {
    switch (ActionOf(step)) {
      case Action::kReadLine:
        CheckedReadLine(file, model, CapacityOf(step));
        break;
      case Action::kSeek:
        CheckedSeek(file, model, step);
        break;
      case Action::kRead:
        CheckedRead(file, model, step.value);
        break;
    }
  }

  // Then on to the end at the script's capacities (at least 2, which always
  // advances): each line costs at least one byte, so the end comes within
  // size + 1 calls.
  std::size_t calls = 0;
  for (std::size_t i = 0; !file.IsAtEnd(); ++i) {
    std::uint32_t capacity =
        script.empty() ? kMaxCapacity : CapacityOf(script[i % script.size()]);
    if (capacity < 2) {
      capacity = 2;
    }
    const std::uint32_t before = file.GetPosition();
    CheckedReadLine(file, model, capacity);
    FUZZ_CHECK(file.GetPosition() > before);
    FUZZ_CHECK(++calls <= content.size() + 1);
  }
  // Past the end: empty lines, and the end stays.
  CheckedReadLine(file, model, kMaxCapacity);
  FUZZ_CHECK(file.IsAtEnd() == 1);
  return 0;
}
