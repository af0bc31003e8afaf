/*
 * Throws physical dice in a bare scene and follows them from the throw to the payout and the fall
 * out of their box. A recording reward in the session stands in for the cashier, so each payout
 * lands in a list the tests can read. Seeds make the throws repeatable, and time passes only by
 * running frames. Each throw gives a copy that owns its dice and their bodies, so tests that throw
 * repeatedly destroy it before the next throw.
 */
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>
#include <vector>

#include "economy/Cashier.h"
#include "economy/Dice.h"
#include "platform/FrameLoop.h"
#include "platform/Physics.h"
#include "platform/Scenes.h"
#include "platform/Session.h"
#include "support/TestSupport.h"
#include "ui/SceneStack.h"

namespace lumi {
namespace {

constexpr SceneId DICE_ROOM{"DiceRoom"};

class DiceTest : public test::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    // Counts how often the scene is built, which is how a reload is noticed later.
    Scenes::Register(DICE_ROOM, [this] {
      ++builds;
      Scenes::CreateRoot("Room")->Add<Canvas>();
    });
    SceneStack::PushScene(DICE_ROOM);
    frames(1);
    struct Recording final : DiceReward {
      std::vector<int64_t>& paid;
      explicit Recording(std::vector<int64_t>& to) : paid(to) {}
      void pay(int64_t chips) override { paid.push_back(chips); }
    };
    // The recorder holds a reference to paid, so payouts can be read from the fixture without
    // touching a bankroll.
    Session::Current().provide<DiceReward>(std::make_unique<Recording>(paid));
    manager = DiceManager::Ensure();
  }
  // The pointers belong to the copy and must not be used once it is destroyed.
  std::vector<Dice*> dice(SceneObject* copy) {
    return {copy->Find("Die1")->Get<Dice>(), copy->Find("Die2")->Get<Dice>()};
  }
  // Frames until a payout or the time is up; the game time it took.
  float rollUntilPaid(float maxSeconds) {
    // Compares with the count at the start, so earlier payouts don't end the wait. On a timeout
    // the result is at least maxSeconds, which is why callers can check for less than that.
    const size_t before = paid.size();
    float t = 0;
    while (paid.size() == before && t < maxSeconds) {
      frames(1);
      t += FrameLoop::Main().deltaTime();
    }
    return t;
  }

  int builds = 0;
  DiceManager* manager = nullptr;
  std::vector<int64_t> paid;
};

TEST_F(DiceTest, SeededThrowsComeToRestOnEveryFaceAndPayOneHundredChipsAPip) {
  // Seven slots let a face index its own count; slot 0 stays unused.
  std::array<int, 7> seen{};
  std::set<int> totals;
  for (uint64_t seed = 1; seed <= 60; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Dice::Seed(seed);
    SceneObject* copy = manager->ThrowDice();
    frames(1);
    auto two = dice(copy);
    EXPECT_TRUE(Cashier::diceOnTheScreen());
    const float took = rollUntilPaid(30);
    ASSERT_LT(took, 30) << "the dice did not come to rest";
    const int a = two[0]->side, b = two[1]->side;
    ASSERT_GE(a, 1);
    ASSERT_LE(a, 6);
    ASSERT_GE(b, 1);
    ASSERT_LE(b, 6);
    EXPECT_EQ(paid.back(), (a + b) * 100);
    // At rest the value is still what the lowest marker says, and the
    // opposite face lies on the felt.
    for (Dice* d : two) {
      EXPECT_EQ(d->FaceUp(), d->side);
      // SIDES is indexed from 0 and opposite faces add up to 7. For a die showing 2 the opposite
      // face is 5, at index 4, which is 6 - 2.
      EXPECT_NEAR(Physics::Main().ToWorld(d->body, Dice::SIDES[6 - d->side]).z, DiceBox::FLOOR_Z, 0.05f);
    }
    ++seen[a];
    ++seen[b];
    totals.insert(a + b);
    SceneObject::Destroy(copy);
    frames(1);
  }
  for (int face = 1; face <= 6; ++face) EXPECT_GT(seen[face], 0) << "face " << face << " never came up";
  // Two dice can give eleven totals, 2 to 12; eight different ones over the 60 seeds are enough
  // here.
  EXPECT_GE(totals.size(), 8u);
  EXPECT_EQ(Physics::Main().BodyCount(), 0u);  // the copies took their bodies with them
}

TEST_F(DiceTest, TheSameSeedThrowsTheSameDice) {
  auto throwWith = [&](uint64_t seed) {
    Dice::Seed(seed);
    SceneObject* copy = manager->ThrowDice();
    frames(1);
    auto two = dice(copy);
    rollUntilPaid(30);
    std::pair<int, int> sides{two[0]->side, two[1]->side};
    SceneObject::Destroy(copy);
    frames(1);
    return sides;
  };
  const auto first = throwWith(77);
  // Without this, two rolls that both timed out would match as 0 and 0.
  EXPECT_NE(first.first, 0);
  EXPECT_EQ(throwWith(77), first);
}

TEST_F(DiceTest, ADieThatNeverRestsLeavesTheRewardPending) {
  Dice::Seed(5);
  SceneObject* copy = manager->ThrowDice();
  frames(1);
  auto two = dice(copy);
  // Something keeps the second die spinning on the felt for two minutes.
  float t = 0;
  while (t < 120) {
    // Set again before each frame, since friction would otherwise slow the die until it came to
    // rest.
    Physics::Main().SetAngularVelocity(two[1]->body, {0, 0, 12});
    frames(1);
    t += FrameLoop::Main().deltaTime();
  }
  EXPECT_NE(two[0]->side, 0);
  EXPECT_EQ(two[1]->side, 0);
  EXPECT_TRUE(paid.empty());
  // Only the first die has counted as complete, and the reward waits for both.
  EXPECT_EQ(manager->diceCompleted, 1);
  // Let go, it settles, and the roll pays in full.
  rollUntilPaid(30);
  ASSERT_EQ(paid.size(), 1u);
  EXPECT_EQ(paid[0], (two[0]->side + two[1]->side) * 100);
}

TEST_F(DiceTest, WithTheWallsGoneTheDiceFallAwayAndTheSceneReloadsOnce) {
  Dice::Seed(9);
  SceneObject* copy = manager->ThrowDice();
  frames(1);
  EXPECT_FLOAT_EQ(FrameLoop::Main().timeScale, Dice::TIME_SCALE);
  rollUntilPaid(30);
  ASSERT_EQ(paid.size(), 1u);
  // Taken after the payout, so the later comparison counts only the reload caused by the fall.
  const int buildsBefore = builds;
  // While the walls stand, the dice stay in their box.
  frames(120);
  EXPECT_EQ(builds, buildsBefore);
  EXPECT_TRUE(Cashier::diceOnTheScreen());

  Physics::Main().SetGravity(Dice::FALL_GRAVITY);
  Dice::DisableWalls();
  EXPECT_FALSE(copy->Find("WallLeft")->activeSelf());
  // The floor stays active, so it is the changed gravity and the missing walls that let the dice
  // leave.
  EXPECT_TRUE(copy->Find("Floor")->activeSelf());
  frames(240);
  // Both dice fall, yet the scene is rebuilt once, not once per die.
  EXPECT_EQ(builds, buildsBefore + 1);
  EXPECT_FALSE(Cashier::diceOnTheScreen());
  EXPECT_EQ(Scenes::FindRoot("Room") != nullptr, true);
  // The time scale the dice set stays.
  EXPECT_FLOAT_EQ(FrameLoop::Main().timeScale, Dice::TIME_SCALE);
  EXPECT_EQ(paid.size(), 1u);
}

}  // namespace
}  // namespace lumi
