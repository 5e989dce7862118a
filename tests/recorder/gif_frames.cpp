#include "recorder/gif_frames.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>

#include "machine/vga_rgba.h"

namespace palomire::testing {

std::optional<DecodedGif> DecodeGif(const std::string& path, std::string* error) {
  int code = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &code);
  if (gif == nullptr) {
    *error = GifErrorString(code);
    return std::nullopt;
  }
  if (DGifSlurp(gif) != GIF_OK) {
    *error = GifErrorString(gif->Error);
    DGifCloseFile(gif, &code);
    return std::nullopt;
  }
  DecodedGif out;
  out.width = gif->SWidth;
  out.height = gif->SHeight;
  out.global_colours = gif->SColorMap != nullptr;
  std::vector<uint32_t> canvas(size_t(out.width) * out.height, kTransparentPixel);
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    for (int e = 0; e + 1 < image.ExtensionBlockCount; ++e) {
      const ExtensionBlock& block = image.ExtensionBlocks[e];
      const ExtensionBlock& next = image.ExtensionBlocks[e + 1];
      if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
          std::memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0 && next.ByteCount == 3) {
        out.loop_count = next.Bytes[1] | next.Bytes[2] << 8;
      }
    }
    GraphicsControlBlock control{};
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    DGifSavedExtensionToGCB(gif, i, &control);
    const GifImageDesc& desc = image.ImageDesc;
    const ColorMapObject* map = desc.ColorMap != nullptr ? desc.ColorMap : gif->SColorMap;
    for (int y = 0; y < desc.Height; ++y) {
      for (int x = 0; x < desc.Width; ++x) {
        const int index = image.RasterBits[size_t(y) * desc.Width + x];
        if (index == control.TransparentColor) continue;
        const GifColorType c = map->Colors[index];
        canvas[size_t(desc.Top + y) * out.width + desc.Left + x] =
            uint32_t{c.Red} << 16 | uint32_t{c.Green} << 8 | c.Blue;
      }
    }
    ShownFrame frame;
    frame.rgb = canvas;
    frame.delay_cs = control.DelayTime;
    frame.local_colours = desc.ColorMap != nullptr;
    frame.stored_pixels = desc.Width * desc.Height;
    frame.transparent = control.TransparentColor != NO_TRANSPARENT_COLOR;
    frame.cleared_after = control.DisposalMode == DISPOSE_BACKGROUND;
    out.frames.push_back(std::move(frame));
    if (control.DisposalMode == DISPOSE_BACKGROUND) {
      for (int y = 0; y < desc.Height; ++y) {
        std::fill_n(&canvas[size_t(desc.Top + y) * out.width + desc.Left], desc.Width,
                    kTransparentPixel);
      }
    }
  }
  DGifCloseFile(gif, &code);
  return out;
}

std::vector<uint32_t> ScreenRgb(const ScanoutImage& screen, int width, int height) {
  std::vector<uint32_t> out(size_t(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const size_t source =
          size_t(y * screen.height / height) * screen.width + size_t(x * screen.width / width);
      const uint8_t* rgb = &screen.dac[3 * size_t{screen.pixels[source]}];
      out[size_t(y) * width + x] =
          uint32_t{WidenDac(rgb[0])} << 16 | uint32_t{WidenDac(rgb[1])} << 8 | WidenDac(rgb[2]);
    }
  }
  return out;
}

}  // namespace palomire::testing
