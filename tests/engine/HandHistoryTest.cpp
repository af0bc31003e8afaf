// The hand history: a played side-pot hand against its text written out by
// hand, reading back cut files, and the checker catching hands edited by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "TableFixture.h"
#include "engine/HandHistory.h"
#include "engine/HandRecorder.h"
#include "engine/HistoryCheck.h"
#include "platform/Prefs.h"
#include "support/HandHistoryText.h"
#include "support/StubTournament.h"

namespace lumi::test {
namespace {

const std::string SIDE_POT_HAND = sidePotHand(1);

std::string describe(const history::FileCheck& check) {
  std::string out;
  for (const history::Fault& f : check.faults) out += "#" + std::to_string(f.hand) + " line " + std::to_string(f.line) + " " + f.kind + ": " + f.text + "\n";
  return out;
}

class HandHistoryTest : public TableTest {
 protected:
  std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

TEST_F(HandHistoryTest, ASidePotHandIsWrittenAsATrackerReadsIt) {
  Game::SetTableBlinds(1);
  const std::string file = (dir->path() / "hands.txt").string();
  game().setup().handHistoryFile = file;
  open({1000, 200, 500, 0, 0, 0}, 2);
  ASSERT_NE(game().handHistory(), nullptr);
  game().handHistory()->nowSeconds = [] { return int64_t{1798113600}; };
  bot->plan(1, {Game::ALL_IN});
  bot->plan(2, {Game::ALL_IN});
  startHand({"Ks", "Kd", "As", "Ah", "Qs", "Qh", "2h", "3h", "4d", "5d", "6c", "7c", "9h", "8d", "2c", "Jc", "4s"});
  heroCallsThrough();
  ASSERT_TRUE(untilHandEnd());
  const std::string text = readFile(file);
  EXPECT_EQ(text, SIDE_POT_HAND);
  const history::ReadResult read = history::Read(text);
  ASSERT_EQ(read.hands.size(), 1u) << read.error;
  EXPECT_TRUE(history::CheckText(text).faults.empty());
  // What was read writes the same text again.
  EXPECT_EQ(history::Write(read.hands[0]), text);
}

// A tournament table with antes: a small blind all in on its ante posts
// nothing and the next seat's post is still the big blind; heads-up against
// a player all in on his ante, only the small blind comes back uncalled and
// the ante he could not match is a pot only the hero can win.
TEST_F(HandHistoryTest, PostsAreLabelledBySeatAndUnmatchedAntesFormAPot) {
  StubTournament tournament;
  tournament.ante = 5;
  const std::string file = (dir->path() / "antes.txt").string();
  const auto play = [&](const std::array<int, Game::SEATS>& stacks, int buttonBefore) {
    auto scripted = std::make_unique<ScriptedBot>();
    bot = scripted.get();
    table = std::make_unique<HeadlessTable>(std::move(scripted), &tournament);
    game().setup().handHistoryFile = file;
    open(stacks, buttonBefore);
    startHand();
    heroCallsThrough();
    ASSERT_TRUE(untilHandEnd());
  };
  play({1000, 5, 1000, 0, 0, 0}, 2);
  std::string text = readFile(file);
  EXPECT_NE(text.find("Player 2: posts big blind 20\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("posts small blind"), std::string::npos) << text;
  EXPECT_NE(text.find("Seat 3: Player 2 (big blind)"), std::string::npos) << text;

  std::filesystem::remove(file);
  play({1000, 3, 0, 0, 0, 0}, 1);
  text = readFile(file);
  EXPECT_NE(text.find("Uncalled bet (10) returned to You\n"), std::string::npos) << text;
  EXPECT_NE(text.find("You collected 2 from side pot-1\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Main pot 6. Side pot-1 2."), std::string::npos) << text;
  for (const std::string& f : {file}) {
    const history::FileCheck check = history::CheckText(readFile(f));
    EXPECT_TRUE(check.faults.empty()) << describe(check) << readFile(f);
  }
}

// The hero may fold before her turn; the history shows the fold in turn.
TEST_F(HandHistoryTest, AnEarlyFoldIsWrittenInTurn) {
  const std::string file = (dir->path() / "early.txt").string();
  game().setup().handHistoryFile = file;
  open({1000, 1000, 1000, 1000, 1000, 1000}, 0);  // button 1: seat 4 acts first, the hero third
  startHand();
  ASSERT_TRUE(table->runUntil([&] { return !Game::shared().foldDisabled && game().determineActionsN != 0; }, 50));
  ASSERT_FALSE(game().waitingForHero());
  game().FoldHand();
  ASSERT_TRUE(game().folded[0]);
  ASSERT_TRUE(untilHandEnd());
  const std::string text = readFile(file);
  const history::FileCheck check = history::CheckText(text);
  EXPECT_TRUE(check.faults.empty()) << describe(check) << text;
}

// A fold pressed the moment her cards land, from every seat and with a
// raise or none before her turn: the history writes it on the pre-flop
// street at her turn, and the raises and the uncalled bet stay as played.
TEST_F(HandHistoryTest, AFoldRightAfterTheDealIsWrittenOnItsStreetInTurn) {
  struct Case {
    int button;  // of the hand she folds in
    int raiser;  // a seat that raises three big blinds there; -1 for none
  };
  // Every seat of hers but the big blind, who owes nothing as the cards land.
  const Case cases[] = {{1, -1}, {2, -1}, {3, -1}, {5, -1}, {0, -1}, {2, 5}, {3, 1}, {1, 4}, {5, 3}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE("button " + std::to_string(c.button) + ", raiser " + std::to_string(c.raiser));
    const std::string file = (dir->path() / ("deal-fold-" + std::to_string(n++) + ".txt")).string();
    auto scripted = std::make_unique<ScriptedBot>();
    bot = scripted.get();
    table = std::make_unique<HeadlessTable>(std::move(scripted));
    game().setup().handHistoryFile = file;
    open({1000, 1000, 1000, 1000, 1000, 1000}, (c.button + Game::SEATS - 2) % Game::SEATS);
    // A hand played to the river first: the table's street is the river's
    // until the next hand's betting begins.
    startHand();
    heroCallsThrough();
    ASSERT_TRUE(untilHandEnd());
    ASSERT_EQ(game().determineActionsStage, Game::RIVER);
    if (c.raiser > 0) bot->plan(c.raiser, {Game::RAISE_3BB});
    startHand();
    ASSERT_EQ(game().dealerIndex, c.button);
    // The first moment her fold control takes a press: her cards have landed.
    ASSERT_TRUE(table->runUntil([&] { return !Game::shared().foldDisabled; }, 50));
    game().FoldHand();
    ASSERT_TRUE(game().folded[0]);
    ASSERT_TRUE(untilHandEnd());
    const std::string text = readFile(file);
    const history::FileCheck check = history::CheckText(text);
    EXPECT_TRUE(check.faults.empty()) << describe(check) << text;
    const history::ReadResult read = history::Read(text);
    ASSERT_EQ(read.hands.size(), 2u) << read.error;
    const auto& actions = read.hands[1].actions;
    const auto fold = std::find_if(actions.begin(), actions.end(), [](const history::Action& a) {
      return a.player == "You" && a.kind == history::Action::Kind::Fold;
    });
    ASSERT_NE(fold, actions.end()) << text;
    EXPECT_EQ(fold->street, history::Street::Preflop) << text;
  }
}

// Stacks past a hundred million chips still make one pot per all-in level.
TEST_F(HandHistoryTest, DeepStacksMakeOnePotPerAllInLevel) {
  const std::string file = (dir->path() / "deep.txt").string();
  game().setup().handHistoryFile = file;
  open({300000000, 250000000, 0, 0, 0, 0}, 1);
  bot->plan(1, {Game::ALL_IN});
  startHand();
  heroCallsThrough();
  ASSERT_TRUE(untilHandEnd());
  const std::string text = readFile(file);
  EXPECT_EQ(text.find("side pot"), std::string::npos) << text;
  const history::FileCheck check = history::CheckText(text);
  EXPECT_TRUE(check.faults.empty()) << describe(check) << text;
}

// A hand replayed keeps the number of the hand it replays (trackers skip a
// number they have), marked as a replay for the review.
TEST_F(HandHistoryTest, AReplayedHandKeepsItsNumber) {
  Prefs::Current().SetInt("REPLAY_GEMS", 3);
  Prefs::Current().SetInt("REPLAY GEM INIT", 1);
  const std::string file = (dir->path() / "replay.txt").string();
  game().setup().handHistoryFile = file;
  open({1000, 1000, 1000, 0, 0, 0}, 1);
  startHand();
  heroCallsThrough();
  ASSERT_TRUE(untilHandEnd());
  ASSERT_TRUE(game().replayOfferShowing());
  markHandStart();
  game().TakeAction();  // the action control carries the replay offer
  ASSERT_TRUE(game().replayingHand);
  ASSERT_TRUE(table->runUntil([&] { return view().control(TableControl::StartReplay) == ControlState::Shown; }, 50));
  game().ReplayStarted();
  heroCallsThrough();
  ASSERT_TRUE(untilHandEnd());
  startHand();
  heroCallsThrough();
  ASSERT_TRUE(untilHandEnd());
  const history::ReadResult read = history::Read(readFile(file));
  ASSERT_EQ(read.hands.size(), 3u) << read.error;
  EXPECT_EQ(read.hands[1].number, read.hands[0].number);
  EXPECT_TRUE(read.hands[1].replay);
  EXPECT_EQ(read.hands[2].number, read.hands[0].number + 1);
  // The checker leaves the replay out of the stacks it follows.
  const history::FileCheck check = history::CheckText(readFile(file));
  EXPECT_EQ(check.byKind.count(history::fault::CARRY), 0u) << describe(check);
}

// The tournament header as trackers read it, and the older one still read.
TEST(HandHistoryRead, TheTournamentHeaderCarriesItsIdAndEntry) {
  history::Hand h;
  h.number = 7;
  h.tournament = 1798953115612895;
  h.buyIn = 1000;
  h.level = 3;
  h.smallBlind = 5;
  h.bigBlind = 10;
  h.time = "2027/01/03 05:00:00";
  h.table = "1798953115612895 2";
  h.seats = {{1, "You", 500}, {2, "Hana3", 700}};
  h.button = 1;
  h.totalPot = 0;
  const std::string text = history::Write(h);
  EXPECT_EQ(text.substr(0, text.find('\n')),
            "PokerStars Hand #7: Tournament #1798953115612895, 1000+0 Hold'em No Limit - Level III (5/10) - 2027/01/03 05:00:00 UTC");
  const std::vector<std::pair<std::string, int64_t>> heads = {
      {"1000+0 Hold'em", 1000}, {"Freeroll  Hold'em", 0}, {"Hold'em", -1}};
  for (const auto& [entry, buyIn] : heads) {
    std::string t = text;
    t.replace(t.find("1000+0 Hold'em"), 14, entry);
    const history::ReadResult read = history::Read(t);
    ASSERT_EQ(read.hands.size(), 1u) << entry << ": " << read.error;
    EXPECT_EQ(read.hands[0].buyIn, buyIn) << entry;
    EXPECT_EQ(read.hands[0].tournament, 1798953115612895) << entry;
    EXPECT_EQ(read.hands[0].level, 3) << entry;
  }
}

TEST(HandHistoryRead, AHandCutShortIsNotTakenForWhole) {
  const std::string two = std::string(SIDE_POT_HAND) + SIDE_POT_HAND;
  const size_t secondStart = std::string(SIDE_POT_HAND).size();
  // Cut inside the second hand: in its header, its actions, its summary,
  // and just before the blank line that closes it.
  for (size_t cut : {secondStart + 20, secondStart + 400, two.size() - 60, two.size() - 2}) {
    const history::ReadResult read = history::Read(two.substr(0, cut));
    EXPECT_EQ(read.hands.size(), 1u) << "cut at " << cut;
    EXPECT_NE(read.error.find("hand starting at line 31"), std::string::npos) << read.error;
    EXPECT_FALSE(read.otherFormat);
  }
  // The closing blank line is there: the hand is whole.
  EXPECT_EQ(history::Read(two.substr(0, two.size() - 1)).hands.size(), 2u);
  EXPECT_EQ(history::Read(two).hands.size(), 2u);
  EXPECT_TRUE(history::Read(two).error.empty());

  const history::ReadResult other = history::Read("date,amount\n2026-12-24,5\n");
  EXPECT_TRUE(other.otherFormat);
  EXPECT_TRUE(other.hands.empty());
}

// The file with one line replaced; the replaced line's number (1-based).
std::string edited(std::string text, const std::string& from, const std::string& to, int* line = nullptr) {
  const size_t at = text.find(from);
  if (at == std::string::npos) return "the fixture has no line " + from;
  if (line != nullptr) *line = 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(at), '\n'));
  return text.replace(at, from.size(), to);
}

TEST(HandHistoryCheck, SoundHandsPassWithTheirBlindsAndStacksFollowed) {
  for (const std::string& text : {SIDE_POT_HAND, threeHands(), shortAllInHand()}) {
    const history::FileCheck check = history::CheckText(text);
    EXPECT_TRUE(check.faults.empty()) << describe(check);
    EXPECT_EQ(check.cleanHands, check.hands);
  }
  EXPECT_EQ(history::CheckText(threeHands()).hands, 3u);
}

TEST(HandHistoryCheck, EachDamageIsCaughtAtItsHandAndLine) {
  struct Edit {
    std::string fixture;
    const char* from;
    const char* to;
    const char* kind;
    int64_t hand;
    bool atLine;  // the fault names the edited line
  };
  namespace f = history::fault;
  const std::string three = threeHands();
  const Edit edits[] = {
      // An amount, in the betting, the pot lines and the summary.
      {SIDE_POT_HAND, "You: calls $490", "You: calls $480", f::AMOUNT, 1, true},
      {SIDE_POT_HAND, "Player 2: raises $300 to $500", "Player 2: raises $200 to $500", f::AMOUNT, 1, true},
      {SIDE_POT_HAND, "Player 1 collected $600 from main pot", "Player 1 collected $700 from main pot", f::POT, 1, false},
      {SIDE_POT_HAND, "Total pot $1200 Main", "Total pot $1300 Main", f::POT, 1, false},
      {three, "Seat 1: You collected ($13)", "Seat 1: You collected ($57)", f::SUMMARY, 12, true},
      {three, "Seat 3: Bob (big blind) collected ($2)", "Seat 3: Bob (big blind) folded before Flop", f::SUMMARY, 11, true},
      {three, "Seat 2: Ann (button) folded", "Seat 2: Ann folded", f::SUMMARY, 12, true},
      // A card.
      {SIDE_POT_HAND, "Dealt to You [Ks Kd]", "Dealt to You [Ks 9h]", f::CARD, 1, false},
      {SIDE_POT_HAND, "[9h 8d 2c Jc] [4s]", "[9h 8d 2c Jc] [Qd]", f::WINNER, 1, false},
      {three, "*** FLOP *** [2c 7d 9h]", "*** FLOP *** [2c 7d 2c]", f::CARD, 12, true},
      // An action out of turn, a street cut short, a raise nobody can answer.
      {three, "You: raises $4 to $6\nAnn: folds", "Ann: folds\nYou: raises $4 to $6", f::OUT_OF_TURN, 12, true},
      {three, "Cid: checks\nYou: bets $10", "You: bets $10\nCid: checks", f::OUT_OF_TURN, 12, true},
      {three, "Cid: calls $4\n", "", f::STREET_CUT, 12, false},
      {SIDE_POT_HAND, "You: calls $490", "You: raises $500 to $1000 and is all-in", f::UNANSWERABLE, 1, true},
      {shortAllInHand(), "You: calls $1\n", "You: raises $8 to $15\n", f::AMOUNT, 21, true},
      // A stack not carried from the hand before.
      {three, "Seat 2: Ann ($99 in chips)\nSeat 3: Bob ($101", "Seat 2: Ann ($98 in chips)\nSeat 3: Bob ($101", f::CARRY, 12, true},
      // A blind by the wrong seat: in the hand itself, and the big blind
      // skipping the seat due it after a player left.
      {three, "Bob: posts small blind $1\nCid: posts big blind $2", "Cid: posts small blind $1\nBob: posts big blind $2", f::BLIND_SEAT, 12, true},
      {three, "Seat #3 is the button\nSeat 1: You ($107 in chips)\nSeat 2: Ann ($99 in chips)\nSeat 3: Bob ($100 in chips)\nYou: posts big blind $2",
       "Seat #3 is the button\nSeat 1: You ($107 in chips)\nSeat 2: Ann ($99 in chips)\nSeat 3: Bob ($100 in chips)\nYou: posts small blind $1\nAnn: posts big blind $2",
       f::BLIND_SEAT, 13, false},
  };
  for (const Edit& e : edits) {
    int line = 0;
    const std::string text = edited(e.fixture, e.from, e.to, &line);
    const history::FileCheck check = history::CheckText(text);
    const auto hit = std::find_if(check.faults.begin(), check.faults.end(), [&](const history::Fault& x) { return x.kind == e.kind; });
    ASSERT_NE(hit, check.faults.end()) << e.to << " is not caught as " << e.kind << ":\n" << describe(check);
    EXPECT_EQ(hit->hand, e.hand) << e.to;
    if (e.atLine) {
      EXPECT_EQ(hit->line, line) << e.to << ":\n" << describe(check);
    }
    EXPECT_GE(check.byKind.at(e.kind), 1u);
    EXPECT_LT(check.cleanHands, check.hands);
  }
}

TEST(HandHistoryCheck, EveryFaultOfTheFileIsReportedNotJustTheFirst) {
  std::string text = edited(threeHands(), "Seat 1: You collected ($13)", "Seat 1: You collected ($57)");
  text = edited(text, "Seat 2: Ann collected ($4)", "Seat 2: Ann collected ($5)");
  text += "Not a hand\n";
  const history::FileCheck check = history::CheckText(text);
  ASSERT_EQ(check.faults.size(), 3u) << describe(check);
  EXPECT_EQ(check.faults[0].hand, 12);
  EXPECT_EQ(check.faults[1].hand, 13);
  EXPECT_EQ(check.byKind.at(history::fault::SUMMARY), 2u);
  EXPECT_EQ(check.byKind.at(history::fault::UNREADABLE), 1u);
  EXPECT_EQ(check.cleanHands, 1u);
  // A hand cut short by a kill is a fault of its own.
  const std::string whole = threeHands();
  const history::FileCheck cut = history::CheckText(whole.substr(0, whole.size() - 80));
  EXPECT_EQ(cut.hands, 3u);
  EXPECT_EQ(cut.byKind.count(history::fault::UNREADABLE), 1u) << describe(cut);
  EXPECT_TRUE(history::CheckText("date,amount\n2026-12-24,5\n").otherFormat);
}

TEST(HandHistoryCheck, TheJudgeRanksHandsItsOwnWay) {
  const auto v = [](std::vector<std::string> cards) { return history::JudgeBestHand(cards); };
  // The wheel is the lowest straight; a flush beats any straight; trips of
  // the full house decide before the pair.
  EXPECT_LT(v({"Ah", "2d", "3c", "4s", "5h", "9d", "Kc"}), v({"2h", "3d", "4c", "5s", "6h", "9d", "Kc"}));
  EXPECT_GT(v({"2h", "7h", "9h", "Jh", "Kh", "3d", "4c"}), v({"Th", "Jd", "Qc", "Ks", "Ah", "2d", "2c"}));
  EXPECT_GT(v({"3h", "3d", "3c", "2s", "2h", "9d", "Kc"}), v({"2h", "2d", "2c", "As", "Ah", "9d", "Kc"}));
  EXPECT_EQ(v({"Ah", "Kd", "9c", "7s", "5h", "3d", "2c"}), v({"Ad", "Kh", "9s", "7c", "5d", "4h", "2s"}));
  EXPECT_EQ(v({"Zz", "Kd", "9c", "7s", "5h"}), -1);
}

}  // namespace
}  // namespace lumi::test
