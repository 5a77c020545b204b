// One libFuzzer binary per target: TAMAN_FUZZ_TARGET names the function.
#include "targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return taman::fuzz::TAMAN_FUZZ_TARGET(data, size);
}
