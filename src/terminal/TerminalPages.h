#pragma once
// Screens the terminal opens over the lobby or the table: the last hands,
// the replay of one of them, the statistics. Each reads the same files and
// figures as the window's screen of the same name, and only draws and reads
// keys itself.
#include <memory>
#include <string>
#include <vector>

#include "engine/BankrollHistory.h"
#include "review/HandList.h"
#include "review/StatisticsScreen.h"
#include "terminal/TextGrid.h"

namespace lumi::terminal {

class Page {
 public:
  virtual ~Page() = default;
  virtual void key(int code) = 0;
  virtual void frame(float /*dt*/) {}
  virtual void render(TextGrid& g) const = 0;
  // Esc was pressed: the page goes.
  bool closed = false;
  // A page to open over this one (a hand's replay from the list).
  std::unique_ptr<Page> opened;
};

// The hero's last hands, newest first: result, cards and pot.
class LastHandsPage : public Page {
 public:
  LastHandsPage();
  void key(int code) override;
  void render(TextGrid& g) const override;
  const review::HandList& list() const { return list_; }
  int selected() const { return selected_; }

 private:
  review::HandList list_;
  int selected_ = 0;
};

// A recorded hand street by street: the board as it was dealt and each
// street's actions, then the result and the cards that were shown.
class ReplayPage : public Page {
 public:
  explicit ReplayPage(history::Hand hand);
  void key(int code) override;
  void render(TextGrid& g) const override;
  // The steps (the streets dealt, then the result) and how many are shown.
  const std::vector<std::string>& steps() const { return steps_; }
  int played() const { return played_; }
  bool next();

 private:
  // The actions up to the step shown, as lines ("Jack raises $20 to $40").
  std::vector<std::string> lines() const;
  history::Hand hand_;
  std::vector<std::string> steps_;
  int played_ = 1;
};

class StatisticsPage : public Page {
 public:
  StatisticsPage();
  void key(int code) override;
  void render(TextGrid& g) const override;

 private:
  review::HandStats stats_;
  std::vector<std::pair<std::string, std::string>> figures_;
  std::vector<BankrollHistory::Point> points_;
};

// A card code as "A♠" with the style of its suit; "" for none.
std::pair<std::string, Style> CardText(const std::string& card);
// The window's words for a tap, as the keys that do it here ("Tap anywhere
// to leave" is "Press N to leave").
std::string TerminalWords(std::string text);
// A box in the middle of the screen: lines of text, and its keys at the foot.
void Panel(TextGrid& g, const std::vector<std::string>& text, const std::string& keysText);
// Lines of at most width columns, broken at spaces and at new lines.
std::vector<std::string> Wrap(const std::string& text, int width);

}  // namespace lumi::terminal
