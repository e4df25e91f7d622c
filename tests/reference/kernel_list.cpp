#include "reference/kernel_list.h"

#include <cstdlib>
#include <string_view>

namespace kovrel::reference {
namespace {

constexpr char kHideVariable[] = "KOVREL_TEST_HIDE_KERNELS";

// Compares whole names, split at commas, blanks and tabs: "a, b" gives "a", an empty piece and
// "b".
bool Hidden(std::string_view name) {
  const char* value = std::getenv(kHideVariable);
  if (value == nullptr) {
    return false;
  }
  std::string_view list = value;
  while (!list.empty()) {
    const std::size_t end = list.find_first_of(", \t");
    if (list.substr(0, end) == name) {
      return true;
    }
    // The last name has no separator after it; npos + 1 would wrap to 0, remove nothing and loop
    // forever.
    if (end == std::string_view::npos) {
      break;
    }
    list.remove_prefix(end + 1);
  }
  return false;
}

}  // namespace

std::string WhyUnrun(const char* kind, const char* name, const char* needs,
                     bool runsHere) {
  const std::string what = std::string("the ") + name + " " + kind;
  if (!runsHere) {
    return what + " needs " + needs + ", which this CPU lacks";
  }
  if (!Hidden(name)) {
    return "";
  }
  std::string why = what + " is hidden by " + kHideVariable;
  if (*needs != '\0') {
    why += std::string(", as on a CPU without ") + needs;
  }
  return why;
}

}  // namespace kovrel::reference
