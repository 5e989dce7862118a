/*
 * Collects RGBA pictures in libwebp's animation encoder and writes the assembled animation out in
 * one piece at the end. The encoder is created with the first picture and lives until the
 * destructor. Calls to AddFrame come first, then one Finish. The first failure sets finished_, as
 * a successful Finish does, and from then on both methods refuse.
 */
#include "webp/webp_writer.h"

#include <webp/encode.h>
#include <webp/mux.h>

#include <stdexcept>

#include "os/atomic_file.h"

namespace palomire {

namespace {

// libwebp's lossless effort, 0 (fastest) to 9. On the samples every level
// from 3 to 9 gives sizes within 1 % of each other (0 three times larger),
// and 9 takes a hundred times as long as 3.
constexpr int kLosslessLevel = 3;

}  // namespace

WebpWriter::WebpWriter(std::string path, int width, int height)
    : path_(std::move(path)), width_(width), height_(height) {}

WebpWriter::~WebpWriter() {
  if (encoder_ != nullptr) WebPAnimEncoderDelete(encoder_);
}

bool WebpWriter::AddFrame(const uint8_t* rgba, uint64_t start_ms, std::string* error) {
  if (finished_) return Fail(error, "the file is already complete");
  // Keeps the cast to int below in range, since kMaxTimeMs is INT32_MAX.
  if (start_ms > kMaxTimeMs) return Fail(error, "longer than a WebP's timestamps hold");
  if (encoder_ == nullptr) {
    WebPAnimEncoderOptions options;
    if (!WebPAnimEncoderOptionsInit(&options))
      return Fail(error, "libwebp is not the one built for");
    options.anim_params.loop_count = 0;  // forever
    options.anim_params.bgcolor = 0;     // transparent
    options.allow_mixed = 0;             // every picture lossless
    encoder_ = WebPAnimEncoderNew(width_, height_, &options);
    if (encoder_ == nullptr) return Fail(error, "cannot start the encoder");
  }
  WebPConfig config;
  if (!WebPConfigInit(&config) || !WebPConfigLosslessPreset(&config, kLosslessLevel)) {
    return Fail(error, "libwebp is not the one built for");
  }
  WebPPicture picture;
  if (!WebPPictureInit(&picture)) return Fail(error, "libwebp is not the one built for");
  picture.use_argb = 1;
  picture.width = width_;
  picture.height = height_;
  // The import copies rows of width_ * 4 bytes into memory the picture owns, so the picture is
  // freed whether or not the encoder took it. The encoder's error text is not part of the picture
  // and can still be read afterwards.
  const bool imported = WebPPictureImportRGBA(&picture, rgba, width_ * 4) != 0;
  const bool added = imported && WebPAnimEncoderAdd(encoder_, &picture, int(start_ms), &config);
  WebPPictureFree(&picture);
  if (!added) {
    return Fail(error, imported ? WebPAnimEncoderGetError(encoder_) : "out of memory");
  }
  ++frames_;
  return true;
}

bool WebpWriter::Finish(uint64_t end_ms, std::string* error) {
  if (finished_ || frames_ == 0) return Fail(error, "no frame to write");
  if (end_ms > kMaxTimeMs) return Fail(error, "longer than a WebP's timestamps hold");
  WebPData data;
  // Starts empty, so the clear below is valid even when the encoder fails before assembling
  // anything.
  WebPDataInit(&data);
  // The null picture only marks the end time, which gives the last picture its duration: started
  // at 900 with end_ms 1000, it shows for 100 ms.
  if (!WebPAnimEncoderAdd(encoder_, nullptr, int(end_ms), nullptr) ||
      !WebPAnimEncoderAssemble(encoder_, &data)) {
    WebPDataClear(&data);
    return Fail(error, WebPAnimEncoderGetError(encoder_));
  }
  try {
    AtomicFile file(path_);
    file.Write({data.bytes, data.size});
    file.Commit();
  } catch (const std::exception& e) {
    WebPDataClear(&data);
    finished_ = true;
    if (error != nullptr) *error = std::string("cannot write ") + e.what();
    return false;
  }
  WebPDataClear(&data);
  finished_ = true;
  return true;
}

bool WebpWriter::Fail(std::string* error, const std::string& reason) {
  if (error != nullptr) *error = "cannot write " + path_ + ": " + reason;
  finished_ = true;
  return false;
}

}  // namespace palomire
