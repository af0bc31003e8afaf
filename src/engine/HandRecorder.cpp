#include "engine/HandRecorder.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "engine/Deck.h"
#include "engine/Game.h"
#include "engine/HandRanking.h"
#include "engine/TableHooks.h"
#include "platform/DurableWriter.h"
#include "platform/Prefs.h"
#include "util/Files.h"
#include "util/Log.h"

namespace lumi {
namespace {

// Works in UTC, so names and times do not depend on the machine's time zone. The format must
// expand to fewer than 64 characters; the two used here give 10 and 19.
std::string utc(int64_t seconds, const char* format) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char text[64];
  std::strftime(text, sizeof text, format, &tm);
  return text;
}

std::string card(int code) { return code == 0 ? std::string() : Deck::fullCardName(code); }

// The game's own history goes through the durable writer, in order with the
// preferences that number its hands; once the writer has its thread the
// hand is only queued, and a failure is logged there.
bool appendDurably(const std::string& file, std::string text, std::string* error) {
  try {
    DurableWriter::Main().Append(file, std::move(text), true);
    return true;
  } catch (const std::exception& e) {
    *error = e.what();
    return false;
  }
}

}  // namespace

HandRecorder HandRecorder::IntoFolder(const std::string& folder) {
  HandRecorder r;
  r.nowSeconds = [] { return static_cast<int64_t>(std::time(nullptr)); };
  // The path is worked out anew on each call, so a long session moves to the next day's file after
  // midnight UTC. The clock is copied here, and replacing nowSeconds later does not change the one
  // used for file names.
  r.path = [folder, now = r.nowSeconds] { return (std::filesystem::path(folder) / DailyFileName(now())).string(); };
  r.nextNumber = [] {
    Prefs& prefs = Prefs::Current();
    const int64_t n = static_cast<int64_t>(prefs.GetInt("hand_history_number", 0)) + 1;
    // The number is stored as soon as it is handed out, not when the hand is written, so a hand
    // that is never finished leaves a gap instead of a number used twice.
    prefs.SetInt("hand_history_number", static_cast<int>(n));
    prefs.Save();
    return n;
  };
  return r;
}

HandRecorder HandRecorder::IntoFile(const std::string& file) {
  HandRecorder r;
  r.path = [file] { return file; };
  // Numbered on from the last hand already in the file, so the tables that
  // follow one another into one file (a tournament's) never repeat a number.
  auto counter = std::make_shared<int64_t>(-1);
  r.nextNumber = [counter, file] {
    if (*counter < 0) *counter = LastHandNumber(file);
    return ++*counter;
  };
  r.sync = false;
  r.nowSeconds = [] { return static_cast<int64_t>(std::time(nullptr)); };
  return r;
}

// Returns 0 when the file cannot be opened or its tail holds no hand header, so numbering then
// starts at 1.
int64_t HandRecorder::LastHandNumber(const std::string& file) {
  std::FILE* f = std::fopen(file.c_str(), "rb");
  if (f == nullptr) return 0;
  // A hand is a few kilobytes: the last one starts within the file's tail.
  std::fseek(f, 0, SEEK_END);
  const long size = std::ftell(f);
  const long from = std::max(0L, size - 65536L);
  std::fseek(f, from, SEEK_SET);
  std::string tail(static_cast<size_t>(size - from), '\0');
  // Shrinks the buffer to the bytes actually read, so the search does not run over padding.
  tail.resize(std::fread(tail.data(), 1, tail.size(), f));
  std::fclose(f);
  const std::string mark = "PokerStars Hand #";
  const size_t at = tail.rfind(mark);
  if (at == std::string::npos) return 0;
  return std::strtoll(tail.c_str() + at + mark.size(), nullptr, 10);
}

int64_t HandRecorder::ClockHandNumber() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::string HandRecorder::DailyFileName(int64_t epochSeconds) { return "hands-" + utc(epochSeconds, "%Y-%m-%d") + ".txt"; }

bool HandRecorder::Append(const std::string& file, const std::string& text, std::string* error, bool sync) {
  // One write, owner-only: appends of a whole hand never interleave with
  // another's. A sync that fails is a failure too.
  try {
    files::appendText(file, text, files::PRIVATE_FILE, sync);
    return true;
  } catch (const std::system_error& e) {
    if (error != nullptr) *error = std::string("cannot append to ") + file + ": " + e.what();
    return false;
  }
}

std::string HandRecorder::name(int seat) const { return names_[static_cast<size_t>(seat)]; }

history::Street HandRecorder::street(const Game& game) const {
  switch (game.determineActionsStage) {
    case Game::FLOP: return history::Street::Flop;
    case Game::TURN: return history::Street::Turn;
    case Game::RIVER: return history::Street::River;
    default: return history::Street::Preflop;
  }
}

void HandRecorder::onStreet(history::Street s) {
  if (s == street_) return;
  placeHeroFold(nullptr, -1);
  street_ = s;
  streetIn_ = {};
  level_ = 0;
  lastActor_ = -1;
}

// The hero may press fold before her turn; the fold is written where her
// turn came, before the first seat after her that acts (or when the street
// ends).
void HandRecorder::placeHeroFold(const Game* game, int nextSeat) {
  if (!heroFoldPending_) return;
  if (game != nullptr && nextSeat >= 0) {
    int from = lastActor_;
    if (from < 0) from = street_ == history::Street::Preflop ? game->blindSeats().bigBlind : game->dealerIndex;
    bool heroFirst = false;
    for (int k = 1; k <= Game::SEATS; ++k) {
      const int seat = ((from + k) % Game::SEATS + Game::SEATS) % Game::SEATS;
      if (seat == nextSeat) break;
      if (seat == 0) {
        heroFirst = true;
        break;
      }
    }
    if (!heroFirst) return;
  }
  heroFoldPending_ = false;
  history::Action a;
  a.street = street_;
  a.player = name(0);
  a.kind = history::Action::Kind::Fold;
  hand_.actions.push_back(a);
  lastActor_ = 0;
}

void HandRecorder::acting(const Game& game, int seat) {
  onStreet(street(game));
  placeHeroFold(&game, seat);
  lastActor_ = seat;
}

void HandRecorder::handStarting(const Game& game) {
  active_ = true;
  hand_ = history::Hand();
  layers_.clear();
  streetIn_ = {};
  totalIn_ = {};
  level_ = 0;
  street_ = history::Street::Preflop;
  lastActor_ = -1;
  heroFoldPending_ = false;
  // A hand replayed keeps the number of the hand it replays: trackers skip
  // a number they have, and the table's name marks it for the review.
  const bool replay = game.replayingHand && last_.number > 0;
  hand_.number = replay ? last_.number : nextNumber ? nextNumber() : ++counter_;
  const int tableNum = Game::shared().tableNum;
  hand_.table = tableNum == 0 ? std::string("Grandma's Table") : "Table " + std::to_string(tableNum);
  hand_.table += tableSuffix;
  hand_.replay = game.replayingHand;
  if (TournamentLink* t = game.tournament()) {
    // As trackers group a tournament's hands: its id, its entry, the table.
    hand_.tournament = t->historyId();
    hand_.buyIn = t->buyIn();
    hand_.fee = t->fee();
    hand_.level = t->level();
    hand_.table = std::to_string(hand_.tournament) + " " + std::to_string(t->tableNumber());
  }
  hand_.smallBlind = game.currentSmallBlind();
  hand_.bigBlind = game.currentBigBlind();
  hand_.ante = game.currentAntes();
  hand_.centsPerChip = tableNum == 0 ? 1 : 100;
  hand_.time = utc(nowSeconds ? nowSeconds() : static_cast<int64_t>(std::time(nullptr)), "%Y/%m/%d %H:%M:%S");
  hand_.button = game.dealerIndex + 1;
  hand_.hero = "You";
  for (int seat = 0; seat < Game::SEATS; ++seat) {
    const auto s = static_cast<size_t>(seat);
    std::string n = seat == 0 ? std::string("You") : game.presentation().seatName(seat);
    if (n.empty()) n = "Seat " + std::to_string(seat + 1);
    // A name that is already taken, or that reads as part of a line, is told apart by its seat.
    for (int other = 0; other < seat; ++other) {
      if (names_[static_cast<size_t>(other)] == n) n += " (seat " + std::to_string(seat + 1) + ")";
    }
    names_[s] = n;
    if (game.stack(seat) > 0 && !game.playerGone[s]) hand_.seats.push_back({seat + 1, n, game.stack(seat)});
  }
}

void HandRecorder::chipsPut(const Game& game, int seat, int amount, const std::string& kind) {
  if (!active_) return;
  using K = history::Action::Kind;
  const auto s = static_cast<size_t>(seat);
  const bool post = kind == "POST" || kind == "ANTES";
  if (post) {
    onStreet(history::Street::Preflop);
  } else {
    acting(game, seat);
  }
  history::Action a;
  a.street = street_;
  a.player = name(seat);
  a.amount = amount;
  a.allIn = game.stack(seat) == 0;
  totalIn_[s] += amount;
  if (kind == "ANTES") {
    a.kind = K::Ante;
  } else {
    // Once the betting begins a call costs the whole big blind, even when
    // the big blind could post less or nothing after its ante.
    if (!post && street_ == history::Street::Preflop) level_ = std::max<int64_t>(level_, game.currentBigBlind());
    const int64_t before = streetIn_[s];
    streetIn_[s] += amount;
    if (kind == "POST") {
      // Labelled by the seat, not the order: a small blind all in on its
      // ante posts nothing, and the next post is still the big blind.
      a.kind = seat == game.blindSeats().bigBlind ? K::BigBlind : K::SmallBlind;
      level_ = std::max(level_, streetIn_[s]);
      // A short big blind still sets the price of a call.
      if (a.kind == K::BigBlind) level_ = std::max<int64_t>(level_, game.currentBigBlind());
    } else if (kind == "CALL") {
      a.kind = K::Call;
    } else if (kind == "BET" && level_ == 0) {
      a.kind = K::Bet;
      level_ = streetIn_[s];
    } else {
      a.kind = K::Raise;
      a.to = before + amount;
      a.amount = a.to - level_;
      level_ = std::max(level_, a.to);
    }
  }
  hand_.actions.push_back(a);
}

void HandRecorder::folded(const Game& game, int seat) {
  if (!active_) return;
  if (seat == 0 && !game.waitingForHero()) {
    onStreet(street(game));
    heroFoldPending_ = true;
    return;
  }
  acting(game, seat);
  history::Action a;
  a.street = street_;
  a.player = name(seat);
  a.kind = history::Action::Kind::Fold;
  hand_.actions.push_back(a);
}

void HandRecorder::checked(const Game& game, int seat) {
  if (!active_) return;
  acting(game, seat);
  history::Action a;
  a.street = street_;
  a.player = name(seat);
  a.kind = history::Action::Kind::Check;
  hand_.actions.push_back(a);
}

void HandRecorder::potPaid(const Game& /*game*/, int chips, const std::vector<int>& winners, const std::vector<int>& shares) {
  if (!active_) return;
  Layer layer;
  layer.chips = chips;
  for (size_t i = 0; i < winners.size() && i < shares.size(); ++i) {
    // Shares are added up, so a seat listed twice keeps both amounts; seat numbers off the table
    // are skipped.
    if (winners[i] >= 0 && winners[i] < Game::SEATS) layer.shares[static_cast<size_t>(winners[i])] += shares[i];
  }
  layers_.push_back(layer);
}

void HandRecorder::handFinished(const Game& game) {
  if (!active_) return;
  placeHeroFold(nullptr, -1);
  active_ = false;
  using K = history::Action::Kind;
  for (int c : game.publicCards) {
    if (c != 0) hand_.board.push_back(card(c));
  }
  if (game.stacksBeforeLastHand[0] > 0 && game.holeCards[0][0] != 0) {
    hand_.heroCards = {card(game.holeCards[0][0]), card(game.holeCards[0][1])};
  }
  // The part of the last street's biggest bet that nobody matched goes back
  // to its maker. Only that part: chips of earlier streets or of the ante
  // that nobody could match (an opponent all in for less) stay in a pot of
  // their own, which only their maker can win.
  int top = -1;
  int64_t most = 0, second = 0, totalOthers = 0;
  for (int seat = 0; seat < Game::SEATS; ++seat) {
    const int64_t in = streetIn_[static_cast<size_t>(seat)];
    if (in > most) {
      second = most;
      most = in;
      top = seat;
    } else if (in > second) {
      second = in;
    }
  }
  for (int seat = 0; seat < Game::SEATS; ++seat) {
    if (seat != top) totalOthers = std::max(totalOthers, totalIn_[static_cast<size_t>(seat)]);
  }
  const int64_t uncalled = top >= 0 ? std::min(most - second, totalIn_[static_cast<size_t>(top)] - totalOthers) : 0;
  if (uncalled > 0) {
    history::Action a;
    a.street = street_;
    a.player = name(top);
    a.kind = K::Uncalled;
    a.amount = uncalled;
    hand_.actions.push_back(a);
    // It comes off the last layers, which only its maker contested.
    int64_t left = uncalled;
    for (auto it = layers_.rbegin(); it != layers_.rend() && left > 0; ++it) {
      const int64_t take = std::min(left, it->shares[static_cast<size_t>(top)]);
      it->shares[static_cast<size_t>(top)] -= take;
      it->chips -= take;
      left -= take;
    }
  }
  std::vector<Layer> pots;
  for (const Layer& l : layers_) {
    if (l.chips > 0) pots.push_back(l);
  }
  if (game.showdownSeen) {
    for (int k = 1; k <= Game::SEATS; ++k) {
      const int seat = (game.dealerIndex + k) % Game::SEATS;
      const auto s = static_cast<size_t>(seat);
      if (game.folded[s] || game.stacksBeforeLastHand[s] == 0 || game.playerGone[s]) continue;
      history::Action a;
      a.street = history::Street::Showdown;
      a.player = name(seat);
      a.kind = K::Show;
      a.cards = {card(game.holeCards[s][0]), card(game.holeCards[s][1])};
      a.text = HandRanking::getRankName(HandRanking::findBestHandRank(game.holeCards[s].data(), game.publicCards.data()));
      hand_.actions.push_back(a);
    }
  }
  int64_t total = 0;
  for (size_t i = 0; i < pots.size(); ++i) {
    total += pots[i].chips;
    for (int seat = 0; seat < Game::SEATS; ++seat) {
      const int64_t got = pots[i].shares[static_cast<size_t>(seat)];
      if (got <= 0) continue;
      history::Action a;
      a.street = game.showdownSeen ? history::Street::Showdown : street_;
      a.player = name(seat);
      a.kind = K::Collect;
      a.amount = got;
      a.pot = pots.size() == 1 ? -1 : static_cast<int>(i);
      hand_.actions.push_back(a);
    }
  }
  hand_.totalPot = total;
  if (pots.size() > 1) {
    for (const Layer& l : pots) hand_.pots.push_back(l.chips);
  }
  last_ = hand_;
  const std::string file = path ? path() : std::string();
  if (file.empty()) return;
  std::string error;
  std::string text = history::Write(hand_);
  if (sync ? appendDurably(file, std::move(text), &error) : HandRecorder::Append(file, text, &error, false)) {
    ++written_;
    lastError.clear();
  } else if (error != lastError) {
    lastError = error;
    logging::warning("the hand history was not written: " + error);
  }
}

}  // namespace lumi
