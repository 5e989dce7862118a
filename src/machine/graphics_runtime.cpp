#include "machine/graphics_runtime.h"

#include <cctype>
#include <vector>

#include "machine/machine.h"
#include "machine/twk256_driver.h"

namespace palomire {

namespace {

std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = char(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

int16_t GraphicsRuntime::InstallUserDriver(std::string_view name, DetectProc detect) {
  const std::string upper = Upper(name);
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].name == upper) {
      entries_[i].detect = detect;
      return int16_t(kFirstUserDriver + i);
    }
  }
  entries_.push_back({upper, detect, {}});
  return int16_t(kFirstUserDriver + entries_.size() - 1);
}

int16_t GraphicsRuntime::RegisterBgiDriver(std::span<const uint8_t> image) {
  DriverImage::Error error = DriverImage::Error::kNone;
  const auto parsed = DriverImage::Parse(image, &error);
  if (!parsed) {
    result_ = error == DriverImage::Error::kBadVersion ? grInvalidVersion : grInvalidDriver;
    return result_;
  }
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].name == parsed->name) {
      entries_[i].image.assign(image.begin(), image.end());
      return int16_t(kFirstUserDriver + i);
    }
  }
  result_ = grInvalidDriver;  // no installed entry carries the image's name
  return result_;
}

void GraphicsRuntime::InitGraph(int16_t& driver, int16_t& mode, std::string_view /*path*/) {
  if (driver == kDetect) {
    driver = grNotDetected;
    for (size_t i = 0; i < entries_.size(); ++i) {
      const DetectProc detect = entries_[i].detect;
      const int16_t answer = detect.code != nullptr ? detect.code(detect.data) : -1;
      if (answer >= 0) {
        driver = int16_t(kFirstUserDriver + i);
        mode = answer;
        break;
      }
    }
    if (driver == grNotDetected) {
      result_ = grNotDetected;
      return;
    }
  }
  const size_t index = size_t(driver - kFirstUserDriver);
  if (driver < kFirstUserDriver || index >= entries_.size()) {
    result_ = grInvalidDriver;
    return;
  }
  // Drivers are only ever taken from registered images; the path is not searched.
  if (entries_[index].image.empty()) {
    result_ = grFileNotFound;
    return;
  }
  const auto image = DriverImage::Parse(entries_[index].image);
  if (!image) {
    result_ = grInvalidDriver;
    return;
  }
  if (mode < 0 || size_t(mode) >= image->modes.size()) {
    result_ = grInvalidMode;
    return;
  }
  const DriverMode& chosen = image->modes[size_t(mode)];
  machine_.bios.SetVideoMode(chosen.base_bios_mode);
  for (const DriverOperation& op : chosen.operations) {
    if (op.kind == DriverOperation::kIndexedPortWrite) {
      machine_.Out8(op.port, op.index);
      machine_.Out8(uint16_t(op.port + 1), op.value);
    } else {
      machine_.vga.ClearMemory();
    }
  }
  settings_ = {15, 0, 319, 399, true};
  result_ = grOk;
}

int16_t GraphicsRuntime::GraphResult() {
  return std::exchange(result_, grOk);
}

}  // namespace palomire
