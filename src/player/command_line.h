#pragma once

#include <cstdint>
#include <string_view>

namespace palomire {

// The speed argument: optional leading spaces, an optional sign, then decimal
// digits or "$" and hexadecimal digits, running to the end. Anything else,
// a decimal value outside 32 bits signed or a hexadecimal one wider than 32
// bits, gives 0.
int32_t ParseSpeed(std::string_view text);

}  // namespace palomire
