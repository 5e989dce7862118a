#include "gif/gif_frame_blocks.h"

#include <gif_lib.h>

#include <memory>

namespace palomire {

namespace {

struct MapFree {
  void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};
using ColorMap = std::unique_ptr<ColorMapObject, MapFree>;

ColorMap MakeMap(const std::array<uint8_t, 768>& palette) {
  GifColorType colours[256];
  for (int i = 0; i < 256; ++i) {
    colours[i] = {palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]};
  }
  return ColorMap(GifMakeMapObject(256, colours));
}

int Append(GifFileType* gif, const GifByteType* bytes, int count) {
  auto& out = *static_cast<std::vector<uint8_t>*>(gif->UserData);
  out.insert(out.end(), bytes, bytes + count);
  return count;
}

}  // namespace

std::vector<uint8_t> GifFrameBlocks(const GifFramePicture& picture, int screen_width,
                                    int screen_height) {
  // A file of its own in memory: the blocks are what follows its header.
  std::vector<uint8_t> out;
  out.reserve(picture.rows.size() / 2 + 1024);
  int error = 0;
  GifFileType* gif = EGifOpen(&out, Append, &error);
  if (gif == nullptr) return {};
  const ColorMap screen_map(GifMakeMapObject(256, nullptr));
  const ColorMap own = picture.own_palette ? MakeMap(*picture.own_palette) : nullptr;
  GraphicsControlBlock control{picture.clear_after ? DISPOSE_BACKGROUND : DISPOSE_DO_NOT, false,
                               picture.delay_cs, picture.transparent};
  uint8_t extension[4];
  EGifGCBToExtension(&control, extension);
  bool ok = screen_map && (!picture.own_palette || own) &&
            EGifPutScreenDesc(gif, screen_width, screen_height, 8, 0, screen_map.get()) == GIF_OK;
  const size_t header = out.size();
  ok = ok && EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension) == GIF_OK &&
       EGifPutImageDesc(gif, picture.left, picture.top, picture.width, picture.height, false,
                        own.get()) == GIF_OK;
  for (int y = 0; ok && y < picture.height; ++y) {
    ok = EGifPutLine(gif, const_cast<GifByteType*>(&picture.rows[size_t(y) * picture.width]),
                     picture.width) == GIF_OK;
  }
  const size_t end = out.size();  // the last row flushed the code
  EGifCloseFile(gif, &error);
  if (!ok) return {};
  out.resize(end);
  out.erase(out.begin(), out.begin() + ptrdiff_t(header));
  return out;
}

}  // namespace palomire
