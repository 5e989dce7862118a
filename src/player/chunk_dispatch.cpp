#include "player/chunk_dispatch.h"

#include <algorithm>

#include "display/presentation.h"
#include "player/chunk_handlers.h"
#include "player/fatal_error.h"
#include "player/flic_rules.h"
#include "player/program.h"
#include "timer/tick_timer.h"

namespace palomire {

namespace {

constexpr uint32_t kChunkHeadBytes = ChunkHeadRecord::kBytes;

// The handlers that consume the chunk's data length.
void RunDataHandler(Program& program, uint16_t type, uint32_t chunk_size) {
  const uint32_t data_length = DataLengthOf(chunk_size);
  // No data (a size below the header's own 6 bytes), or longer than the
  // buffer: read past them and show the picture as it is.
  if (!DecodesData(chunk_size, uint32_t(program.player.ChunkBuffer.size()))) {
    SkipChunk(program, data_length);
    return;
  }
  const ChunkDecoder decoder = DecoderOf(type);
  if (decoder == ChunkDecoder::kNone) {
    SkipChunk(program, data_length);  // PSTAMP and skipped chunks
    return;
  }
  DecodeChunk(program, decoder, data_length);
}

}  // namespace

void SkipChunk(Program& program, uint64_t length) {
  const std::span<uint8_t> buffer = program.player.ChunkBuffer;
  while (length > 0) {
    const uint32_t piece = uint32_t(std::min<uint64_t>(length, buffer.size()));
    const uint32_t got = program.machine.dos.Read(program.player.file, buffer.data(), piece);
    if (got < piece) return;  // the file has ended: later reads find nothing anyway
    length -= piece;
  }
}

void Present(Program& program) {
  if (program.display.frames.own_size) {
    PresentOwnSize(program.machine, program.display);
  } else if (program.player.FLIHead.height() == 400) {
    PresentPlanar(program.machine, program.display);
  } else {
    PresentLinear(program.machine, program.display);
  }
}

void DoChunk(Program& program) {
  PlayerState& player = program.player;
  // Missing bytes of a header read short at the end of the file count as zero.
  ChunkHeadRecord ChunkHead;
  const bool own_size = program.display.frames.own_size;
  const uint64_t chunk_start = own_size ? program.machine.dos.Tell(player.file) : 0;
  program.machine.dos.Read(player.file, ChunkHead.bytes.data(), kChunkHeadBytes);
  const uint16_t type = ChunkHead.chunk_type();
  const uint32_t chunk_size =
      own_size ? ChunkSizeInFrame(chunk_start, ChunkHead.chunk_size(), player.frame_end)
               : ChunkHead.chunk_size();

  switch (HandlingOf(type, player.Framehead.frame_type())) {
    case ChunkHandling::kClear:
      ClearFrames(program);
      break;
    case ChunkHandling::kRawFrame:
      LoadRawFrame(program);
      break;
    case ChunkHandling::kData:
      RunDataHandler(program, type, chunk_size);
      break;
    case ChunkHandling::kWrongType:
      FatalError(program, "Wrong type");
  }

  WaitTicks(program.timer, player.Speed);
  Present(program);
  ResetTicks(program.timer);
  program.events->ChunkPresented(player.pass, player.frame, player.chunk, type);
}

}  // namespace palomire
