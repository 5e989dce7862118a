#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace palomire {

class Machine;

// The graphics runtime's device-driver interface: user drivers installed by
// name with a detection function, driver images registered from memory, and
// InitGraph, which detects, binds and sets the mode. Driver images are of the
// format that `DriverImage` reads (see twk256_driver.h).
class GraphicsRuntime {
 public:
  // Result codes, as the runtime reports them.
  static constexpr int16_t grOk = 0;
  static constexpr int16_t grNotDetected = -2;
  static constexpr int16_t grFileNotFound = -3;
  static constexpr int16_t grInvalidDriver = -4;
  static constexpr int16_t grInvalidMode = -10;
  static constexpr int16_t grError = -11;
  static constexpr int16_t grInvalidVersion = -18;

  static constexpr int16_t kDetect = 0;
  static constexpr int16_t kFirstUserDriver = 11;  // numbers below belong to built-in drivers

  // A far detection function: returns a mode number, or a negative number
  // when its hardware is absent.
  struct DetectProc {
    int16_t (*code)(void* data) = nullptr;
    void* data = nullptr;
  };

  explicit GraphicsRuntime(Machine& machine) : machine_(machine) {}

  // Adds a driver entry (names are kept in upper case); returns its number.
  int16_t InstallUserDriver(std::string_view name, DetectProc detect);
  // Accepts an image by its header and binds it to the installed entry of
  // the same name; returns that entry's number or a negative result code.
  int16_t RegisterBgiDriver(std::span<const uint8_t> image);
  // With `driver` = kDetect, asks every installed driver's detection in turn.
  // Reads no file: an entry without a registered image fails to load.
  void InitGraph(int16_t& driver, int16_t& mode, std::string_view path);
  // The last result code; reading it resets it to grOk.
  int16_t GraphResult();

  // The drawing state InitGraph gives every successful start.
  struct DrawingSettings {
    uint8_t color = 0;
    uint8_t background = 0;
    int viewport_right = 0;
    int viewport_bottom = 0;
    bool initialised = false;
  };
  const DrawingSettings& Settings() const { return settings_; }

 private:
  struct Entry {
    std::string name;
    DetectProc detect;
    std::vector<uint8_t> image;  // empty until registered
  };

  Machine& machine_;
  std::vector<Entry> entries_;
  int16_t result_ = grOk;
  DrawingSettings settings_;
};

}  // namespace palomire
