#include "inspect/inspection_report.h"

#include <cstdio>
#include <memory>
#include <utility>

#include "decode/chunk_decoders.h"
#include "flic/chunk_kinds.h"
#include "flic/flic_records.h"
#include "player/flic_rules.h"

namespace palomire {

namespace {

std::string Format(const char* format, auto... values) {
  char line[256];
  std::snprintf(line, sizeof line, format, values...);
  return line;
}

std::string Plural(uint64_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

bool IsFli(const HeaderReport& head) {
  return head.magic == kFliMagic;
}

// A file too short for a magic, or with another magic, has no header to show.
bool IsFlicFile(const HeaderReport& head) {
  return head.file_bytes >= kHeaderMagic + 2 && IsFlicMagic(head.magic);
}

// The header speed in both units: 1/70 s (FLI) and milliseconds (FLC).
double SpeedSeventieths(const HeaderReport& head) {
  return IsFli(head) ? double(head.speed_field) : head.speed_field * 70.0 / 1000.0;
}

std::string SpeedText(const HeaderReport& head) {
  if (IsFli(head)) {
    return Format("%d/70 s = %.1f ms, played as %d ms a chunk", head.speed_field,
                  head.speed_field * 1000.0 / 70.0, head.speed_ms);
  }
  return Format("%d ms = %.1f/70 s, played as %d ms a chunk", head.speed_field,
                SpeedSeventieths(head), head.speed_ms);
}

// What the decoder did, in the counts its kind has; for the kinds without a
// decoder, what their handling does.
std::string ChangesText(const ChunkReport& chunk) {
  const ChunkChanges& c = chunk.changes;
  const ChunkKind* kind = FindChunkKind(chunk.type);
  if (kind == nullptr) return "passed over";
  if (kind->decoder != ChunkDecoder::kNone && !chunk.decoded) return "not decoded";
  switch (kind->decoder) {
    case ChunkDecoder::kColor64:
    case ChunkDecoder::kColor256:
      return Plural(c.packets, "packet", "packets") + ", " +
             Plural(c.entries, "palette entry", "palette entries");
    case ChunkDecoder::kByteRun:
      return Plural(c.lines, "line", "lines") + ", " + Plural(c.packets, "packet", "packets");
    case ChunkDecoder::kByteDelta:
      if (c.lines == 0) return "no lines";
      return Format("lines %u-%u (%u), ", c.first_line, c.first_line + c.lines - 1, c.lines) +
             Plural(c.packets, "packet", "packets");
    case ChunkDecoder::kWordDelta:
      return Plural(c.lines, "packet line", "packet lines") + ", " +
             Plural(c.skipped_lines, "line skipped", "lines skipped") + ", " +
             Plural(c.packets, "packet", "packets") +
             (c.last_pixels > 0 ? ", " + Plural(c.last_pixels, "last pixel", "last pixels") : "");
    case ChunkDecoder::kNone:
      break;
  }
  switch (kind->handling) {
    case ChunkHandling::kClear:
      return "every pixel to 0";
    case ChunkHandling::kRawFrame:
      return "the whole picture, uncompressed";
    case ChunkHandling::kData:
    case ChunkHandling::kWrongType:
      break;
  }
  return chunk.type == PSTAMP ? "postage stamp, passed over" : "passed over";
}

std::string ChunkLine(int j, const ChunkReport& chunk) {
  std::string line = Format("  chunk %-5d at %10llu  %-10s size %8u  ", j,
                            static_cast<unsigned long long>(chunk.offset),
                            ChunkTypeText(chunk.type).c_str(), chunk.size);
  line += ChangesText(chunk);
  if (chunk.decoded && chunk.step != DataStep::kInStep) {
    line += Format("; stopped at byte %zu of %llu", chunk.changes.end.bytes_read,
                   static_cast<unsigned long long>(chunk.consumed));
  }
  return line;
}

// The length of the UTF-8 sequence that starts `text` (a valid one: no
// overlong form, no surrogate, nothing past U+10FFFF), or 0.
size_t Utf8Length(std::string_view text) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  size_t length = 0;
  uint32_t code = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    code = code << 6 | (byte(i) & 0x3F);
  }
  const uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

void JsonString(std::ostream& out, const std::string& text) {
  out << '"';
  for (size_t i = 0; i < text.size();) {
    const auto u = static_cast<unsigned char>(text[i]);
    const size_t length = Utf8Length(std::string_view(text).substr(i));
    if (length == 0) {
      out << "\\ufffd";  // not UTF-8: JSON strings hold characters, not bytes
      ++i;
      continue;
    }
    if (u == '"' || u == '\\') {
      out << '\\' << text[i];
    } else if (u < 0x20 || u == 0x7F) {
      out << Format("\\u%04x", unsigned(u));
    } else {
      out.write(text.data() + i, std::streamsize(length));
    }
    i += length;
  }
  out << '"';
}

const char* StepName(DataStep step) {
  switch (step) {
    case DataStep::kInStep:
      return "in-step";
    case DataStep::kStoppedBefore:
      return "stopped-before";
    case DataStep::kRanPast:
      return "ran-past";
  }
  return "";
}

void JsonChunk(std::ostream& out, const ChunkReport& chunk) {
  out << "{\"offset\":" << chunk.offset << ",\"size\":" << chunk.size << ",\"type\":" << chunk.type
      << ",\"name\":";
  JsonString(out, ChunkTypeText(chunk.type));
  out << ",\"consumed\":" << chunk.consumed;
  if (chunk.decoded) {
    const ChunkChanges& c = chunk.changes;
    const ChunkDecoder decoder = DecoderOf(chunk.type);
    out << ",\"packets\":" << c.packets;
    if (DecodesPalette(decoder)) out << ",\"entries\":" << c.entries;
    if (decoder == ChunkDecoder::kByteDelta) out << ",\"first_line\":" << c.first_line;
    if (!DecodesPalette(decoder)) out << ",\"lines\":" << c.lines;
    if (decoder == ChunkDecoder::kWordDelta) {
      out << ",\"skipped_lines\":" << c.skipped_lines << ",\"last_pixels\":" << c.last_pixels;
    }
    out << ",\"stopped_at\":" << chunk.changes.end.bytes_read << ",\"step\":\""
        << StepName(chunk.step) << '"';
  }
  out << '}';
}

class TextWriter : public InspectionWriter {
 public:
  TextWriter(std::ostream& out, const std::string& name) : out_(out), name_(PrintableName(name)) {}

  void HeaderRead(const HeaderReport& h) override {
    frame_count_ = h.frame_count;
    if (!IsFlicFile(h)) {
      // Its other fields are not a header: only the findings follow.
      out_ << name_ << ": not a FLIC file ("
           << (h.file_bytes < kHeaderMagic + 2
                   ? Plural(h.file_bytes, "byte", "bytes") + ", no magic"
                   : "magic " + HexWord(h.magic))
           << ")\n";
      return;
    }
    out_ << name_ << ": " << (IsFli(h) ? "FLI" : "FLC") << " (magic " << HexWord(h.magic) << "), "
         << h.width << "x" << h.height << ", " << Plural(h.frame_count, "frame", "frames") << "\n";
    out_ << "  file size   " << h.file_bytes << " bytes (header: " << h.size_field << ")\n";
    out_ << "  speed       " << SpeedText(h) << "\n";
    out_ << "  frames at   " << h.first_frame << " (first-frame field " << h.first_frame_field
         << ", second-frame field " << h.second_frame_field << ")\n";
  }

  void FrameRead(const FrameReport& frame) override {
    const std::string label = frame.ring ? "ring frame" : Format("frame %d", frame.index);
    out_ << Format("%-13s at %10llu  %-10s size %8u  ", label.c_str(),
                   static_cast<unsigned long long>(frame.offset), HexWord(frame.type).c_str(),
                   frame.size)
         << Plural(frame.chunk_count, "chunk", "chunks");
    if (frame.delay != 0) out_ << ", delay " << frame.delay << " ms (not played)";
    out_ << "\n";
    for (size_t j = 0; j < frame.chunks.size(); ++j) {
      out_ << ChunkLine(int(j + 1), frame.chunks[j]) << "\n";
    }
  }

  void Finish(const Inspection& inspection) override {
    if (inspection.clean()) {
      out_ << "no findings\n";
      return;
    }
    const uint64_t total = inspection.findings.size() + inspection.findings_left_out;
    out_ << Plural(total, "finding", "findings") << ":\n";
    for (const Finding& f : inspection.findings) {
      out_ << "  at " << f.offset;
      if (f.frame == frame_count_ + 1) {
        out_ << ", ring frame";
      } else if (f.frame > 0) {
        out_ << ", frame " << f.frame;
      }
      if (f.chunk > 0) out_ << ", chunk " << f.chunk;
      out_ << ": " << FindingName(f.kind) << ": " << f.text << "\n";
    }
    if (inspection.findings_left_out > 0) {
      out_ << "  (" << inspection.findings_left_out
           << " more, of kinds listed 100 times above, left out)\n";
    }
  }

 private:
  std::ostream& out_;
  std::string name_;
  int frame_count_ = 0;
};

class JsonWriter : public InspectionWriter {
 public:
  JsonWriter(std::ostream& out, std::string name) : out_(out), name_(std::move(name)) {}

  void HeaderRead(const HeaderReport& h) override {
    out_ << "{\"file\":";
    JsonString(out_, name_);
    out_ << ",\"header\":{\"magic\":" << h.magic;
    if (IsFlicFile(h)) {
      out_ << ",\"frames\":" << h.frame_count << ",\"width\":" << h.width
           << ",\"height\":" << h.height << ",\"file_size\":" << h.file_bytes
           << ",\"size_field\":" << h.size_field << ",\"speed_field\":" << h.speed_field
           << ",\"speed_unit\":\"" << (IsFli(h) ? "1/70 s" : "ms")
           << "\",\"speed_ms\":" << h.speed_ms
           << ",\"speed_seventieths\":" << Format("%.1f", SpeedSeventieths(h))
           << ",\"first_frame_field\":" << h.first_frame_field
           << ",\"second_frame_field\":" << h.second_frame_field
           << ",\"first_frame\":" << h.first_frame << ",\"flic\":true";
    } else {
      // The other fields would be whatever bytes the file holds there.
      out_ << ",\"file_size\":" << h.file_bytes << ",\"flic\":false";
    }
    out_ << "},\"frames\":[";
  }

  void FrameRead(const FrameReport& frame) override {
    out_ << (frames_++ > 0 ? "," : "") << "{\"index\":" << frame.index
         << ",\"ring\":" << (frame.ring ? "true" : "false") << ",\"offset\":" << frame.offset
         << ",\"size\":" << frame.size << ",\"type\":" << frame.type
         << ",\"chunk_count\":" << frame.chunk_count << ",\"delay\":" << frame.delay
         << ",\"chunks\":[";
    for (size_t j = 0; j < frame.chunks.size(); ++j) {
      if (j > 0) out_ << ',';
      JsonChunk(out_, frame.chunks[j]);
    }
    out_ << "]}";
  }

  void Finish(const Inspection& inspection) override {
    out_ << "],\"findings\":[";
    for (size_t i = 0; i < inspection.findings.size(); ++i) {
      const Finding& f = inspection.findings[i];
      out_ << (i > 0 ? "," : "") << "{\"kind\":\"" << FindingName(f.kind)
           << "\",\"offset\":" << f.offset << ",\"frame\":" << f.frame << ",\"chunk\":" << f.chunk
           << ",\"text\":";
      JsonString(out_, f.text);
      out_ << '}';
    }
    out_ << "],\"findings_left_out\":" << inspection.findings_left_out
         << ",\"clean\":" << (inspection.clean() ? "true" : "false") << "}\n";
  }

 private:
  std::ostream& out_;
  std::string name_;
  size_t frames_ = 0;
};

void WriteWhole(InspectionWriter& writer, const Inspection& inspection) {
  writer.HeaderRead(inspection.header);
  for (const FrameReport& frame : inspection.frames) writer.FrameRead(frame);
  writer.Finish(inspection);
}

}  // namespace

std::string PrintableName(const std::string& name) {
  std::string out;
  for (size_t i = 0; i < name.size();) {
    const auto u = static_cast<unsigned char>(name[i]);
    size_t length = Utf8Length(std::string_view(name).substr(i));
    // C1 controls (U+0080-U+009F) are control characters too.
    const bool c1 = length == 2 && u == 0xC2 && static_cast<unsigned char>(name[i + 1]) < 0xA0;
    if (u == '\\') {
      out += "\\\\";
    } else if (length == 0 || c1 || u < 0x20 || u == 0x7F) {
      if (length == 0) length = 1;
      for (size_t k = 0; k < length; ++k) {
        out += Format("\\x%02x", unsigned(static_cast<unsigned char>(name[i + k])));
      }
    } else {
      out.append(name, i, length);
    }
    i += length;
  }
  return out;
}

std::unique_ptr<InspectionWriter> MakeInspectionWriter(std::ostream& out, const std::string& name,
                                                       bool json) {
  if (json) return std::make_unique<JsonWriter>(out, name);
  return std::make_unique<TextWriter>(out, name);
}

void WriteInspectionText(std::ostream& out, const std::string& name, const Inspection& inspection) {
  TextWriter writer(out, name);
  WriteWhole(writer, inspection);
}

void WriteInspectionJson(std::ostream& out, const std::string& name, const Inspection& inspection) {
  JsonWriter writer(out, name);
  WriteWhole(writer, inspection);
}

}  // namespace palomire
