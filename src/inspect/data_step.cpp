#include "inspect/data_step.h"

namespace palomire {

DataStep StepOf(DataEnd end, size_t data_length) {
  // Past the data the decoder reads what earlier chunks left in the buffer.
  if (end.ran_out || end.bytes_read > data_length) return DataStep::kRanPast;
  if (end.bytes_read + 1 < data_length) return DataStep::kStoppedBefore;
  return DataStep::kInStep;
}

}  // namespace palomire
