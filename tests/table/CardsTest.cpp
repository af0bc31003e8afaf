// Dealing: cards fly from the dealer, the hero's and the board's flip, the
// opponents' land face down by their seats, and turn up at the showdown.
#include <gtest/gtest.h>

#include "TableFixture.h"
#include "platform/Prefs.h"

namespace lumi {
namespace {

using test::BoardTest;

class Cards : public BoardTest {
 protected:
  void SetUp() override {
    BoardTest::SetUp();
    prefs->SetInt("raise_help4", 1);
  }
  SceneObject* shadow(int slot) const { return view->cards->dealtCards[static_cast<size_t>(slot)].get(); }
  SceneObject* card(int slot) const { return view->cards->dealtCards2[static_cast<size_t>(slot)].get(); }
  // The hero's card has turned: full height, face up.
  bool turned(int slot) const {
    SceneObject* c = card(slot);
    return c != nullptr && c->localScale.y == 2.0f && c->Get<Sprite>()->pictureName != "cards/back";
  }
  struct Timeline {
    int firstOpponentFlight = -1;  // the card dealt after the hero's first
    int heroFirstTurned = -1;
    int heroSecondTurned = -1;
    int foldShown = -1;
  };
  // Deals with the hero first (the button on seat 5) and notes when things happen.
  Timeline deal(int animationPref) {
    prefs->SetInt("prefs_animation", animationPref);
    build(1);
    game->placeButton(4);
    startHand();
    Timeline t;
    for (int f = 0; f < 400; ++f) {
      frames(1);
      if (t.firstOpponentFlight < 0 && shadow(7) != nullptr && shadow(7)->activeSelf()) t.firstOpponentFlight = f;
      if (t.heroFirstTurned < 0 && turned(5)) t.heroFirstTurned = f;
      if (t.heroSecondTurned < 0 && turned(6)) t.heroSecondTurned = f;
      if (t.foldShown < 0 && player->foldButton->activeSelf()) t.foldShown = f;
    }
    return t;
  }
};

TEST_F(Cards, AtNormalSpeedFlipsOverlapTheNextFlights) {
  const Timeline t = deal(0);
  ASSERT_GE(t.firstOpponentFlight, 0);
  ASSERT_GE(t.heroFirstTurned, 0);
  EXPECT_LT(t.firstOpponentFlight, t.heroFirstTurned);
  // The fold button waits for the second card to have turned.
  ASSERT_GE(t.heroSecondTurned, 0);
  EXPECT_GE(t.foldShown, t.heroSecondTurned);
  EXPECT_LE(t.foldShown, t.heroSecondTurned + 1);
}

TEST_F(Cards, SlowerDealsFinishEachFlipFirst) {
  const Timeline t = deal(1);
  ASSERT_GE(t.heroFirstTurned, 0);
  EXPECT_GT(t.firstOpponentFlight, t.heroFirstTurned);
  EXPECT_GE(t.foldShown, t.heroSecondTurned);
}

TEST_F(Cards, OpponentsCardsLandOnTheirMarkers) {
  deal(0);
  CardAnimator* cards = view->cards;
  for (int slot = 7; slot < CardAnimator::SLOTS; ++slot) {
    SCOPED_TRACE(slot);
    const CardMarker& marker = cards->opponentHoleCards[static_cast<size_t>(slot - 7)];
    ASSERT_NE(shadow(slot), nullptr);
    EXPECT_NEAR(shadow(slot)->localPosition.x, marker.position.x, 1e-4f);
    EXPECT_NEAR(shadow(slot)->localPosition.y, marker.position.y, 1e-4f);
    // Cards to seats 4 and 5 spin the other way round.
    EXPECT_NEAR(shadow(slot)->localEulerAngles.z, marker.rotation - (slot >= 13 ? 360.0f : 0.0f), 1e-3f);
    EXPECT_NEAR(shadow(slot)->localScale.x, 1.4f, 1e-4f);
    EXPECT_EQ(card(slot)->Get<Sprite>()->pictureName, "cards/back_small");
    EXPECT_FLOAT_EQ(shadow(slot)->Get<Sprite>()->color.a, 0.5f);
  }
  EXPECT_FLOAT_EQ(shadow(5)->Get<Sprite>()->color.a, 0.4f);
}

TEST_F(Cards, AnOpponentDealingStartsSmallFromItsSeat) {
  build(1);
  game->placeButton(2);  // the first hand moves the button to seat 3
  startHand();
  ASSERT_EQ(view->cards->dealerIndex, 3);
  const Vec3 from = view->cards->DealerPosition();
  EXPECT_NEAR(from.x, seat(3)->object()->WorldPosition().x, 1e-4f);
  EXPECT_FLOAT_EQ(from.z, -8);
  until([&] { return shadow(9) != nullptr; }, 200);  // seat 2's first card, the hero's not yet flown
  ASSERT_NE(shadow(5), nullptr);
  EXPECT_NEAR(shadow(5)->localScale.x, 0.42f, 1e-4f);
  // The dealing seat is brought forward while it deals, and goes back after.
  EXPECT_FLOAT_EQ(seat(3)->object()->localPosition.z, -5);
  frames(200);
  EXPECT_FLOAT_EQ(seat(3)->object()->localPosition.z, seat(4)->object()->localPosition.z);
}

TEST_F(Cards, ShownCardsTurnUpOnceWithTheirShowdownFaces) {
  build(1);
  startHand({"2c", "3d", "Ah", "Kd"});
  frames(240);
  seat(1)->ShowHand(Deck::encodeCard("Ah"), Deck::encodeCard("Kd"));
  frames(30);
  EXPECT_EQ(card(7)->Get<Sprite>()->pictureName, "cards/Ah2");
  EXPECT_EQ(card(8)->Get<Sprite>()->pictureName, "cards/Kd2");
  const CardMarker& marker = view->cards->opponentShowdownCards[0];
  EXPECT_NEAR(card(7)->localScale.x, marker.scale, 1e-4f);
  EXPECT_NEAR(shadow(7)->localPosition.y, marker.position.y, 1e-4f);
  const size_t queued = view->cards->QueueLength();
  seat(1)->ShowHand(Deck::encodeCard("Ah"), Deck::encodeCard("Kd"));
  EXPECT_EQ(view->cards->QueueLength(), queued);
  // A new hand clears the felt.
  view->removeAllCards();
  frames(1);
  EXPECT_EQ(card(7), nullptr);
}

}  // namespace
}  // namespace lumi
