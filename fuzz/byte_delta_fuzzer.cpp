// libFuzzer target: DELTA_FLI chunk data through its pure decoder.

#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz/decoder_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  palomire::fuzz::RunByteDeltaInput(std::span<const uint8_t>(data, size));
  return 0;
}
