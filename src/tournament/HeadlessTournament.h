#pragma once
// A whole tournament without a screen: the hero's table is dealt headless
// with the game's bots in every seat, the hero's too (she acts through her
// controls), the other tables are simulated, table changes are taken as
// they are offered, and the field's invariants are checked after every
// action of the hero and every hand. The preferences, the data folder and
// the clock are the caller's: a run in a real data folder can be stopped at
// any moment and resumed from its files.
#include <cstdint>
#include <memory>
#include <string>

namespace lumi {

class HeadlessTable;

class HeadlessTournament {
 public:
  struct Options {
    int tournament = 1;
    int64_t seed = 1;
    // Clock time a hand of the hero's table takes.
    int secondsPerHand = 30;
    // The hero's hands go to this file as hand history; empty for none.
    std::string historyFile;
    // Its hands are numbered from this one on (or on from the file's last).
    int64_t historyFirstNumber = 1;
    // The opponents' level (ai/BotLevels); the hero plays the classic bots' choices.
    int botLevel = 0;
  };

  // Starts the tournament, or resumes the running one when the preferences
  // say one runs (its files are read back).
  explicit HeadlessTournament(const Options& options);
  ~HeadlessTournament();
  HeadlessTournament(const HeadlessTournament&) = delete;
  HeadlessTournament& operator=(const HeadlessTournament&) = delete;

  bool resumed() const { return resumed_; }
  // Plays one hand of the hero's table; false once the tournament is over
  // for the hero or an invariant broke (fault()).
  bool playHand();
  bool over() const { return over_; }
  const std::string& fault() const { return fault_; }
  long hands() const { return hands_; }
  long tableChanges() const { return tableChanges_; }
  long checks() const { return checks_; }
  // The hero's finishing place and prize once over.
  int place() const { return place_; }
  int prize() const { return prize_; }
  int64_t expectedTotal() const { return expectedTotal_; }

 private:
  void seatTable();
  void heroTurn();
  bool check(const char* when);

  Options options_;
  std::unique_ptr<HeadlessTable> table_;
  bool resumed_ = false;
  bool over_ = false;
  bool reseat_ = false;
  // What the tournament tells of a table change (it sets reseat_); let go
  // of when this run ends.
  class Reseat;
  Reseat* reseat() const;
  std::string fault_;
  long hands_ = 0, tableChanges_ = 0, checks_ = 0;
  int place_ = 0, prize_ = 0;
  int64_t expectedTotal_ = 0;
};

}  // namespace lumi
