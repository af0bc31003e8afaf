// Pots paid layer by layer, split pots, the messages, the chip count.
#include "TableFixture.h"
#include "platform/Scenes.h"

namespace lumi::test {
namespace {

struct SeatSetup {
  int seat;
  int invested;
  const char* card1;
  const char* card2;
  bool folded = false;
  int stackLeft = 0;
};

class Showdown : public TableTest {
 protected:
  // The river has been bet: the listed seats have put in their chips, the
  // others are empty. Pays the pot as the showdown does.
  void settle(const std::vector<SeatSetup>& seats, const std::vector<std::string>& board, int dealer = 0) {
    std::array<int, Game::SEATS> stacks{};
    for (const auto& s : seats) stacks[static_cast<size_t>(s.seat)] = s.invested + s.stackLeft;
    open(stacks, dealer);
    auto& g = game();
    HandState h = g.hand();
    Game::HoleCards holes{};
    for (int seat = 0; seat < Game::SEATS; ++seat) {
      const auto i = static_cast<size_t>(seat);
      h.gone[i] = seat != 0 && stacks[i] == 0;
      h.committed[i] = 0;
      h.folded[i] = false;
      h.stacks[i] = 0;
    }
    h.pot = 0;
    for (const auto& s : seats) {
      const auto i = static_cast<size_t>(s.seat);
      h.committed[i] = s.invested;
      h.folded[i] = s.folded;
      h.stacks[i] = s.stackLeft;
      h.pot += s.invested;
      holes[i] = {Deck::encodeCard(s.card1), Deck::encodeCard(s.card2)};
    }
    for (size_t i = 0; i < 5; ++i) h.board[i] = Deck::encodeCard(board[i]);
    h.street = Game::RIVER;
    g.setOut(h, holes);
    markHandStart();
    view().requests.clear();
    g.DetermineWinner();
    ASSERT_TRUE(untilHandEnd(200));
    EXPECT_EQ(g.conservationFaults(), 0);
  }
  std::vector<std::string> messages() const { return requestsStarting("message"); }
};

const std::vector<std::string> BOARD = {"2c", "7d", "9h", "Js", "Kd"};

TEST_F(Showdown, OneWinnerOfEveryLayerIsPaidOnce) {
  settle({{1, 100, "3c", "4c"}, {2, 300, "Ah", "Ad"}, {3, 300, "Qs", "Qd"}, {4, 10, "5s", "6s", true, 990}}, BOARD);
  EXPECT_TRUE(requestsStarting("collect") == std::vector<std::string>{"collect 2 710"});
  EXPECT_EQ(messages(), std::vector<std::string>{"message Player 2 wins $710 with\nA Pair of Aces"});
  EXPECT_EQ(view().stacks[2], 710);
  EXPECT_EQ(Game::shared().lastWinner, 2);
  EXPECT_EQ(countRequests("chip: pause 2"), 0);
}

TEST_F(Showdown, MainPotAndSidePotToDifferentSeats) {
  settle({{1, 100, "Kh", "Ks"}, {2, 300, "Ah", "Ad"}, {3, 300, "Qs", "Qd"}, {4, 10, "5s", "6s", true, 990}}, BOARD);
  EXPECT_EQ(requestsStarting("collect"), (std::vector<std::string>{"collect 1 310", "collect 2 400"}));
  EXPECT_EQ(messages(), (std::vector<std::string>{"message Player 1 wins $310 with\nThree Kings",
                                                  "message Player 2 wins the $400 subpot with\nA Pair of Aces"}));
  EXPECT_EQ(requestsStarting("chip: pause"), (std::vector<std::string>{"chip: pause 2", "chip: pause 0.1"}));
}

TEST_F(Showdown, TheUncalledPartOfABetGoesBack) {
  settle({{1, 200, "Ah", "Ad"}, {2, 500, "Qs", "Qd", false, 500}}, BOARD);
  EXPECT_EQ(requestsStarting("collect"), (std::vector<std::string>{"collect 1 400", "collect 2 300"}));
  EXPECT_EQ(messages().back(), "message Player 2 takes the remaining $300");
  EXPECT_EQ(view().stacks[2], 800);

  settle({{1, 200, "Qs", "Qd"}, {2, 500, "Ah", "Ad", false, 500}}, BOARD);
  EXPECT_EQ(requestsStarting("collect"), std::vector<std::string>{"collect 2 700"});
  EXPECT_EQ(messages(), std::vector<std::string>{"message Player 2 wins $700 with\nA Pair of Aces"});
}

// What stays on the board once a showdown of several pots is paid: each
// pot with its winners and hand, and a bet nobody called as returned.
TEST_F(Showdown, TheSummaryListsEveryPotAndTheReturnedBet) {
  struct Case {
    const char* name;
    std::vector<SeatSetup> seats;
    std::string summary;
    std::vector<std::string> board = BOARD;
  };
  const std::vector<Case> cases = {
      {"one pot: its message says it all", {{1, 100, "Ah", "Qc"}, {2, 100, "As", "Tc"}}, ""},
      {"main and side pot to different seats",
       {{1, 100, "Kh", "Ks"}, {2, 300, "Ah", "Ad"}, {3, 300, "Qs", "Qd"}, {4, 10, "5s", "6s", true, 990}},
       "Main pot $310: Player 1, Three Kings\nSide pot $400: Player 2, Pair of Aces"},
      {"both pots to one seat, paid at once",
       {{1, 100, "3c", "4c"}, {2, 300, "Ah", "Ad"}, {3, 300, "Qs", "Qd"}, {4, 10, "5s", "6s", true, 990}},
       "Main pot $310: Player 2, Pair of Aces\nSide pot $400: Player 2, Pair of Aces"},
      {"the caller wins, the rest of the bet goes back",
       {{1, 200, "Ah", "Ad"}, {2, 500, "Qs", "Qd", false, 500}},
       "Main pot $400: Player 1, Pair of Aces\nUncalled $300 returned to Player 2"},
      {"the bettor wins and gets back what was not called",
       {{1, 200, "Qs", "Qd"}, {0, 500, "Ah", "Ad", false, 500}},
       "Main pot $400: You, Pair of Aces\nUncalled $300 returned to you"},
      {"a side pot left to one seat by a fold",
       {{1, 100, "Ah", "Ad"}, {2, 300, "Qs", "Qd"}, {3, 250, "5s", "6s", true, 50}},
       "Main pot $300: Player 1, Pair of Aces\nSide pot $300: Player 2, uncontested\nUncalled $50 returned to "
       "Player 2"},
      {"a split main pot and a side pot",
       {{0, 100, "Tc", "3d"}, {3, 300, "Td", "4c"}, {4, 300, "2s", "3s"}},
       "Main pot $300: split by You and Player 3, Straight, Ace high\nSide pot $400: Player 3, Straight, Ace high",
       {"Ah", "Kd", "Qs", "Jc", "2d"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    settle(c.seats, c.board);
    EXPECT_EQ(view().handSummary, c.summary);
    if (!c.summary.empty()) {
      EXPECT_EQ(view().boardMessage, "");  // the summary takes the last pot's place
    }
  }
}

TEST_F(Showdown, KickerDecidesBetweenEqualNames) {
  settle({{1, 100, "Ah", "Qc"}, {2, 100, "As", "Tc"}}, {"Ad", "Kh", "Kc", "7s", "2d"});
  EXPECT_EQ(messages(),
            std::vector<std::string>{"message Player 1 wins $200 with\nTwo Pair, Aces and Kings\nQueen Kicker"});
}

// The chip a split pot cannot divide goes to the first of its winners on the
// button's left, in that pot and that hand; no later winner is owed it.
TEST_F(Showdown, ASplitPotsOddChipGoesToTheFirstWinnerLeftOfTheButton) {
  struct Case {
    int dealer;
    int seat1Gets, seat2Gets;
  };
  for (const Case c : {Case{0, 51, 50}, Case{1, 50, 51}, Case{2, 51, 50}}) {
    SCOPED_TRACE(c.dealer);
    settle({{1, 50, "3c", "4d", false, 1000}, {2, 50, "3d", "4c", false, 1000}, {3, 1, "5s", "6s", true, 999}},
           {"Ac", "Kc", "Qc", "Jc", "Tc"}, c.dealer);
    EXPECT_EQ(requestsStarting("collect"), (std::vector<std::string>{"collect 1 " + std::to_string(c.seat1Gets),
                                                                     "collect 2 " + std::to_string(c.seat2Gets)}));
    EXPECT_EQ(messages(),
              std::vector<std::string>{"message Player 1 and Player 2 win $50 each with\na Royal Flush"});
    EXPECT_EQ(Game::shared().lastWinner, -1);
    EXPECT_EQ(view().stacks[1] + view().stacks[2] + view().stacks[3], 3100);
  }

  // Next hand: everybody folds to seat 2, who is paid the pot and no more.
  auto& g = game();
  const int before = view().stacks[2];
  HandState h = g.hand();
  h.committed = {0, 10, 20, 0, 0, 0};
  h.stacks[1] -= 10;
  h.stacks[2] -= 20;
  h.pot = 30;
  h.folded = {false, true, false, true, false, false};
  g.setHand(h);
  markHandStart();
  g.uncontestedWin();
  ASSERT_TRUE(untilHandEnd(100));
  EXPECT_EQ(view().stacks[2], before - 20 + 30);
  EXPECT_EQ(g.conservationFaults(), 0);
}

// Layers with the same winners are paid at once, each still divided on its
// own: seats 1 and 2 split a main pot of 101 and a side pot of 53 over
// seat 3, all in for less with a worse hand, so seat 1 gets both odd chips.
TEST_F(Showdown, MergedLayersKeepTheirOwnOddChips) {
  settle({{1, 51, "Tc", "2d", false, 1000},
          {2, 51, "Td", "2c", false, 1000},
          {3, 25, "2h", "3s"},
          {4, 26, "5s", "6s", true, 974},
          {5, 1, "7s", "8s", true, 999}},
         {"Ac", "Kd", "Qh", "Js", "9c"}, 0);
  EXPECT_EQ(requestsStarting("collect"), (std::vector<std::string>{"collect 1 78", "collect 2 76"}));
  EXPECT_EQ(game().conservationFaults(), 0);
}

TEST_F(Showdown, TheHeroIsNamedFirstAmongWinners) {
  settle({{0, 100, "3c", "4d"}, {3, 100, "3d", "4c"}}, {"Ac", "Kc", "Qc", "Jc", "Tc"});
  EXPECT_EQ(messages(), std::vector<std::string>{"message You and Player 3 win $100 each with\na Royal Flush"});
  EXPECT_TRUE(game().playerJustWon);
}

TEST_F(Showdown, GrandmasTableCountsCents) {
  Game::SetTableBlinds(0);
  settle({{0, 75, "Ah", "Ad"}, {3, 75, "3d", "4c"}}, BOARD);
  EXPECT_EQ(messages(), std::vector<std::string>{"message You win 150¢ with\nA Pair of Aces"});
  settle({{0, 75, "3c", "4d"}, {3, 75, "3d", "4c"}}, {"Ac", "Kc", "Qc", "Jc", "Tc"});
  EXPECT_EQ(messages(), std::vector<std::string>{"message You and Player 3 win 75¢ each with\na Royal Flush"});
}

// Dealer 3 at table 1: the hero opens, everybody folds.
TEST_F(Showdown, EverybodyFoldsToTheHerosBet) {
  TableTest::open({1000, 1000, 1000, 1000, 1000, 1000}, 2);
  for (int seat = 1; seat < Game::SEATS; ++seat) bot->plan(seat, {Game::FOLD});
  startHand();
  ASSERT_TRUE(untilHeroOrEnd());
  view().setHeroPush(50);
  game().TakeAction();
  ASSERT_TRUE(untilHandEnd());
  EXPECT_EQ(view().stacks[0], 1000 - 50 + 65);  // her own unmatched bet included
  EXPECT_EQ(messages(), std::vector<std::string>{"message You take the $25 pot\nUncalled $40 returned to you"});
  EXPECT_EQ(countRequests("show "), 0);
  EXPECT_TRUE(game().playerJustWon);
  EXPECT_EQ(game().conservationFaults(), 0);
}

// Chip pictures on the felt: the later layers keep back pictures worth less
// than what is still owed to them; a split layer deals its pictures in turn.
class FeltWithChips : public HeadlessPresentation {
 public:
  std::vector<ChipPicture> onFelt;
  std::vector<std::pair<int, std::vector<int>>> collected;
  std::vector<ChipPicture> takeChipPictures(bool /*clearBets*/) override { return onFelt; }
  WorkQueue& collectChipsForWinner(const std::vector<ChipPicture>& chips, int seat, int amount,
                                   int stackAfter) override {
    std::vector<int> ids;
    for (const auto& c : chips) ids.push_back(c.id);
    collected.emplace_back(seat, ids);
    return HeadlessPresentation::collectChipsForWinner(chips, seat, amount, stackAfter);
  }
};

TEST_F(Showdown, ChipPicturesFollowTheLayers) {
  SceneObject* root = Scenes::CreateRoot("Felt");
  auto* felt = root->Add<FeltWithChips>();
  auto* g = root->Add<Game>(*felt);
  frames(1);
  felt->onFelt = {{1, 100}, {2, 25}, {3, 25}, {4, 500}, {5, 5}};
  HandState h = g->hand();
  h.stacks[2] = 500;
  h.gone = {false, false, false, true, true, true};
  h.folded = {true, false, false, false, false, false};
  for (size_t i = 0; i < 5; ++i) h.board[i] = Deck::encodeCard(BOARD[i]);
  h.committed = {0, 250, 400, 0, 0, 0};  // 150 of seat 2's bet goes back to it
  Game::HoleCards holes{};
  holes[1] = {Deck::encodeCard("Ah"), Deck::encodeCard("Ad")};
  holes[2] = {Deck::encodeCard("Qs"), Deck::encodeCard("Qd")};
  g->setOut(h, holes);
  g->DetermineWinner();
  ASSERT_EQ(felt->collected.size(), 1u);
  // 100, 25 and 5 are each worth less than what is still owed (150, 50, 20).
  EXPECT_EQ(felt->collected[0], (std::pair<int, std::vector<int>>{1, {3, 4}}));
  frames(3);
  ASSERT_EQ(felt->collected.size(), 2u);
  EXPECT_EQ(felt->collected[1], (std::pair<int, std::vector<int>>{2, {1, 2, 5}}));
  Scenes::RemoveRoot(root);
}

}  // namespace
}  // namespace lumi::test
