// libFuzzer target: the input as a file for palomire-info, with --any-size
// when the lowest bit of byte 127 is set (as the player target takes it). The walk must end
// (it reads each record once and stops at the end of the file), every chunk it
// reports must lie where the file has its header, a decoder stays inside the
// player's chunk buffer and a chunk's step agrees with where its decoder
// stopped, and both forms of the report must be written.

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "flic/flic_records.h"
#include "inspect/flic_inspection.h"
#include "inspect/inspection_report.h"
#include "player/chunk_buffer.h"
#include "player/flic_rules.h"

namespace {

void Fail(const char* what) {
  std::fprintf(stderr, "bad inspection: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace palomire;
  const bool any_size = size > 127 && (data[127] & 1) != 0;
  const Inspection inspection = InspectFlic({data, size}, nullptr, any_size);
  const HeaderReport& head = inspection.header;
  const uint32_t chunk_buffer =
      PictureModeOf(head.width, head.height, any_size) == PictureMode::kOwnSize
          ? OwnSizeChunkBufferBytes(head.width, head.height)
          : kChunkBufferBytes;
  for (const FrameReport& frame : inspection.frames) {
    if (frame.offset + 16 > size) Fail("a frame header past the end of the file");
    if (frame.chunks.size() > frame.chunk_count) Fail("more chunks than the frame counts");
    for (const ChunkReport& chunk : frame.chunks) {
      if (chunk.offset + 6 > size) Fail("a chunk header past the end of the file");
      if (!chunk.decoded) continue;
      const DataEnd end = chunk.changes.end;
      if (end.bytes_read > chunk_buffer) Fail("a decoder read past the chunk buffer");
      const bool ran_past = end.ran_out || end.bytes_read > chunk.consumed;
      if (ran_past != (chunk.step == DataStep::kRanPast)) {
        Fail("a chunk's step disagrees with where its decoder stopped");
      }
    }
  }
  std::ostringstream text;
  std::ostringstream json;
  WriteInspectionText(text, "input", inspection);
  WriteInspectionJson(json, "input", inspection);
  if (text.str().empty() || json.str().empty()) Fail("an empty report");
  return 0;
}
