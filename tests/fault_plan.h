// What to do to one kind of call, read from one KOVREL_FAULT_* variable:
// the grammar that the POSIX preload library (fault_shim.cpp) and the
// Windows seam (fault_seam_win32.cpp) share, each with its own error names.
//
// A variable holds actions separated by commas; calls are counted from 1:
//   max=A:B:...    each call moves at most A bytes, then B, ... round and round
//   eintr          every odd call fails with the error named EINTR
//   fail=ERROR@N   the Nth call fails with ERROR (up to four of these)
//   late=ERROR@N   the Nth call moves its data, then fails with ERROR
//                  (Windows, where a failed call still reports its count)
//   zero@N         the Nth call moves nothing
//   size=N         the size query reports N bytes
//   high=N         the size query reports N as the high 32 bits (Windows)
//   append=TEXT    before the first read, TEXT is appended to the file (the
//                  rest of the variable, commas included)
//   from=N         allocations of N bytes or more fail
//   N              the file type query answers N (Windows)
// The plan counts the calls it sees and the faults it applies, which the
// library writes to the file named in KOVREL_FAULT_REPORT at exit, one line
// "KIND calls applied" per variable that was set, so that a test can tell a
// fault that never happened from one the program survived.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kovrel::fault {

struct ErrorName {
  const char* name;
  unsigned long value;
};

inline constexpr int kMaxSizes = 8;
inline constexpr int kMaxFailures = 4;

struct Plan {
  const char* kind = "";  // the variable's name after KOVREL_FAULT_
  bool active = false;
  std::size_t sizes[kMaxSizes] = {};
  int sizeCount = 0;
  bool everyOddFails = false;
  unsigned long oddError = 0;
  long failAt[kMaxFailures] = {};
  unsigned long failError[kMaxFailures] = {};
  int failCount = 0;
  long lateAt = 0;
  unsigned long lateError = 0;
  long zeroAt = 0;
  bool hasSize = false;
  unsigned long long size = 0;
  bool hasHigh = false;
  unsigned long high = 0;
  const char* append = nullptr;
  std::size_t from = 0;
  bool hasNumber = false;
  unsigned long number = 0;
  long calls = 0;
  long applied = 0;
};

// The names a library knows; an unknown name gives the table's first entry.
struct ErrorNames {
  const ErrorName* entries;
  std::size_t count;
};

inline unsigned long ErrorFromName(const char* name, std::size_t length,
                                   ErrorNames names) {
  for (std::size_t i = 0; i < names.count; ++i) {
    if (std::strlen(names.entries[i].name) == length &&
        std::strncmp(names.entries[i].name, name, length) == 0) {
      return names.entries[i].value;
    }
  }
  return names.entries[0].value;
}

inline bool StartsWith(const char* text, const char* prefix) {
  return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// One action, `length` bytes at `text`.
inline void ParseAction(const char* text, std::size_t length, Plan& plan,
                        ErrorNames names) {
  if (StartsWith(text, "max=")) {
    const char* p = text + 4;
    while (p < text + length && plan.sizeCount < kMaxSizes) {
      char* end = nullptr;
      plan.sizes[plan.sizeCount++] = std::strtoul(p, &end, 10);
      p = end + 1;  // past the colon
    }
  } else if (StartsWith(text, "eintr")) {
    plan.everyOddFails = true;
    plan.oddError = ErrorFromName("EINTR", 5, names);
  } else if (StartsWith(text, "fail=")) {
    const char* at = static_cast<const char*>(std::memchr(text, '@', length));
    if (at != nullptr && plan.failCount < kMaxFailures) {
      plan.failError[plan.failCount] = ErrorFromName(
          text + 5, static_cast<std::size_t>(at - (text + 5)), names);
      plan.failAt[plan.failCount++] = std::strtol(at + 1, nullptr, 10);
    }
  } else if (StartsWith(text, "late=")) {
    const char* at = static_cast<const char*>(std::memchr(text, '@', length));
    if (at != nullptr) {
      plan.lateError = ErrorFromName(
          text + 5, static_cast<std::size_t>(at - (text + 5)), names);
      plan.lateAt = std::strtol(at + 1, nullptr, 10);
    }
  } else if (StartsWith(text, "zero@")) {
    plan.zeroAt = std::strtol(text + 5, nullptr, 10);
  } else if (StartsWith(text, "size=")) {
    plan.hasSize = true;
    plan.size = std::strtoull(text + 5, nullptr, 10);
  } else if (StartsWith(text, "high=")) {
    plan.hasHigh = true;
    plan.high = std::strtoul(text + 5, nullptr, 10);
  } else if (StartsWith(text, "from=")) {
    plan.from = std::strtoul(text + 5, nullptr, 10);
  } else if (text[0] >= '0' && text[0] <= '9') {
    plan.hasNumber = true;
    plan.number = std::strtoul(text, nullptr, 10);
  }
}

// Reads KOVREL_FAULT_<kind>; the plan stays inactive when it is not set.
inline void ParsePlan(const char* kind, Plan& plan, ErrorNames names) {
  plan.kind = kind;
  char variable[64];
  std::snprintf(variable, sizeof variable, "KOVREL_FAULT_%s", kind);
  const char* text = std::getenv(variable);
  plan.active = text != nullptr && *text != 0;
  while (plan.active && text != nullptr && *text != 0) {
    if (StartsWith(text, "append=")) {
      plan.append = text + 7;
      return;
    }
    const char* comma = std::strchr(text, ',');
    const std::size_t length = comma != nullptr
                                   ? static_cast<std::size_t>(comma - text)
                                   : std::strlen(text);
    ParseAction(text, length, plan, names);
    text = comma != nullptr ? comma + 1 : nullptr;
  }
}

// kFailAfter: make the call, then report `error` whatever it did.
enum class Action { kPass, kFail, kNothing, kFailAfter };

struct Decision {
  Action action = Action::kPass;
  unsigned long error = 0;  // kFail, kFailAfter: the error to report
};

// Counts the call and says what becomes of it; `count` may be lowered.
inline Decision Decide(Plan& plan, std::size_t& count) {
  const long call = ++plan.calls;
  Decision decision;
  if (plan.everyOddFails && call % 2 == 1) {
    decision = {Action::kFail, plan.oddError};
  }
  for (int i = 0; i < plan.failCount; ++i) {
    if (call == plan.failAt[i]) {
      decision = {Action::kFail, plan.failError[i]};
    }
  }
  if (decision.action == Action::kPass && call == plan.zeroAt) {
    decision.action = Action::kNothing;
  }
  if (decision.action == Action::kPass && call == plan.lateAt) {
    decision = {Action::kFailAfter, plan.lateError};
  }
  if (decision.action == Action::kPass && plan.sizeCount > 0) {
    const std::size_t most = plan.sizes[(call - 1) % plan.sizeCount];
    if (count > most) {
      count = most;
      ++plan.applied;
    }
  }
  if (decision.action != Action::kPass) {
    ++plan.applied;
  }
  return decision;
}

// The report's lines for the plans that were set, at most `capacity` - 1
// bytes; returns their length.
inline std::size_t FormatReport(const Plan* const* plans, std::size_t count,
                                char* out, std::size_t capacity) {
  std::size_t used = 0;
  for (std::size_t i = 0; i < count && used + 1 < capacity; ++i) {
    if (plans[i]->active) {
      const int n =
          std::snprintf(out + used, capacity - used, "%s %ld %ld\n",
                        plans[i]->kind, plans[i]->calls, plans[i]->applied);
      if (n > 0) {
        used += static_cast<std::size_t>(n);
      }
    }
  }
  return used < capacity ? used : capacity - 1;
}

}  // namespace kovrel::fault
