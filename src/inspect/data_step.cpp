#include "inspect/data_step.h"

namespace palomire {

DataStep StepOf(DataEnd end, size_t data_length) {
  if (end.ran_out) return DataStep::kRanPast;
  if (end.bytes_read + 1 < data_length) return DataStep::kStoppedBefore;
  return DataStep::kInStep;
}

}  // namespace palomire
