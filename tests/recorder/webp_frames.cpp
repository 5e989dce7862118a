#include "recorder/webp_frames.h"

#include <webp/demux.h>

#include <fstream>
#include <iterator>

namespace palomire::testing {

std::optional<DecodedWebp> DecodeWebp(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
  if (bytes.empty()) {
    *error = path + ": empty or missing";
    return std::nullopt;
  }
  const WebPData data{bytes.data(), bytes.size()};
  WebPAnimDecoderOptions options;
  WebPAnimDecoderOptionsInit(&options);
  options.color_mode = MODE_RGBA;
  WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
  if (decoder == nullptr) {
    *error = path + ": not an animated WebP libwebp decodes";
    return std::nullopt;
  }
  WebPAnimInfo info;
  WebPAnimDecoderGetInfo(decoder, &info);
  DecodedWebp out;
  out.width = int(info.canvas_width);
  out.height = int(info.canvas_height);
  out.loop_count = int(info.loop_count);
  while (WebPAnimDecoderHasMoreFrames(decoder)) {
    uint8_t* rgba = nullptr;
    int end = 0;
    if (!WebPAnimDecoderGetNext(decoder, &rgba, &end)) {
      *error = path + ": a frame does not decode";
      WebPAnimDecoderDelete(decoder);
      return std::nullopt;
    }
    WebpFrame frame;
    frame.end_ms = end;
    frame.argb.resize(size_t(out.width) * out.height);
    for (size_t i = 0; i < frame.argb.size(); ++i) {
      const uint8_t* p = &rgba[4 * i];
      frame.argb[i] = uint32_t{p[3]} << 24 | uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
    }
    out.frames.push_back(std::move(frame));
  }
  WebPAnimDecoderDelete(decoder);
  return out;
}

std::vector<WebpFrame> DistinctFrames(const std::vector<WebpFrame>& frames) {
  std::vector<WebpFrame> out;
  for (const WebpFrame& frame : frames) {
    if (!out.empty() && out.back().argb == frame.argb) {
      out.back().end_ms = frame.end_ms;
    } else {
      out.push_back(frame);
    }
  }
  return out;
}

}  // namespace palomire::testing
