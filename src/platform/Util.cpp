/*
 * Gathers small helpers that sit on top of the clock, the preferences, the device, the scene
 * components and the resources. They keep no data of their own except the logging switch, which
 * lives in the session; one-time flags and the device identifier are written to the preferences
 * and saved at once. The scene helpers do nothing when given a null object.
 */
#include "platform/Util.h"

#include <cstdio>

#include "platform/Clock.h"
#include "platform/Device.h"
#include "platform/Prefs.h"
#include "platform/Resources.h"
#include "platform/Session.h"
#include "util/Log.h"

namespace lumi {

namespace {
struct LogSwitch {
  std::atomic<bool> forceLog{false};
};
}  // namespace

// The switch is atomic because other threads read it while the game runs. A new session starts
// with it off.
std::atomic<bool>& Util::forceLog() { return Session::Current().state<LogSwitch>().forceLog; }

void Util::Log(std::string_view text) {
  if (forceLog()) logging::info(text);
}

void Util::LogError(std::string_view text, std::string_view context) {
  if (forceLog()) logging::info(std::string(text) + " " + std::string(context));
}

// A tick is 100 nanoseconds, so 10,000 of them make a millisecond.
int64_t Util::now() { return Clock::Current().LocalTicks() / 10000; }

int32_t Util::NowInSeconds() {
  const int64_t seconds = Clock::Current().LocalTicks() / Clock::TICKS_PER_SECOND;
  // At the zero moment the sum is 64,424,509,440, exactly 15 times 2^32, so the low 32 bits are 0.
  // Earlier times within 68 years come out negative. Stored timers depend on this offset, so
  // changing it would shift them all.
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(seconds + 625378434LL) & 0xFFFFFFFFULL));
}

// 3661 gives "01:01:01" and 90061 gives "01:01:01:01", the days appearing from 86400 on. Division
// truncates towards zero, so each non-zero field of a negative time has its own minus: -3661 gives
// "-01:-01:-01".
std::string Util::TimestampFromSeconds(int32_t s) {
  const int32_t days = s / 86400;
  const int32_t hours = (s % 86400) / 3600;
  const int32_t minutes = (s % 86400 % 3600) / 60;
  const int32_t seconds = s % 60;
  char buf[64];
  // "00" pads to two digits; a negative field keeps its sign in front, as the
  // platform's custom number format does.
  auto two = [](int32_t v) {
    char b[16];
    if (v < 0) {
      std::snprintf(b, sizeof b, "-%02d", -v);
    } else {
      std::snprintf(b, sizeof b, "%02d", v);
    }
    return std::string(b);
  };
  if (s >= 86400 || s <= -86400) {
    std::snprintf(buf, sizeof buf, "%s:%s:%s:%s", two(days).c_str(), two(hours).c_str(), two(minutes).c_str(), two(seconds).c_str());
  } else {
    std::snprintf(buf, sizeof buf, "%s:%s:%s", two(hours).c_str(), two(minutes).c_str(), two(seconds).c_str());
  }
  return buf;
}

bool Util::VariableSeenFirstTime(const std::string& key) {
  Prefs& prefs = Prefs::Current();
  // -1 stands for "never stored", so any other number under this key counts as seen.
  if (prefs.GetInt(key, -1) != -1) return false;
  prefs.SetInt(key, 1);
  prefs.Save();
  return true;
}

std::string Util::ReturnDeviceID() {
  Prefs& prefs = Prefs::Current();
  std::string id = prefs.GetString("deviceID", "");
  // A stored identifier of three characters or fewer is treated as absent and fetched from the
  // device again.
  if (id.size() > 3) return id;
  id = Device::UniqueIdentifier();
  prefs.SetString("deviceID", id);
  prefs.Save();
  return id;
}

bool Util::UsingWideDeviceLikeTablet() {
  const int h = Device::ScreenHeight();
  if (h <= 0) return false;
  // A 1536 by 2048 screen gives 0.75 and passes; 1080 by 1920 gives about 0.56 and does not.
  return static_cast<float>(Device::ScreenWidth()) / static_cast<float>(h) > 0.65f;
}

void Util::SetAlpha(SceneObject* object, float alpha) {
  if (object == nullptr) return;
  // Only the first component found is changed. GetAlpha looks in the same order, so it reads back
  // what was set here.
  if (auto* group = object->Get<CanvasGroup>()) {
    group->alpha = alpha;
  } else if (auto* sprite = object->Get<Sprite>()) {
    sprite->color.a = alpha;
  } else if (auto* label = object->Get<TextLabel>()) {
    label->color.a = alpha;
  }
}

void Util::SetAlpha(TextLabel* label, float alpha) {
  if (label != nullptr) label->color.a = alpha;
}

float Util::GetAlpha(const SceneObject* object) {
  if (object == nullptr) return 0;
  if (const auto* group = object->Get<CanvasGroup>()) return group->alpha;
  if (const auto* sprite = object->Get<Sprite>()) return sprite->color.a;
  if (const auto* label = object->Get<TextLabel>()) return label->color.a;
  return 0;
}

// Replaces the opacity along with the colour, and leaves a CanvasGroup alone.
void Util::SetColor(SceneObject* object, float r, float g, float b, float a) {
  if (object == nullptr) return;
  if (auto* sprite = object->Get<Sprite>()) {
    sprite->color = {r, g, b, a};
  } else if (auto* label = object->Get<TextLabel>()) {
    label->color = {r, g, b, a};
  }
}

void Util::AddEventTriggerListener(SceneObject* object, PointerEventType type, std::function<void()> action) {
  // An empty function is turned away here because calling it when the event arrives would throw.
  if (object == nullptr || !action) return;
  object->GetOrAdd<PointerHandlers>()->Add(type, [action = std::move(action)](const PointerEvent&) { action(); });
}

void Util::AddEventTriggerListener(SceneObject* object, PointerEventType type, std::function<void(int)> action, int argument) {
  if (object == nullptr || !action) return;
  object->GetOrAdd<PointerHandlers>()->Add(type, [action = std::move(action), argument](const PointerEvent&) { action(argument); });
}

void Util::AddEventTriggerListener(SceneObject* object, PointerEventType type, std::function<void(const std::string&)> action,
                                   const std::string& argument) {
  if (object == nullptr || !action) return;
  // The lambda keeps its own copy of the string, since the caller's may be gone by the time the
  // event fires.
  object->GetOrAdd<PointerHandlers>()->Add(type, [action = std::move(action), argument](const PointerEvent&) { action(argument); });
}

std::optional<Bytes> Util::LoadResourceBytes(const std::string& name) {
  if (auto bytes = Resources::LoadBytes(name)) return bytes;
  return Resources::LoadBytes("Poker_Resources/" + name);
}

std::optional<Message> Util::LoadResourceMessage(const std::string& name) {
  auto bytes = LoadResourceBytes(name);
  if (!bytes) return std::nullopt;
  Message message(std::move(*bytes));
  // Read only to move past the header; the value is dropped.
  message.read4Bytes();
  return message;
}

std::optional<std::string> Util::LoadResourceString(const std::string& name) { return Resources::LoadText(name); }

}  // namespace lumi
