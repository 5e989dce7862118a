#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace palomire {

// Driver image format (all numbers little-endian):
//   0  "TWKBGI" 1Ah   signature
//   7  major, minor   format version, 1.0
//   9  name[8]        driver name, upper case, NUL-padded
//  17  size (16 bit)  bytes of the whole image, checksum included
//  19  mode count
//  20  modes: name length, name, base BIOS mode, operation count, operations
//      operation: kind 1 = port write (port 16 bit, index, value),
//                 kind 2 = clear all four planes
//  last byte: checksum, making the sum of all bytes 0 modulo 256
struct DriverOperation {
  enum Kind : uint8_t { kIndexedPortWrite = 1, kClearPlanes = 2 };
  Kind kind;
  uint16_t port = 0;
  uint8_t index = 0;
  uint8_t value = 0;
};

struct DriverMode {
  std::string name;
  uint8_t base_bios_mode;
  std::vector<DriverOperation> operations;
};

struct DriverImage {
  static constexpr uint8_t kMajorVersion = 1;
  static constexpr uint8_t kMinorVersion = 0;
  std::string name;
  std::vector<DriverMode> modes;

  enum class Error { kNone, kBadHeader, kBadVersion };
  // Reads an image; nullopt with `error` set when the header or body is wrong.
  static std::optional<DriverImage> Parse(std::span<const uint8_t> bytes, Error* error = nullptr);
  std::vector<uint8_t> Serialise() const;
};

// The TWK256 driver, version 1.0: mode 0 is "VGA Tweaked 320x400x256".
std::span<const uint8_t> Twk256DriverImage();

}  // namespace palomire
