/*
 * Keeps the session's device facts: identifiers, screen size, density and safe area. The getters
 * and setters lock one mutex in DeviceState and return copies. UniqueIdentifier() does more: it
 * remembers the identifier together with the data folder it belongs to, reads it from that folder
 * when the folder changes, and makes and stores a new one when no well-formed text is found.
 */
#include "platform/Device.h"

#include <mutex>
#include <random>

#include "platform/DataFolder.h"
#include "platform/Session.h"
#include "util/Files.h"
#include "util/Log.h"

#ifndef LUMI_VERSION
#define LUMI_VERSION "0.0.0"
#endif

namespace lumi {
namespace {

struct DeviceState {
  std::mutex mutex;
  std::string uniqueId;
  std::filesystem::path uniqueIdFolder;
  std::string appId = Device::DEFAULT_APPLICATION_IDENTIFIER;
  int width = 720;
  int height = 1280;
  float density = 1.0f;
  SafeArea safe{0, 0, 720, 1280};
  // Once true, SetScreen leaves the safe area alone.
  bool safeSet = false;
};

DeviceState& state() { return Session::Current().state<DeviceState>(); }

// Accepts exactly what randomHex32 makes: 32 characters, lowercase only, so "AB..." is refused.
// The two must change together.
bool wellFormed(const std::string& id) {
  if (id.size() != 32) return false;
  for (char c : id) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

std::string randomHex32() {
  std::random_device device;
  static const char* digits = "0123456789abcdef";
  std::string id;
  // The low four bits give an index from 0 to 15: a draw of 43 leaves 11, which is 'b'.
  for (int i = 0; i < 32; ++i) id.push_back(digits[device() & 15]);
  return id;
}

}  // namespace

std::string Device::UniqueIdentifier() {
  DeviceState& s = state();
  // Held through the file work, so two threads asking at once get the same identifier.
  // DataFolder::Path() takes its own mutex inside this one; that order must not be reversed
  // elsewhere.
  std::lock_guard<std::mutex> lock(s.mutex);
  const auto folder = DataFolder::Path();
  // A session moved to another folder fails this test and takes up the identifier kept there.
  if (!s.uniqueId.empty() && s.uniqueIdFolder == folder) return s.uniqueId;
  s.uniqueIdFolder = folder;
  const auto file = folder / "device-id";
  std::string unreadable;
  auto text = files::readWholeText(file, &unreadable);
  // The unreadable file is moved out of the way before a new identifier is written under its name.
  if (!unreadable.empty()) {
    const auto aside = DataFolder::KeepDamaged(file);
    logging::warning("the device identifier cannot be read (" + unreadable + ")" +
                     (aside ? "; kept as " + aside->string() : std::string()));
  }
  if (text) {
    std::string id = *text;
    while (!id.empty() && (id.back() == '\n' || id.back() == '\r')) id.pop_back();
    if (wellFormed(id)) {
      s.uniqueId = id;
      return id;
    }
  }
  s.uniqueId = randomHex32();
  try {
    // The extra byte is the newline, which the reading side strips before checking the length. The
    // joined string is a temporary that lives until the call ends.
    files::replaceAtomically(file, reinterpret_cast<const uint8_t*>((s.uniqueId + "\n").data()), s.uniqueId.size() + 1,
                              files::PRIVATE_FILE);
  } catch (const std::exception& e) {
    // The identifier stays in memory, so later calls for this folder still agree with each other.
    logging::warning(std::string("device identifier kept for this run only: ") + e.what());
  }
  return s.uniqueId;
}

std::string Device::ApplicationIdentifier() {
  std::lock_guard<std::mutex> lock(state().mutex);
  return state().appId;
}

void Device::SetApplicationIdentifier(const std::string& id) {
  std::lock_guard<std::mutex> lock(state().mutex);
  state().appId = id;
}

std::string Device::Version() { return LUMI_VERSION; }

int Device::ScreenWidth() {
  std::lock_guard<std::mutex> lock(state().mutex);
  return state().width;
}

int Device::ScreenHeight() {
  std::lock_guard<std::mutex> lock(state().mutex);
  return state().height;
}

float Device::Density() {
  std::lock_guard<std::mutex> lock(state().mutex);
  return state().density;
}

SafeArea Device::safeArea() {
  std::lock_guard<std::mutex> lock(state().mutex);
  return state().safe;
}

void Device::SetScreen(int width, int height, float density) {
  std::lock_guard<std::mutex> lock(state().mutex);
  DeviceState& s = state();
  s.width = width;
  s.height = height;
  // Zero, a negative number or NaN becomes 1, so the stored density is positive.
  s.density = density > 0 ? density : 1.0f;
  // Until a safe area is given the whole screen counts as one: a 1080 by 1920 screen yields {0, 0,
  // 1080, 1920}.
  if (!s.safeSet) s.safe = SafeArea{0, 0, static_cast<float>(width), static_cast<float>(height)};
}

void Device::SetSafeArea(const SafeArea& area) {
  std::lock_guard<std::mutex> lock(state().mutex);
  state().safe = area;
  state().safeSet = true;
}

}  // namespace lumi
