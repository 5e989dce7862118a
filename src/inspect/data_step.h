#pragma once

#include <cstddef>
#include <cstdint>

#include "decode/chunk_reader.h"

namespace palomire {

// Where a decoder stopped in a chunk's data, read as a check of the reading:
// the packets of a well-formed chunk end exactly at its data length, or one
// pad byte before it. Stopping earlier leaves bytes undecoded; wanting more
// than the data hold means the packets were read out of step.
enum class DataStep {
  kInStep,
  kStoppedBefore,  // bytes after the last packet, more than a pad byte
  kRanPast,        // a packet reached past the end of the data
};

DataStep StepOf(DataEnd end, size_t data_length);

}  // namespace palomire
