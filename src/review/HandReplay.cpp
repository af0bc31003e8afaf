/*
 * Replays a recorded hand on a table view, one street per step. Open seats the players, lists the
 * steps, queues the deal and calls Next; Next queues the actions of one step through playStreet or
 * playResult, and Update runs the queue one action at a time with a pause between. After Open has
 * set the starting stacks, the chip counts (stacks, inStreet_, pot_) change only inside queued
 * actions, so the order of queueing is the order in which money moves. Code that needs a current
 * count must therefore read it inside its own queued action, not while queueing.
 */
#include "review/HandReplay.h"

#include <algorithm>
#include <set>

#include "ai/Opponents.h"
#include "engine/Deck.h"
#include "engine/TableSetup.h"
#include "platform/Keys.h"
#include "platform/Scenes.h"
#include "platform/Util.h"
#include "review/HandList.h"
#include "review/ScreenFrame.h"
#include "table/CardAnimator.h"
#include "table/GameBoardScene.h"
#include "table/Opponent.h"
#include "table/TableControls.h"
#include "table/TableKeys.h"
#include "table/TablePictures.h"
#include "table/TableView.h"
#include "ui/Widgets.h"

namespace lumi::review {

using Kind = history::Action::Kind;
using history::Street;

namespace {



// The roster index of a character by its name; -1 for a name it lacks.
int characterNamed(const TableRoster& roster, const std::string& name) {
  if (!roster.ReturnName) return -1;
  for (int i = 0; i < Opponents::MAX_CHARACTERS; ++i) {
    const std::string n = roster.ReturnName(i);
    // An empty name marks the end of the roster, so later indexes are not tried.
    if (n.empty()) return -1;
    if (n == name) return i;
  }
  return -1;
}

}  // namespace

// "Table 3" gives 3; "Table 9" is out of range and falls through to 1, as other unknown names do.
// A name that begins with "Grandma's Table" gives 0, whatever follows it.
int HandReplay::TableNumber(const std::string& table) {
  if (table.rfind("Table ", 0) == 0) {
    const int n = std::atoi(table.c_str() + 6);
    if (n >= 0 && n <= 7) return n;
  }
  // The tools add a number of their own to a table's name.
  return table.rfind("Grandma's Table", 0) == 0 ? 0 : 1;
}

std::string HandReplay::DisplayName(const std::string& player) {
  // Searched from the end, so only the last suffix is cut: "Bob (seat 3)" becomes "Bob". The
  // closing bracket must be the last character, or the name stays whole.
  const auto at = player.rfind(" (seat ");
  return at != std::string::npos && !player.empty() && player.back() == ')' ? player.substr(0, at) : player;
}

// Seats are numbered 1 to 6 in the hand and 0 to 5 here and in the view. The name must be the
// recorded one, not the DisplayName form, or a player with a seat suffix is not found. Callers
// skip the action on -1.
int HandReplay::SeatOf(const std::string& player) const {
  for (const history::Seat& s : hand.seats) {
    if (s.name == player && s.number >= 1 && s.number <= 6) return s.number - 1;
  }
  return -1;
}

HandReplay* HandReplay::Open(const history::Hand& hand) {
  Frame f = MakeFrame(ROOT, "", true, false);
  auto* replay = f.root->Add<HandReplay>();
  replay->hand = hand;

  // The table's view, seated as the hand was.
  const TableRoster roster = Opponents::Roster();
  std::array<SeatSetup, 6> seats{};
  for (const history::Seat& s : hand.seats) {
    // The number becomes an array index below, so a seat outside 1 to 6 is left out.
    if (s.number < 1 || s.number > 6) continue;
    SeatSetup& seat = seats[static_cast<size_t>(s.number - 1)];
    seat.occupied = true;
    seat.stack = static_cast<int>(s.stack);
    seat.name = DisplayName(s.name);
    seat.character = characterNamed(roster, seat.name);
    if (seat.character >= 0 && roster.ReturnSprite) seat.picture = roster.ReturnSprite(seat.character);
    replay->stacks[static_cast<size_t>(s.number - 1)] = s.stack;
  }
  TableView* previous = TableView::singleton();
  auto* view = f.root->Add<TableView>();
  // The table underneath keeps its own view as the one in play.
  if (previous != nullptr) TableView::singleton() = previous;
  view->turns = f.root->AddChild("TurnQueue")->Add<CustomAnimator>();
  GameBoardScene::BuildView(f.root, view, nullptr, TableNumber(hand.table), seats);
  replay->view = view;
  // A player the roster does not know has no portrait to show.
  for (int seat = 1; seat <= 5; ++seat) {
    const SeatSetup& s = seats[static_cast<size_t>(seat)];
    if (s.occupied && s.picture.empty()) view->opponents[static_cast<size_t>(seat - 1)]->picture->SetActive(false);
  }
  // Nothing of the table's own controls belongs in a replay; its line says
  // which table and blinds the hand was played at.
  TableControls* controls = view->controls;
  controls->leaveButton->SetActive(false);
  controls->tableInfo->text = hand.table + "  ·  Blinds " + hand.money(hand.smallBlind) + "/" + hand.money(hand.bigBlind);
  // The replay's own controls are drawn over the table's.
  SceneObject* frameCanvas = f.canvas;
  f.canvas = f.root->AddChild("ReplayCanvas");
  f.canvas->Add<Canvas>();
  // The back control changes parent before the frame's canvas is destroyed, so it is no longer a
  // child of that canvas when it goes.
  f.back->SetParent(f.canvas, false);
  SceneObject::Destroy(frameCanvas);

  using namespace widgets;
  replay->handText = Label(f.canvas, "Hand", {0.5f, 1}, {0, -76}, {560, 36},
                           "Replay of hand #" + std::to_string(hand.number) + (hand.replay ? " (a replay)" : ""), 22,
                           {0.62f, 1, 0.52f, 1}, true);
  replay->streetText = Label(f.canvas, "Street", {1, 0}, {-148, 252}, {252, 50}, "", 30, GOLD, true);
  replay->next = Button(f.canvas, "Next", TablePictures::Button("button_check_call"), {1, 0}, {-148, 158}, {252, 84},
                        "NEXT STREET", 26);
  Util::AddEventTriggerListener(replay->next, PointerEventType::Click, [replay] { replay->Next(); });
  TableKeys::Map();
  KeyMap::Map(Key::Space, NEXT_KEY);
  // All three actions do the same thing, so the table's usual keys also move the replay on.
  for (const char* action : {NEXT_KEY, TableKeys::NEXT_HAND, TableKeys::CHECK_CALL}) {
    KeyActions::Bind(action, f.root, [replay] { replay->Next(); });
  }

  // The steps: each street the hand reached, then the result.
  replay->steps.push_back(HandReplay::StreetName(Street::Preflop));
  // A step's index doubles as its Street value in Next, so the streets must be pushed in order
  // with none skipped. A board of four cards gives PRE-FLOP, FLOP, TURN and the result: four
  // steps, the last with index 3.
  const size_t boardCards = hand.board.size();
  if (boardCards >= 3) replay->steps.push_back(HandReplay::StreetName(Street::Flop));
  if (boardCards >= 4) replay->steps.push_back(HandReplay::StreetName(Street::Turn));
  if (boardCards >= 5) replay->steps.push_back(HandReplay::StreetName(Street::River));
  replay->steps.push_back(WentToShowdown(hand) ? "SHOWDOWN" : "RESULT");

  // The deal: the stacks, the button, her cards face up, the others' face down.
  view->cards->lastHeroCardShown = nullptr;
  for (const history::Seat& s : hand.seats) {
    if (s.number >= 1 && s.number <= 6) view->showStack(s.number - 1, static_cast<int>(s.stack));
  }
  for (int seat = 1; seat <= 5; ++seat) view->showSeat(seat, seats[static_cast<size_t>(seat)].occupied);
  view->moveDealerButton(hand.button - 1);
  // Every card the hand reveals: the hero's, the board's and those shown. The face-down cards of
  // the others are drawn from the rest of the deck, so none of them repeats a card that turns up
  // later.
  std::set<int> used;
  for (const auto& c : hand.heroCards) used.insert(Deck::encodeCard(c));
  for (const auto& c : hand.board) used.insert(Deck::encodeCard(c));
  for (const history::Action& a : hand.actions) {
    if (a.kind == Kind::Show) {
      for (const auto& c : a.cards) used.insert(Deck::encodeCard(c));
    }
  }
  // Dealt once the view has started (its card animator starts empty).
  replay->later([replay, used] {
    const history::Hand& h = replay->hand;
    auto spare = Deck::deck0.begin();
    // One card to each seat, then a second round, in the order the hand lists its seats. spare is
    // declared outside both loops, so no filler card is dealt twice.
    for (int k = 0; k < 2; ++k) {
      for (const history::Seat& s : h.seats) {
        const int seat = s.number - 1;
        if (seat < 0 || seat > 5) continue;
        int card = 0;
        if (s.name == h.hero) {
          card = Deck::encodeCard(h.heroCards[static_cast<size_t>(k)]);
        } else {
          while (spare != Deck::deck0.end() && used.count(*spare) > 0) ++spare;
          if (spare != Deck::deck0.end()) card = *spare++;
        }
        // Places 0 to 4 belong to the board, as playStreet deals them, and each seat has two after
        // that: seat 0 gets 5 and 6, seat 5 gets 15 and 16.
        replay->view->dealCard(5 + 2 * seat + k, card);
      }
    }
  });
  // Queued after the deal, so the first street's actions wait until the cards are out.
  replay->Next();
  return replay;
}

void HandReplay::later(std::function<void()> action) { pending_.push_back(std::move(action)); }

void HandReplay::Update(float dt) {
  // The wait runs down even with an empty queue, so after an idle spell the next action starts on
  // the first update.
  wait_ -= dt;
  if (pending_.empty() || wait_ > 0) return;
  // Taken out of the queue before it runs, so the action may itself queue more without disturbing
  // the entry in use.
  std::function<void()> action = std::move(pending_.front());
  pending_.pop_front();
  action();
  wait_ = ACTION_SECONDS;
}

// Moves chips from a seat's stack to its bets in front. An unknown seat or an amount of zero or
// less queues nothing, so it costs no pause either.
void HandReplay::put(int seat, int64_t chips, const std::string& text) {
  if (seat < 0 || chips <= 0) return;
  later([this, seat, chips, text] {
    stacks[static_cast<size_t>(seat)] -= chips;
    inStreet_[static_cast<size_t>(seat)] += chips;
    view->pushChips(seat, static_cast<int>(chips), text);
    view->showStack(seat, static_cast<int>(stacks[static_cast<size_t>(seat)]));
  });
}

void HandReplay::gather() {
  later([this] {
    // Emptying each seat's bets makes the next street's raises count from zero. pot_ keeps the sum
    // of all streets so far.
    for (int64_t& in : inStreet_) {
      pot_ += in;
      in = 0;
    }
    view->gatherBetsToPot();
    view->setPot(static_cast<int>(pot_));
  });
}

void HandReplay::playStreet(Street street) {
  // Before a later street the previous bets must be in the pot, so gather is queued ahead of the
  // board cards. Pre-flop has neither to do.
  if (street != Street::Preflop) {
    gather();
    // The range of board cards, with `to` excluded: flop 0 to 3, turn 3 to 4, river 4 to 5.
    const size_t from = street == Street::Flop ? 0 : street == Street::Turn ? 3 : 4;
    const size_t to = street == Street::Flop ? 3 : from + 1;
    later([this, from, to] {
      for (size_t i = from; i < to && i < hand.board.size(); ++i) {
        view->dealCard(static_cast<int>(i), Deck::encodeCard(hand.board[i]));
      }
    });
  }
  for (const history::Action& a : hand.actions) {
    if (a.street != street || HandReplay::EndsTheHand(a.kind)) continue;
    const int seat = SeatOf(a.player);
    if (seat < 0) continue;
    switch (a.kind) {
      case Kind::SmallBlind:
      case Kind::BigBlind: put(seat, a.amount, "POST"); break;
      case Kind::Ante: put(seat, a.amount, "ANTES"); break;
      case Kind::Call: put(seat, a.amount, a.allIn ? "ALL IN" : "CALL"); break;
      case Kind::Bet: put(seat, a.amount, a.allIn ? "ALL IN" : "BET"); break;
      case Kind::Raise: {
        // What the raise adds is known once the seat's earlier bets are in.
        const int64_t to = a.to;
        const std::string text = a.allIn ? "ALL IN" : "RAISE";
        later([this, seat, to, text] {
          // With a blind of 10 already in front, a raise to 30 pushes 20.
          const int64_t chips = to - inStreet_[static_cast<size_t>(seat)];
          if (chips <= 0) return;
          stacks[static_cast<size_t>(seat)] -= chips;
          inStreet_[static_cast<size_t>(seat)] += chips;
          view->pushChips(seat, static_cast<int>(chips), text);
          view->showStack(seat, static_cast<int>(stacks[static_cast<size_t>(seat)]));
        });
        break;
      }
      case Kind::Check:
        later([this, seat] { view->showActionText(seat, "CHECK"); });
        break;
      case Kind::Fold:
        later([this, seat] {
          view->foldCards(seat);
          view->showActionText(seat, "FOLD");
        });
        break;
      default: break;
    }
  }
}

// The order matters: uncalled bets go back first, then the rest is gathered into the pot, then
// hands are shown, and the winners are paid last.
void HandReplay::playResult() {
  for (const history::Action& a : hand.actions) {
    if (a.kind != Kind::Uncalled) continue;
    const int seat = SeatOf(a.player);
    if (seat < 0) continue;
    const int64_t amount = a.amount;
    later([this, seat, amount] {
      const auto s = static_cast<size_t>(seat);
      // A bet of 100 called for 60 has 40 uncalled: 40 returns to the stack and 60 stays for the
      // pot. The min keeps the seat's bets from falling below zero.
      inStreet_[s] -= std::min(inStreet_[s], amount);
      stacks[s] += amount;
      view->showStack(seat, static_cast<int>(stacks[s]));
    });
  }
  gather();
  for (const history::Action& a : hand.actions) {
    const int seat = SeatOf(a.player);
    // The hero's cards are face up since the deal, so hers are not turned again.
    if (seat >= 0 && a.kind == Kind::Show && a.player != hand.hero) {
      const int c1 = Deck::encodeCard(a.cards[0]), c2 = Deck::encodeCard(a.cards[1]);
      later([this, seat, c1, c2] { view->showCards(seat, c1, c2); });
    }
  }
  // All winners are paid in one queued action, so a split pot has no pause between its shares.
  // Each Collect adds its own line to the message.
  later([this] {
    std::string message;
    bool first = true;
    for (const history::Action& a : hand.actions) {
      const int seat = SeatOf(a.player);
      if (seat < 0 || a.kind != Kind::Collect) continue;
      const auto s = static_cast<size_t>(seat);
      stacks[s] += a.amount;
      // Every chip on the felt goes to the first winner; the others' stacks
      // count up by themselves.
      const std::vector<ChipPicture> chips = view->takeChipPictures(first);
      view->collectChipsForWinner(first ? chips : std::vector<ChipPicture>{}, seat, static_cast<int>(a.amount),
                                  static_cast<int>(stacks[s]));
      first = false;
      if (!message.empty()) message += "\n";
      message += a.player == hand.hero ? "You win " + hand.money(a.amount)
                                       : DisplayName(a.player) + " wins " + hand.money(a.amount);
    }
    // The net result stands apart from the win: collecting 65 after putting in 30 reads "You win
    // $65", then "Your result: +$35". It is left out when the hero has no seat.
    if (SeatOf(hand.hero) >= 0) message += (message.empty() ? "" : "\n") + std::string("Your result: ") + SignedMoney(hand, HeroResult(hand));
    view->setBoardMessage(message);
  });
}

// Only queues the step and returns at once. Called again while a step is still playing, it puts
// the next one behind it, and nothing is skipped.
bool HandReplay::Next() {
  if (Finished() || view == nullptr) return false;
  const std::string step = steps[static_cast<size_t>(played)];
  later([this, step] {
    if (streetText != nullptr) streetText->text = step;
  });
  if (played + 1 == static_cast<int>(steps.size())) {
    playResult();
  } else {
    // Relies on Street's values running from 0 in the order of the steps.
    playStreet(static_cast<Street>(played));
  }
  ++played;
  if (next != nullptr) next->SetActive(!Finished());
  return true;
}

const char* HandReplay::StreetName(Street s) {
  switch (s) {
    case Street::Preflop: return "PRE-FLOP";
    case Street::Flop: return "FLOP";
    case Street::Turn: return "TURN";
    case Street::River: return "RIVER";
    case Street::Showdown: return "SHOWDOWN";
  }
  return "";
}

// playStreet leaves these kinds to playResult, whatever street they are recorded on.
bool HandReplay::EndsTheHand(Kind k) { return k == Kind::Show || k == Kind::Collect || k == Kind::Uncalled; }

}  // namespace lumi::review
