#include "support/delta_step_check.h"

#include "inspect/flic_inspection.h"

namespace palomire::testing {

::testing::AssertionResult ChunksEndAtTheirData(std::span<const uint8_t> file, bool any_size) {
  const Inspection inspection = InspectFlic(file, nullptr, any_size);
  size_t checked = 0;
  for (const FrameReport& frame : inspection.frames) {
    for (const ChunkReport& chunk : frame.chunks) checked += chunk.decoded;
  }
  ::testing::AssertionResult result = ::testing::AssertionSuccess();
  bool failed = false;
  for (const Finding& f : inspection.findings) {
    if (f.kind != FindingKind::kDecoderStoppedBefore && f.kind != FindingKind::kDecoderRanPast) {
      continue;
    }
    if (!failed) result = ::testing::AssertionFailure() << "chunks out of step with their data:";
    failed = true;
    result << "\n  at " << f.offset << ", frame " << f.frame << ", chunk " << f.chunk << ": "
           << f.text;
  }
  if (!failed && checked == 0) {
    return ::testing::AssertionFailure() << "no decoded chunk to check (the walk ended early?)";
  }
  return result;
}

}  // namespace palomire::testing
