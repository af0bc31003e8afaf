/*
 * Checks the Util helpers against a clock and a preference store that the tests can set and read
 * back. The time tests move the fixture's clock and compare what Util returns, while the
 * first-time and device ID tests call Util, then look at or change the stored keys before calling
 * again, so the order of their steps matters. The scene tests build one object and add components
 * step by step to see which one Util picks.
 */
#include <gtest/gtest.h>

#include "platform/Device.h"
#include "platform/Prefs.h"
#include "platform/Util.h"
#include "support/TestSupport.h"

namespace lumi {
namespace {

class UtilTest : public test::WorldTest {};

TEST_F(UtilTest, NowInSecondsUsesTheStoredTimersOffset) {
  clock->SetLocal(2022, 9, 18, 20, 50, 6);
  EXPECT_EQ(Util::NowInSeconds(), 0);
  clock->Advance(1);
  EXPECT_EQ(Util::NowInSeconds(), 1);
  clock->SetLocal(2022, 9, 18, 20, 50, 5);
  EXPECT_EQ(Util::NowInSeconds(), -1);
  clock->SetLocal(2024, 1, 1, 0, 0, 0);
  EXPECT_NEAR(Util::NowInSeconds(), 40.5e6, 0.1e6);
  // The exact value: whole seconds since year 1, plus the offset, low 32 bits.
  const int64_t seconds = clock->LocalTicks() / 10000000;
  // At 2022-09-18 20:50:06 the sum is 64424509440, exactly 15 times 2^32, so the low 32 bits are
  // 0. A second earlier they are all ones, which reads as -1 once signed. At the start of 2024
  // they give 40532994.
  EXPECT_EQ(Util::NowInSeconds(), static_cast<int32_t>(static_cast<uint32_t>(seconds + 625378434)));
}

TEST_F(UtilTest, NowIsMillisecondsOfTheSameClock) {
  clock->SetLocal(2024, 1, 1, 0, 0, 0);
  const int64_t before = Util::now();
  clock->Advance(2.5);
  EXPECT_EQ(Util::now() - before, 2500);
}

// The day field appears only when it is not zero: 90061 is one day, hour, minute and second.
// Negative input is split toward zero, so -61 gives -1 minute and -1 second, each with its own
// sign.
TEST(Util, TimestampFromSeconds) {
  const std::pair<int32_t, const char*> cases[] = {
      {3723, "01:02:03"},  {90061, "01:01:01:01"}, {59, "00:00:59"},      {0, "00:00:00"},
      {86399, "23:59:59"}, {86400, "01:00:00:00"}, {-86400, "-01:00:00:00"}, {-61, "00:-01:-01"},
  };
  for (const auto& [s, text] : cases) EXPECT_EQ(Util::TimestampFromSeconds(s), text) << s;
}

TEST_F(UtilTest, VariableSeenFirstTime) {
  EXPECT_TRUE(Util::VariableSeenFirstTime("mtt  introooo"));
  EXPECT_FALSE(Util::VariableSeenFirstTime("mtt  introooo"));
  EXPECT_EQ(prefs->GetInt("mtt  introooo"), 1);
  // A stored 0 still counts as seen: what decides is that the key exists, not its value.
  prefs->SetInt("zero", 0);
  EXPECT_FALSE(Util::VariableSeenFirstTime("zero"));
}

TEST_F(UtilTest, DeviceIdIsStoredOnceAndShortOnesReplaced) {
  const std::string id = Util::ReturnDeviceID();
  EXPECT_GT(id.size(), 3u);
  EXPECT_EQ(prefs->GetString("deviceID"), id);
  EXPECT_EQ(Util::ReturnDeviceID(), id);
  // Four characters are enough to be kept; three are not, and the device's own identifier is
  // returned instead.
  prefs->SetString("deviceID", "abcd");
  EXPECT_EQ(Util::ReturnDeviceID(), "abcd");
  prefs->SetString("deviceID", "abc");
  EXPECT_EQ(Util::ReturnDeviceID(), Device::UniqueIdentifier());
}

TEST_F(UtilTest, AlphaAndColourFollowTheVisualOrder) {
  auto o = SceneObject::Create("o");
  EXPECT_EQ(Util::GetAlpha(o.get()), 0.0f);  // no visual
  auto* label = o->Add<TextLabel>("hi");
  Util::SetAlpha(o.get(), 0.5f);
  EXPECT_EQ(label->color.a, 0.5f);
  auto* sprite = o->Add<Sprite>("card");
  Util::SetAlpha(o.get(), 0.25f);
  EXPECT_EQ(sprite->color.a, 0.25f);  // the sprite comes before the label
  EXPECT_EQ(label->color.a, 0.5f);
  auto* group = o->Add<CanvasGroup>();
  Util::SetAlpha(o.get(), 0.75f);
  EXPECT_EQ(group->alpha, 0.75f);
  EXPECT_EQ(Util::GetAlpha(o.get()), 0.75f);
  Util::SetColor(o.get(), 1, 0, 0, 0.1f);  // skips the group
  EXPECT_EQ(sprite->color, (Color{1, 0, 0, 0.1f}));
  label->color = {0.2f, 0.3f, 0.4f, 1};
  // Given the label itself, no search takes place, so the group and sprite on the same object
  // don't get in the way.
  Util::SetAlpha(label, 0.0f);
  EXPECT_EQ(label->color, (Color{0.2f, 0.3f, 0.4f, 0}));
}

TEST_F(UtilTest, EventTriggerListenersPassTheirArgument) {
  auto o = SceneObject::Create("button");
  int clicks = 0;
  int seat = -1;
  std::string name;
  Util::AddEventTriggerListener(o.get(), PointerEventType::Click, [&] { ++clicks; });
  Util::AddEventTriggerListener(o.get(), PointerEventType::Click, std::function<void(int)>([&](int s) { seat = s; }), 3);
  Util::AddEventTriggerListener(o.get(), PointerEventType::Down,
                                std::function<void(const std::string&)>([&](const std::string& n) { name = n; }), "fold");
  auto* handlers = o->Get<PointerHandlers>();
  ASSERT_NE(handlers, nullptr);
  PointerEvent click;
  click.type = PointerEventType::Click;
  handlers->Dispatch(click);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(seat, 3);
  // The Click dispatch must leave the Down listener alone.
  EXPECT_EQ(name, "");
  PointerEvent down;
  down.type = PointerEventType::Down;
  handlers->Dispatch(down);
  EXPECT_EQ(name, "fold");
}

// Width over height is 0.5625 for the first screen and 0.75 for the second.
TEST_F(UtilTest, WideDeviceTest) {
  Device::SetScreen(720, 1280, 2);
  EXPECT_FALSE(Util::UsingWideDeviceLikeTablet());
  Device::SetScreen(1536, 2048, 2);
  EXPECT_TRUE(Util::UsingWideDeviceLikeTablet());
  Device::SetScreen(720, 1280, 1);
}

}  // namespace
}  // namespace lumi
