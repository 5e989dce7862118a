// libFuzzer target: COLOR_64 and COLOR_256 chunk data through the pure palette decoder.

#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz/decoder_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  palomire::fuzz::RunColorInput(std::span<const uint8_t>(data, size));
  return 0;
}
