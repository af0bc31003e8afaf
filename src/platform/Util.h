#pragma once
// Small services used across the game: logging switch, clocks, one-time flags,
// the device identifier, opacity and colour setters, touch handlers and the
// resource loaders.
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Components.h"
#include "util/Message.h"

namespace lumi {

class Util {
 public:
  // Off, and nothing sets it: the game's own diagnostic lines stay silent.
  // Read by the league's request threads too.
  static std::atomic<bool>& forceLog();
  static void Log(std::string_view text);
  static void LogError(std::string_view text, std::string_view context);

  // Local date and time in milliseconds since 0001-01-01.
  static int64_t now();
  // The stored timers' clock: whole local seconds since 0001-01-01 plus
  // 625378434, low 32 bits. It is 0 at 2022-09-18 20:50:06 local time.
  static int32_t NowInSeconds();
  static std::string TimestampFromSeconds(int32_t seconds);

  static bool VariableSeenFirstTime(const std::string& key);
  static std::string ReturnDeviceID();
  static bool UsingWideDeviceLikeTablet();

  static void SetAlpha(SceneObject* object, float alpha);
  static void SetAlpha(TextLabel* label, float alpha);
  static float GetAlpha(const SceneObject* object);
  static void SetColor(SceneObject* object, float r, float g, float b, float a);

  static void AddEventTriggerListener(SceneObject* object, PointerEventType type, std::function<void()> action);
  static void AddEventTriggerListener(SceneObject* object, PointerEventType type, std::function<void(int)> action, int argument);
  static void AddEventTriggerListener(SceneObject* object, PointerEventType type, std::function<void(const std::string&)> action,
                                      const std::string& argument);

  // A resource's bytes, falling back to "Poker_Resources/" + name.
  static std::optional<Bytes> LoadResourceBytes(const std::string& name);
  // The same lookup as a Message positioned after its 4-byte header.
  static std::optional<Message> LoadResourceMessage(const std::string& name);
  // A resource's text, with no fallback.
  static std::optional<std::string> LoadResourceString(const std::string& name);

  // Draws an index in proportion to the positive weights (-1 when there is
  // none). Defined in lumi_engine beside the Bits generator it draws from.
  static int proportionalRandomIndex(const std::vector<double>& weights);
};

}  // namespace lumi
