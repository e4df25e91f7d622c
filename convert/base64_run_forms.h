// The vector forms of the base64 run that need flags of their own, each
// compiled in a file of its own and only for the machine it runs on. Each
// returns nullptr where its file was built without its instruction set;
// whether the CPU can run it is for the caller to ask.
#pragma once

#include "convert/base64_run.h"

namespace kovrel {

const Base64RunDecoderInfo* Avx2Base64RunDecoder();
const Base64RunDecoderInfo* Avx512Base64RunDecoder();

}  // namespace kovrel
