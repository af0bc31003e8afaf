#pragma once
// Writes every hand a table plays to a hand-history file: one file a day in
// a folder (the game's own history), or one named file (the tools). Each hand
// goes to the file in one write, synced, so a kill leaves either the whole
// hand or a cut one that a reader sees is cut.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/HandHistory.h"
#include "engine/HandObserver.h"

namespace lumi {

class HandRecorder : public HandObserver {
 public:
  // Into folder/hands-YYYY-MM-DD.txt (UTC), numbered on from the
  // preference "hand_history_number".
  static HandRecorder IntoFolder(const std::string& folder);
  // Into one file, numbered on from its last hand.
  static HandRecorder IntoFile(const std::string& path);

  void handStarting(const Game& game) override;
  void chipsPut(const Game& game, int seat, int amount, const std::string& kind) override;
  void folded(const Game& game, int seat) override;
  void checked(const Game& game, int seat) override;
  void potPaid(const Game& game, int chips, const std::vector<int>& winners, const std::vector<int>& shares) override;
  void handFinished(const Game& game) override;

  // The last hand written (for tests and the last-hands list).
  const history::Hand& lastHand() const { return last_; }
  long handsWritten() const { return written_; }
  // Where a hand goes; set by the constructors.
  std::function<std::string()> path;
  std::function<int64_t()> nextNumber;
  // Seconds since the epoch (UTC) for the hand's time and its day's file.
  std::function<int64_t()> nowSeconds;
  // Added to the table's name (the tools tell their tables apart with it).
  std::string tableSuffix;
  // Tells why a hand could not be written, once per failure run.
  std::string lastError;

  // Each hand synced to the disk through the durable writer, after the
  // saves that came before it (the game's own history).
  bool sync = true;
  // Appends text in one write (synced when sync); false with the reason on failure.
  static bool Append(const std::string& path, const std::string& text, std::string* error, bool sync = true);
  static std::string DailyFileName(int64_t epochSeconds);
  // The number of the last hand in a history file; 0 for none.
  static int64_t LastHandNumber(const std::string& file);
  // A first hand number for a run of the tools: the wall clock in
  // microseconds, which no run deals hands faster than, so the numbers of
  // one run never come again in a later one.
  static int64_t ClockHandNumber();

 private:
  HandRecorder() = default;
  history::Street street(const Game& game) const;
  void onStreet(history::Street s);
  void acting(const Game& game, int seat);
  void placeHeroFold(const Game* game, int nextSeat);
  std::string name(int seat) const;

  bool active_ = false;
  history::Hand hand_;
  history::Hand last_;
  std::array<std::string, 6> names_;
  std::array<int64_t, 6> streetIn_{}, totalIn_{};
  int64_t level_ = 0;
  history::Street street_ = history::Street::Preflop;
  int lastActor_ = -1;
  bool heroFoldPending_ = false;  // she folded before her turn came
  struct Layer {
    int64_t chips = 0;
    std::array<int64_t, 6> shares{};
  };
  std::vector<Layer> layers_;
  long written_ = 0;
  int64_t counter_ = 0;
};

}  // namespace lumi
