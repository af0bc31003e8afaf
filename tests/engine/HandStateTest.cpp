// The hand as a value: what a seat may do, what an action does, and what is
// refused, from hands built directly.
#include "engine/HandState.h"

#include <gtest/gtest.h>

namespace lumi {
namespace {

// A street at the 10/20 table: six seats of 1000, seat 1 the button; bets
// and stacks as given (a stack is what is left behind the bet).
HandState street(std::array<int, 6> stacks, std::array<int, 6> bets, int callLevel, int lastRaise) {
  HandState h;
  h.bigBlind = 20;
  h.unit = 10;
  h.button = 1;
  h.stacks = stacks;
  h.bets = bets;
  // Bets and committed chips start equal, as if no chips had gone in on an earlier street, and the
  // pot is their sum.
  h.committed = bets;
  h.callLevel = callLevel;
  h.lastRaise = lastRaise;
  for (int b : bets) h.pot += b;
  return h;
}

// Blinds 10 and 20 in seats 2 and 3.
HandState blindsPosted() { return street({1000, 1000, 990, 980, 1000, 1000}, {0, 0, 10, 20, 0, 0}, 20, 0); }

TEST(HandState, WhatASeatMayDo) {
  struct Case {
    const char* what;
    HandState hand;
    int seat;
    // The cases give the flags in the order fold, check, call, raise, then callAmount, minTo and
    // maxTo; empty braces expect no action at all.
    LegalActions legal;
  };
  HandState shortOnes = street({1000, 1000, 0, 1000, 0, 1000}, {100, 0, 150, 100, 140, 0}, 150, 100);
  shortOnes.acted[0] = true;
  // Seat 0 acted at a level of 100. The all-ins have since lifted it to 150, and that 50 is less
  // than the last raise of 100, so seat 0 may call but not raise.
  shortOnes.levelWhenActed[0] = 100;
  HandState reopened = shortOnes;
  reopened.bets[4] = 200;
  // The level is now a full 100 above the one seat 0 acted at, so the short all-ins together give
  // it the raise back, from 200 + 100 = 300.
  reopened.callLevel = 200;
  HandState foldedSeat = blindsPosted();
  foldedSeat.folded[4] = true;
  HandState emptySeat = blindsPosted();
  emptySeat.gone[4] = true;
  // Seat 0 is all in for 160; seat 1 faces it, and seat 3 too unless it folded.
  HandState facingAllIn = street({0, 1000, 1000, 1000, 1000, 1000}, {160, 20, 0, 10, 0, 0}, 160, 140);
  // These folds leave seats 1 and 3 facing the 160, so a raise by seat 1 still has somebody to
  // answer it.
  for (int s : {2, 4, 5}) facingAllIn.folded[static_cast<size_t>(s)] = true;
  HandState nobodyToAnswer = facingAllIn;
  nobodyToAnswer.folded[3] = true;
  HandState othersAllIn = nobodyToAnswer;
  othersAllIn.folded[3] = false;
  // Seat 3 is in the hand again but has no chips to answer with, which must rule out a raise just
  // as its fold did.
  othersAllIn.stacks[3] = 0;
  // The lowest raise is the call level plus the last raise, or plus the big blind while nobody has
  // raised: 20 + 20 = 40 over the blinds, 60 + 40 = 100 after the raise to 60. The highest is the
  // seat's bet plus its stack, 20 + 1000 = 1020 for seat 1 against the all-in. A stack of 30
  // reaches neither a full raise nor more than 30, so both limits become 30.
  const Case cases[] = {
      {"first to act pre-flop", blindsPosted(), 4, {true, false, true, true, 20, 40, 1000}},
      {"the small blind completes or raises", blindsPosted(), 2, {true, false, true, true, 10, 40, 1000}},
      {"the big blind's option", blindsPosted(), 3, {false, true, false, true, 0, 40, 1000}},
      {"after a raise to 60 the next is to 100",
       street({1000, 1000, 990, 980, 940, 1000}, {0, 0, 10, 20, 60, 0}, 60, 40), 5,
       {true, false, true, true, 60, 100, 1000}},
      {"short of the call: calls all in, no raise", street({15, 1000, 990, 980, 1000, 1000}, {0, 0, 10, 20, 0, 0}, 20, 0),
       0, {true, false, true, false, 15, 0, 0}},
      {"just over the call: all in is the only raise",
       street({30, 1000, 990, 980, 1000, 1000}, {0, 0, 10, 20, 0, 0}, 20, 0), 0, {true, false, true, true, 20, 30, 30}},
      {"a short all-in does not reopen the betting", shortOnes, 0, {true, false, true, false, 50, 0, 0}},
      {"short all-ins that come to a full raise reopen it", reopened, 0, {true, false, true, true, 100, 300, 1100}},
      {"a seat that has not acted may raise over a short all-in", shortOnes, 1, {true, false, true, true, 150, 250, 1000}},
      {"facing an all-in with another seat still to answer", facingAllIn, 1, {true, false, true, true, 140, 300, 1020}},
      {"facing an all-in with nobody left to answer a raise", nobodyToAnswer, 1, {true, false, true, false, 140, 0, 0}},
      {"every other live seat all in", othersAllIn, 1, {true, false, true, false, 140, 0, 0}},
      {"a folded seat may do nothing", foldedSeat, 4, {}},
      {"an empty seat may do nothing", emptySeat, 4, {}},
      {"an all-in seat may do nothing", shortOnes, 2, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const LegalActions got = c.hand.legalActions(c.seat);
    EXPECT_EQ(got.fold, c.legal.fold);
    EXPECT_EQ(got.check, c.legal.check);
    EXPECT_EQ(got.call, c.legal.call);
    EXPECT_EQ(got.raise, c.legal.raise);
    EXPECT_EQ(got.callAmount, c.legal.callAmount);
    EXPECT_EQ(got.minTo, c.legal.minTo);
    EXPECT_EQ(got.maxTo, c.legal.maxTo);
  }
}

TEST(HandState, AnIllegalActionIsRefusedWithItsReasonAndChangesNothing) {
  struct Case {
    Action action;
    const char* reason;
  };
  HandState shortOnes = street({1000, 1000, 0, 1000, 0, 1000}, {100, 0, 150, 100, 140, 0}, 150, 100);
  shortOnes.acted[0] = true;
  shortOnes.levelWhenActed[0] = 100;
  // The raises sit on the edges of the legal range of 40 to 1000: one chip under, one chip over,
  // and one that merely equals the call level. Seat 7 lies outside the six-seat arrays, so it has
  // to be refused before any of them is indexed.
  const Case cases[] = {
      {Action::check(4), "seat 4 owes 20 and may not check"},
      {Action::fold(3), "seat 3 owes nothing and may check"},
      {Action::call(3), "seat 3 owes nothing to call"},
      {Action::raiseTo(4, 39), "seat 4 may not raise to 39, less than 40"},
      {Action::raiseTo(4, 1001), "seat 4 may not raise to 1001, all in is 1000"},
      {Action::raiseTo(4, 20), "seat 4 may not raise to 20, less than 40"},
      {Action::raiseTo(7, 100), "there is no seat 7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(describe(c.action));
    HandState h = blindsPosted();
    // Comparing with a full copy catches a refused action that moved chips or entered the history
    // before it was turned down.
    const HandState before = h;
    EXPECT_EQ(h.apply(c.action).refused, c.reason);
    EXPECT_EQ(h, before);
  }
  // The remaining refusals need a folded, an all-in or a short seat, which the posted blinds alone
  // don't offer.
  HandState folded = blindsPosted();
  folded.folded[5] = true;
  EXPECT_EQ(folded.apply(Action::call(5)).refused, "seat 5 has folded");
  EXPECT_EQ(shortOnes.apply(Action::call(2)).refused, "seat 2 is all in");
  EXPECT_EQ(shortOnes.apply(Action::raiseTo(0, 300)).refused, "seat 0 may not raise: the betting is not open to it");
  // Seat 0 owes 20 and holds 15, so even its whole stack is a call and gets a reason of its own.
  HandState shortStack = street({15, 1000, 990, 980, 1000, 1000}, {0, 0, 10, 20, 0, 0}, 20, 0);
  EXPECT_EQ(shortStack.apply(Action::raiseTo(0, 15)).refused, "seat 0 has no more than the call");
}

// The steps share one hand and build on each other, so a refused action ends the test at once
// instead of spoiling the later numbers.
TEST(HandState, ActionsMoveTheChipsAndSayWhatHappened) {
  HandState h = blindsPosted();
  h.pot = 30;

  // The action names the seat's total bet, not the chips added. Seat 4 had nothing in, so all 60
  // leave its stack, and the raise is 60 - 20 = 40 over the big blind.
  HandState::Applied r = h.apply(Action::raiseTo(4, 60));
  ASSERT_TRUE(r.ok()) << r.refused;
  EXPECT_EQ(r.event.kind, HandEvent::Kind::ChipsPut);
  EXPECT_EQ(r.event.amount, 60);
  EXPECT_STREQ(chipLabel(r.event.chips), "RAISE");
  EXPECT_EQ(h.callLevel, 60);
  EXPECT_EQ(h.lastRaise, 40);
  EXPECT_EQ(h.stacks[4], 940);

  r = h.apply(Action::call(2));  // the small blind adds 50
  ASSERT_TRUE(r.ok()) << r.refused;
  EXPECT_EQ(r.event.amount, 50);
  EXPECT_STREQ(chipLabel(r.event.chips), "CALL");

  // A short all-in raise: to 90 with 980 + 20 is not it, so make seat 3 short.
  h.stacks[3] = 70;
  // The 70 left and the blind of 20 make exactly 90. A full raise would go to 60 + 40 = 100, so 90
  // is allowed because it is all in.
  r = h.apply(Action::raiseTo(3, 90));
  ASSERT_TRUE(r.ok()) << r.refused;
  EXPECT_TRUE(r.event.allIn);
  EXPECT_EQ(h.callLevel, 90);
  EXPECT_EQ(h.lastRaise, 40) << "a short all-in leaves the raise size";

  r = h.apply(Action::fold(5));
  ASSERT_TRUE(r.ok()) << r.refused;
  EXPECT_EQ(r.event.kind, HandEvent::Kind::Folded);
  EXPECT_FALSE(h.live(5));

  // Seat 3 adds 70, not 90, since its blind is already in the 30; the fold adds nothing.
  EXPECT_EQ(h.pot, 30 + 60 + 50 + 70);
  EXPECT_EQ(h.history,
            (std::vector<Action>{Action::raiseTo(4, 60), Action::call(2), Action::raiseTo(3, 90), Action::fold(5)}));
  // Seat 4 raised, and faces only a short raise since: it may call, not raise again.
  EXPECT_FALSE(h.legalActions(4).raise);
  // The level of 90 less the 60 seat 4 has in; the level would have to reach 100 to let it raise
  // again.
  EXPECT_EQ(h.legalActions(4).callAmount, 30);

  // A bet where nothing is bet yet, after the street turns.
  h.newStreet();
  // The same kind of action is labelled a bet here because the new street starts with no bets;
  // before the flop the blinds already counted as one.
  r = h.apply(Action::raiseTo(2, 20));
  ASSERT_TRUE(r.ok()) << r.refused;
  EXPECT_STREQ(chipLabel(r.event.chips), "BET");
}

TEST(HandState, BlindsAreLiveAndAntesDead) {
  HandState h = street({1000, 1000, 1000, 15, 1000, 1000}, {}, 0, 0);
  // The last argument says whether the chips are live. A dead ante goes to the pot but not into
  // the seat's bet, so it pays nothing towards a call.
  EXPECT_EQ(h.post(2, 5, ChipKind::Ante, false).amount, 5);
  EXPECT_EQ(h.bets[2], 0);
  EXPECT_EQ(h.post(2, 10, ChipKind::Post, true).amount, 10);
  // Seat 3 has 15 for a blind of 20: the post is cut to what it has and marked all in.
  const HandEvent shortBlind = h.post(3, 20, ChipKind::Post, true);
  EXPECT_EQ(shortBlind.amount, 15);
  EXPECT_TRUE(shortBlind.allIn);
  EXPECT_EQ(h.post(3, 20, ChipKind::Post, true).amount, 0) << "nothing left to post";
  // The level follows the largest live post actually made, 15, and not the 20 asked for.
  EXPECT_EQ(h.callLevel, 15);
  EXPECT_EQ(h.pot, 30);
  // The ante of 5 and the blind of 10: committed chips include dead money, unlike the bet.
  EXPECT_EQ(h.committed[2], 15);
}

TEST(HandState, WhenTheStreetIsDone) {
  struct Case {
    const char* what;
    // Changes a fresh hand with the blinds posted before the street is judged.
    std::function<void(HandState&)> set;
    bool done;
  };
  const Case cases[] = {
      {"nobody has acted", [](HandState&) {}, false},
      {"everyone called but the big blind has her option",
       [](HandState& h) {
         // The acting order before the flop, starting left of the big blind. Seat 3 has then
         // matched the level without acting, and that alone keeps the street open.
         for (int s : {4, 5, 0, 1, 2}) h.apply(Action::call(s));
       },
       false},
      {"the big blind checks",
       [](HandState& h) {
         for (int s : {4, 5, 0, 1, 2}) h.apply(Action::call(s));
         h.apply(Action::check(3));
       },
       true},
      {"all fold to the big blind",
       [](HandState& h) {
         // With a single live seat left there is nothing to decide, so the big blind need not act.
         for (int s : {4, 5, 0, 1, 2}) h.apply(Action::fold(s));
       },
       true},
      {"one seat with chips has matched every all-in",
       [](HandState& h) {
         // Seat 3 alone keeps chips, and its 20 equals the level. The smaller all-ins can add
         // nothing, so the street is done though nobody has acted.
         for (int s : {0, 1, 2, 4, 5}) h.stacks[static_cast<size_t>(s)] = 0;
         h.bets = {10, 20, 10, 20, 15, 5};
       },
       true},
      {"one seat with chips still owes a bigger all-in",
       [](HandState& h) {
         for (int s : {0, 1, 2, 4, 5}) h.stacks[static_cast<size_t>(s)] = 0;
         h.bets = {10, 20, 10, 20, 500, 5};
         // Writing the bets directly does not move the level, so it is set by hand; seat 3 now
         // owes 500 - 20 = 480.
         h.callLevel = 500;
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HandState h = blindsPosted();
    c.set(h);
    EXPECT_EQ(h.streetDone(), c.done);
  }
}

}  // namespace
}  // namespace lumi
