#include "codepage/active_code_page.h"

namespace kovrel {

std::uint32_t ActiveCodePage = 0;

}  // namespace kovrel
