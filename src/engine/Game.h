#pragma once
// The table controller: runs hands one after another, from the blinds to the
// payout, and the table's life around them. It never waits by itself: every
// step ends by queueing pauses, sounds and the next step on one of the three
// work queues (turn, card, chip), so the same chain runs behind animations
// or headless with instant queues. All of it runs on the main thread.
//
// Game is a scene component: Start is the table start, Update the per-frame
// check of a hero who folded on her turn.
//
// The hand itself (seats, stacks, bets, pot, board, turn) is a HandState the
// table owns; every action goes through act(). Out of line: Game.cpp
// (construction, the shared state, queue callbacks), GameHand.cpp (hand
// engine), GameBetting.cpp (betting, the bots' resolutions and queries),
// GameShowdown.cpp (showdown), GameTable.cpp (table lifecycle, setting a
// table out). Each section below names its file.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/BlindSeats.h"
#include "engine/Bits.h"
#include "engine/Deck.h"
#include "engine/HandState.h"
#include "engine/OpponentBot.h"
#include "engine/TableHooks.h"
#include "engine/TablePresentation.h"
#include "engine/TableSetup.h"
#include "platform/WorkQueue.h"
#include "platform/SceneObject.h"

namespace lumi {

class HandObserver;
class HandRecorder;
class Game;

// What the tables of one running game share (Game::shared()): the cash
// table's blinds and its pacing, the hero's locks and the last winner, the
// table being opened. Everything starts as a fresh game has it; the
// generator is seeded from the session's clock.
struct GameState {
  float foldDelay = 0.5f, turnDelay = 0.5f, shortDelay = 0.5f;
  // Cash-table blinds; the opening values stay for raise sizes.
  int tableNum = 2, smallBlind = 10, bigBlind = 20, smallBlind0 = 10, bigBlind0 = 20;
  int64_t lastTableOpenTime = 0, lastBlindResetTime = 0;
  int blindIncreases = 0;
  Game* singleton = nullptr;
  Bits random;
  bool handOver = false, raiseDisabled = false, foldDisabled = false;
  int playerFoldedCount = 0;
  // The seat paid last; -1 when the last pot was shared.
  int lastWinner = -1;
  // The setup of the table being opened, which the table scene is built from.
  TableSetup opening;
};

class Game : public Component {
 public:
  // Streets.
  static constexpr int PRE_FLOP = 0, FLOP = 1, TURN = 2, RIVER = 3;
  // The opponents' score vectors (takeAction), by action code.
  static constexpr int FOLD = 0, CALL = 1, RAISE_3BB = 2, RAISE_1_2_POT = 3, RAISE_3_4_POT = 4, RAISE_POT = 5,
                       ALL_IN = 6;
  static constexpr int PRE_FOLD = 0, PRE_CALL = 1, PRE_RAISE_3X = 2, PRE_RAISE_4X = 3, PRE_ALL_IN = 4;
  static constexpr int POST_FOLD = 0, POST_CALL = 1, POST_RAISE_1_4_POT = 2, POST_RAISE_1_2_POT = 3, POST_RAISE_POT = 4,
                       POST_ALL_IN = 5;
  // Weights the resolutions write into a score vector.
  static constexpr double DISABLED = -999999;
  static constexpr double FORCED_ALL_IN = 10000;
  // Rewarded-ad reasons the table asks for.
  static constexpr int AD_FOR_REPLAY = 4, TOURNAMENT_AD = 6;

  static constexpr int SEATS = 6;
  // What the tables of the running game share, kept in the session.
  static GameState& shared();
  // The table playing now, if any.
  static Game* singleton() { return shared().singleton; }
  // The table's generator: deck shuffles, the first dealer seat, characters.
  static Bits& random() { return shared().random; }

  static constexpr const char* BANKROLL_TOO_SMALL =
      "Your bankroll is not large enough to join this table.\n\nVisit the Cashier to add more chips instantly.";
  static constexpr const char* LOST_TEXT = "You've lost.\nTap anywhere to leave the table.";
  static constexpr const char* LOST_REPLAY_TEXT = "You've lost the replay.\nTap the table to start the next hand.";
  static constexpr const char* WON_TEXT = "You win!\nTap anywhere to leave the table.";
  static constexpr const char* LEAVE_WARNING = "If you leave the table with chips in play, those chips will be lost.";

  // The presentation must outlive the table. A bot given here takes the
  // place of the setup's; with neither, the fixed-vector bot plays.
  explicit Game(TablePresentation& presentation, TableSetup setup = {}, std::unique_ptr<OpponentBot> bot = nullptr);
  ~Game() override;
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;
  // A table is never a template.
  std::unique_ptr<Component> Clone() const override;

  void Start() override;
  void Update(float dt) override;

  TablePresentation& presentation() const { return *presentation_; }
  // Hears every hand from the next one on; not owned, and must outlive the table.
  void addObserver(HandObserver* observer) { observers_.push_back(observer); }
  // The table's own hand history, when its setup asked for one.
  HandRecorder* handHistory() const { return recorder_.get(); }
  OpponentBot& bot() const { return *bot_; }
  void setBot(std::unique_ptr<OpponentBot> bot);
  TournamentLink* tournament() const { return tournament_; }
  bool tournamentTable() const { return tournament_ != nullptr; }
  // What the table was opened with; the seats may still be changed before
  // the table starts (tools and tests seat their own stacks).
  TableSetup& setup() { return setup_; }
  const TableSetup& setup() const { return setup_; }

  // The hand being played, the one record of its seats, stacks, bets, pot,
  // board and turn; the bots and the referee read it, and act() alone changes
  // it through its rules.
  const HandState& hand() const { return hand_; }

 private:
  // First of the members, so that the names below can refer into it.
  HandState hand_;

 public:
  // ---- Per-table state (names into the hand), read by the table's views,
  // the bots, tools and tests ----
  int& dealerIndex = hand_.button;
  std::array<int, SEATS>& investmentInStage = hand_.bets;
  std::array<int, SEATS>& investmentInHand = hand_.committed;
  std::array<bool, SEATS>& acted = hand_.acted;
  std::array<bool, SEATS>& folded = hand_.folded;
  std::array<bool, SEATS>& playerGone = hand_.gone;
  int& callLevel = hand_.callLevel;
  int& currentPot = hand_.pot;
  int& lastRaiseAmount = hand_.lastRaise;
  int& numPlayersWhenRaiseMade = hand_.playersWhenRaised;
  std::array<int, 5>& publicCards = hand_.board;
  std::array<std::array<int, 2>, SEATS> holeCards{};
  std::unique_ptr<Deck> deck;
  int& determineActionsStage = hand_.street;
  // The seat whose turn it is.
  int& determineActionsN = hand_.toAct;
  bool flopDealt = false, showdownSeen = false;
  bool headsUp = false;
  bool waitingToContinue = false;
  bool newHandBeingStarted = false;
  bool handPlayed = false;
  bool fastForwarding = false;
  int heroChipsAtHandStart = 0;
  int nonHeroChipsOnTable = 0;
  std::array<int, SEATS> stacksBeforeLastHand{};
  bool opponentHandsRevealed = false;
  // The hero's pre-flop actions of this hand: "0" check, "1" call, "2" raise.
  std::string playerPreflopActions;
  bool chipsCollectedForSoloWinner = false;
  bool playerJustWon = false;
  bool replayingHand = false;

 private:
  std::array<int, SEATS>& callLevelWhenActed = hand_.levelWhenActed;
  bool turnDealt = false, riverDealt = false;
  int totalWhenStartingTable = -1;
  // The real stacks while a replay plays.
  std::array<int, SEATS> stacksAfterLastHand{};
  WorkQueue* dummyAnimator = nullptr;
  // Pot distribution.
  bool isSubpot = false;
  std::set<int> removedChips;
  // Table lifecycle.
  bool autoStartDisabled = false;
  bool replayedHand = false;

 public:
  // This hand's button and blinds (dealerIndex is the button).
  const BlindSeats& blindSeats() const { return blindSeats_; }

  // ---- Hand engine (GameHand.cpp) ----
  void NewHand();
  void NewHand0();
  void clearPlayerData();
  void PlayHand();
  void postBlinds();
  void BlindsPosted();
  void dealHoleCards();
  void CardsDealtBeginPlay();
  void determinePlayerAction();
  bool isStageDone() const { return hand_.streetDone(); }
  void newStage();
  void dealFlop();
  void dealTurn();
  void dealRiver();
  void dealFlopDone();
  void dealTurnDone();
  void dealRiverDone();
  void possiblyRevealBeforeShowdown();
  void RevealOpponentHands();
  void AdjustPlayerUI();
  int whoGoesFirst(int stage) const;
  int nextActivePlayer(int n) const;
  int numActivePlayers() const;
  int numInHand() const { return hand_.numInHand(); }
  int numPlayersAfterPlayer(int stage, int seat) const;
  // The table's one record of the stacks; the seat views show what it says.
  int stack(int seat) const { return hand_.stacks[static_cast<size_t>(seat)]; }
  void setStack(int seat, int chips);
  bool live(int seat) const { return hand_.live(seat); }

  // ---- Betting (GameBetting.cpp) ----
  // What a seat may raise now: the hand's one rule (HandState::raiseOptions).
  using RaiseOptions = lumi::RaiseOptions;
  RaiseOptions raiseOptions(int seat) const { return hand_.raiseOptions(seat); }
  // The same rule on plain numbers, for bets made where no table is dealt
  // (a tournament's other tables).
  using BetSituation = lumi::BetSituation;
  static RaiseOptions raiseOptionsFor(const BetSituation& situation) { return lumi::raiseOptionsFor(situation); }
  // What the last action asked for, before the table applied its rules to
  // it: the audit judges the table's answer by it.
  enum class Ask { Fold, Call, Raise, AllIn };
  struct ActionRequest {
    int seat = -1;
    Ask ask = Ask::Call;
    int raiseBy = 0;  // the increment asked for (Raise and AllIn)
    long serial = 0;  // counts the requests of the table
  };
  const ActionRequest& lastRequest() const { return lastRequest_; }

  // Blinds (live) and antes (dead money) go in here; at most the stack.
  void invest(int playerIndex, int amount, const std::string& message);
  void PushChips(int playerIndex, int amount, const std::string& message);
  // The one way an action is applied, the bots' and the hero's alike: the
  // hand's rules take it or refuse it (the reason is returned and nothing
  // changes), and what happened is shown, heard and paced.
  std::string act(const Action& action);
  // The legal action nearest to a request in the bots' terms (a raise of
  // raiseBy over the call level): beyond the stack is all in, a raise the
  // rules do not allow is a call, a fold when nothing is owed a check. The
  // request is kept (lastRequest), so the referee counts each that changed.
  Action actionFor(int seat, Ask ask, int raiseBy);
  void takeAction(int stage, int playerIndex, std::array<double, 7> neutronOutputs);
  // The state bot's resolutions: a pre-flop vector (PRE_FOLD..PRE_ALL_IN,
  // raises of 3 and 4 big blinds) and a post-flop one (POST_FOLD..
  // POST_ALL_IN, raises of a quarter, half and whole pot). They end the turn
  // like takeAction and return the action taken (a refused raise is a call).
  int takePreflopActionForStateBot(int playerIndex, std::array<double, 5> evs);
  int takePostflopActionForStateBot(int playerIndex, std::array<double, 6> evs);
  // The draws behind the three resolutions, without acting: the masking of
  // the vector, the action drawn, and in target the chips a raise aims at.
  // A bot that plays the hero's seat acts through her controls with these.
  int chooseAction(int stage, int playerIndex, std::array<double, 7>& scores, double& target) const;
  int choosePreflopForStateBot(int playerIndex, std::array<double, 5>& evs, double& target) const;
  int choosePostflopForStateBot(int playerIndex, std::array<double, 6>& evs, double& target) const;
  // A request as the hero's controls or a bot that sizes its own bets make
  // it: the nearest legal action (actionFor), applied.
  void requestAction(int seat, Ask ask, int raiseBy);
  // The hero's action control was pressed.
  void TakeAction();
  void TakeAction0();
  // The hero's fold control (the engine's side of it): only sets her folded,
  // and does nothing while folding is locked or nothing is owed.
  void FoldHand();
  // The big blind and the size unit of the current hand.
  int currentBigBlind() const;
  int currentSmallBlind() const;
  int currentAntes() const;
  int chipUnit() const;
  // The RAISE_3BB multiple of the big blind (may draw from Bits::random).
  static int initialRaiseMultiple();
  // The raise increment of a target: at least one big blind, rounded up to a
  // whole number of units.
  int raiseSizeFor(double target) const;
  // The dispatcher has stopped at the hero and waits for her action.
  bool waitingForHero() const { return heroToAct_; }

  // ---- Queries of the bots (GameBetting.cpp) ----
  // The chart slot of a seat first to enter: 1 "SB", 0 "BTN", 5 "CO", 4
  // "HJ", 3 "LJ" by the players still to act after it; -1 otherwise.
  int preflopChartIndex(int seat) const;
  // Counts the seats not folded on the walk (i + 2) mod numPlayers, i = 1..
  // numPlayers, up to and including seat; 0 when numPlayers is below 1.
  int preflopPositionInRemaining(int seat, int numPlayers) const;
  // What the seat must add to call (capped at its stack) over the pot.
  double callToPotRatio(int seat) const;
  bool isLastPostFlop(int stage, int seat) const;

  // ---- Showdown (GameShowdown.cpp) ----
  void uncontestedWin();
  void startShowdown();
  void DetermineWinner();
  bool WinnersDontChange() const;
  void WinningCollectionDone();
  std::string unitWord() const { return shared().tableNum == 0 ? "cent" : "chip"; }
  // An amount as the stacks show it: "$" and the short number at tables 1
  // to 7, the short number and "¢" at table 0, the short number alone in
  // tournaments.
  static std::string MoneyText(int64_t amount);
  // An amount in a table message: the money text where it carries its unit,
  // else the short number and the unit word ("chips" when plural).
  std::string amountText(int64_t amount, bool plural) const;
  // The end of a showdown in a few lines: every pot with its winners and
  // hand, and the part of a bet nobody called, as returned. Empty when one
  // pot said it all.
  std::string handSummary() const;
  // One pot of the showdown as it was paid.
  struct PotResult {
    int pot = 0;
    std::vector<int> winners;
    int contenders = 0;
    int best = 0;
  };
  const std::vector<PotResult>& potResults() const { return potResults_; }
  // The name of what the hero holds with the board dealt so far ("Two Pair,
  // Kings and Sevens", "Pair of Aces" before the flop); "" without cards.
  std::string heroHandName() const;
  // The card slots (board 0..4, the hero's 5 and 6, seat s's 2s + 5 and
  // 2s + 6) of the five cards that make a seat's best hand at the showdown.
  std::vector<int> bestFiveSlots(int seat) const;
  // What the six stacks must add up to after every hand.
  int64_t expectedTableTotal() const;
  // Hands whose chip count was off at the end.
  int conservationFaults() const { return conservationFaults_; }

  // ---- Table lifecycle (GameTable.cpp) ----
  // The lobby (or a tournament) asks for a table; false when it is refused.
  static bool OpenTable(int tableNum0, TableSetup setup);
  static void OpenUpGameBoard(TableSetup setup);
  // The setup of the table being opened, which the table scene is built from.
  static const TableSetup& openingSetup();
  static void SetTableBlinds(int tableNum0);
  // Classic stacks for a table start: 50 big blinds a seat, 0 for the seats
  // "prefs_opponents" leaves out.
  static std::array<int, SEATS> classicStartingStacks();
  // A cash table's seats: those stacks and a different character of the
  // roster in every occupied seat.
  static void SeatCashTable(TableSetup& setup);
  void UseUserPrefs();
  void blindIncreaseCheck();
  void EnableTapToStart();
  void endHandOnceSaved();
  void recordHand();
  void offerReplay();
  void AutoStartNewHand();
  void FastForward();
  void LeaveTable();
  void LeaveTableImmediately();
  void ReplayStarted();
  // What the table says when a replay ends and her real stack is back.
  static std::string ReplayOverText(int64_t stack);
  void ViewTournamentAd();
  void NewTableWithoutAd();
  // The rewarded ad for a replay paid out.
  void replayAdRewarded();
  bool replayOfferShowing() const { return replayOfferShowing_; }
  // Hands played to the end at this table (each ends in EnableTapToStart).
  int handsCompleted() const { return handsCompleted_; }
  // The table waits for the hero to start the next hand (the new-hand
  // control, a won or lost text, or a tournament confirmation is showing);
  // false while a hand runs, its saves are still on their way to the disk,
  // or an automatic start is due.
  bool waitingForNextHand() const { return shared().handOver && !autoStartPending_ && !handEnding_; }
  const std::string& leaveText() const { return leaveText_; }
  // Chips put on the table from outside (a tool's rebuy), so the chip count
  // still adds up.
  void addChips(int seat, int chips);

  // ---- Setting a table out from outside (GameTable.cpp; tests and tools) ----
  // The seat the next hand's button moves on from.
  void placeButton(int seat) { hand_.button = seat; }
  // The deck's order for the next hand dealt from it: these cards first
  // (seat 0's two, then seat 1's, ... seat 5's, then flop, turn and river),
  // the rest of the deck after them.
  void stackDeck(const std::vector<int>& top);
  // The hand as given in place of the running one, its stacks shown on the
  // seats; nothing else of the table changes (a hand put in a state its
  // tests need).
  void setHand(const HandState& hand);
  using HoleCards = std::array<std::array<int, 2>, SEATS>;
  // A hand set out as if dealt to where it stands: the seats' cards, the
  // streets of its board dealt, nothing of it paid yet, and its chips (the
  // stacks and what is in the pot) the table's whole count.
  void setOut(const HandState& hand, const HoleCards& holes);

  // Keeps the host's wallet told of the hero's stack ("chips_on_table")
  // whenever it changes (cash tables 1 and up, outside replays).
  void noteHeroChips();

 private:
  using Step = void (Game::*)();
  // A queue callback that runs step, unless the table is gone by then.
  WorkQueue::Callback callback(Step step);
  void later(float seconds, Step step);
  void queueNextTurn();
  bool carryOut(int seat, Ask ask, double target);
  void request(int seat, Ask ask, int raiseBy);
  // Chips from a stack into the pot; a live bet also counts in the street.
  void putIn(int seat, int amount, const std::string& message, bool liveBet);
  // Shows and tells chips that went in.
  void showChips(const HandEvent& event, const std::string& label);
  // The blinds and size unit of this hand, for the hand's rules.
  void syncBlinds();
  void queueDispatcher(WorkQueue& queue, float delay);
  void fold(int seat);
  void check(int seat);
  std::string seatDisplayName(int seat) const;
  void requestReplay();
  // The real stacks back on the seats after a replay.
  void restoreAfterReplay();
  void endReplay();
  void leaveNow();
  void autoStartDue();
  void setLeave(const std::string& text);
  void seatTable();
  void offerStrategyVideo();
  // The slots of the winners' best five cards, each slot once.
  std::vector<int> winningSlots(const std::vector<int>& winners) const;
  // Credits a winner and has her chips fly to her; returns their queue.
  WorkQueue& payWinner(const std::vector<ChipPicture>& chips, int seat, int amount);

  TableSetup setup_;
  // The showdown's pots, and what each seat had put in before they were paid.
  std::vector<PotResult> potResults_;
  std::array<int, SEATS> showdownInvestments_{};
  TablePresentation* presentation_;
  std::unique_ptr<OpponentBot> bot_;
  TournamentLink* tournament_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  std::vector<HandObserver*> observers_;
  void tellPotPaid(int chips, const std::vector<int>& winners, const std::array<int, SEATS>& paid) const;
  std::unique_ptr<HandRecorder> recorder_;
  template <typename F>
  void tell(F&& f) const {
    for (HandObserver* o : observers_) f(*o);
  }
  bool heroToAct_ = false;
  bool heroActionPending_ = false;
  bool replayOfferShowing_ = false;
  bool tableStarted_ = false;
  std::string leaveText_;
  int64_t chipsAdded_ = 0;
  int conservationFaults_ = 0;
  // The button and blinds of the last hand dealt (bigBlind -1 before any).
  BlindSeats blindSeats_;
  ActionRequest lastRequest_;
  int handsCompleted_ = 0;
  uint64_t handSaved_ = 0;  // the durable writer's ticket of the last hand's saves
  bool handEnding_ = false;  // over, and its saves still on their way to the disk
  bool autoStartPending_ = false;
};

}  // namespace lumi
