#include "encode/flic_builder.h"

#include <algorithm>
#include <stdexcept>

namespace palomire {
namespace {

size_t PaddedDataBytes(const RawChunk& chunk) {
  return chunk.data.size() + (chunk.pad && chunk.data.size() % 2 != 0 ? 1 : 0);
}

void AppendChunk(const RawChunk& chunk, std::vector<uint8_t>& out) {
  flic::PutU32(out, chunk.size.value_or(uint32_t(ChunkBytes(chunk))));
  flic::PutU16(out, chunk.type);
  out.insert(out.end(), chunk.data.begin(), chunk.data.end());
  out.resize(out.size() + PaddedDataBytes(chunk) - chunk.data.size(), 0);
}

void AppendFrame(const RawFrame& frame, std::vector<uint8_t>& out) {
  flic::PutU32(out, frame.size.value_or(uint32_t(FrameBytes(frame))));
  flic::PutU16(out, frame.type);
  flic::PutU16(out, frame.chunk_count.value_or(uint16_t(frame.chunks.size())));
  flic::PutU16(out, frame.delay);
  out.resize(out.size() + flic::kFrameHeaderBytes - 10, 0);
  for (const RawChunk& chunk : frame.chunks) AppendChunk(chunk, out);
  out.insert(out.end(), frame.trailing.begin(), frame.trailing.end());
}

}  // namespace

size_t ChunkBytes(const RawChunk& chunk) {
  return flic::kChunkHeaderBytes + PaddedDataBytes(chunk);
}

size_t FrameBytes(const RawFrame& frame) {
  size_t bytes = flic::kFrameHeaderBytes + frame.trailing.size();
  for (const RawChunk& chunk : frame.chunks) bytes += ChunkBytes(chunk);
  return bytes;
}

std::vector<uint8_t> FrameRecord(const RawFrame& frame) {
  std::vector<uint8_t> out;
  out.reserve(FrameBytes(frame));
  AppendFrame(frame, out);
  return out;
}

FlicBuilder::FlicBuilder(uint16_t magic, uint16_t height) {
  flic::StoreU16(&header_[flic::kHeaderMagic], magic);
  flic::StoreU16(&header_[flic::kHeaderWidth], flic::kWidth);
  flic::StoreU16(&header_[flic::kHeaderHeight], height);
  flic::StoreU16(&header_[flic::kHeaderDepth], 8);
  flic::StoreU16(&header_[flic::kHeaderFlags], flic::kFlagsFinished);
}

FlicBuilder& FlicBuilder::Set16(size_t offset, uint16_t value) {
  if (offset + 2 > flic::kHeaderBytes) throw std::out_of_range("header field past 128 bytes");
  fields_.push_back({offset, {uint8_t(value), uint8_t(value >> 8)}});
  return *this;
}

FlicBuilder& FlicBuilder::Set32(size_t offset, uint32_t value) {
  if (offset + 4 > flic::kHeaderBytes) throw std::out_of_range("header field past 128 bytes");
  std::vector<uint8_t> bytes;
  flic::PutU32(bytes, value);
  fields_.push_back({offset, std::move(bytes)});
  return *this;
}

RawFrame& FlicBuilder::AddFrame(uint16_t type) {
  frames_.emplace_back();
  frames_.back().type = type;
  return frames_.back();
}

size_t FlicBuilder::FrameOffset(size_t index) const {
  size_t offset = flic::kHeaderBytes + after_header_.size();
  for (size_t i = 0; i < index && i < frames_.size(); ++i) offset += FrameBytes(frames_[i]);
  return offset;
}

std::vector<uint8_t> FlicBuilder::Build() const {
  std::vector<uint8_t> out(header_.begin(), header_.end());
  out.insert(out.end(), after_header_.begin(), after_header_.end());
  for (const RawFrame& frame : frames_) AppendFrame(frame, out);

  flic::StoreU32(&out[flic::kHeaderFileSize], uint32_t(out.size()));
  flic::StoreU16(&out[flic::kHeaderFrameCount], uint16_t(frames_.size()));
  flic::StoreU32(&out[flic::kHeaderFirstFrame], uint32_t(FrameOffset(0)));
  for (const auto& [offset, bytes] : fields_) {
    std::copy(bytes.begin(), bytes.end(), out.begin() + offset);
  }
  return out;
}

}  // namespace palomire
