#pragma once
// Hears a table's hands as they are played: the start, every chip put in,
// every fold and check, every pot paid, the end. The hand history listens
// here; a table runs the same with no one listening.
#include <string>
#include <vector>

namespace lumi {

class Game;

class HandObserver {
 public:
  virtual ~HandObserver() = default;
  // The button has moved and the stacks are the hand's starting stacks.
  virtual void handStarting(const Game& /*game*/) {}
  // After the chips are in; kind is "POST", "ANTES", "CALL", "BET" or "RAISE".
  virtual void chipsPut(const Game& /*game*/, int /*seat*/, int /*amount*/, const std::string& /*kind*/) {}
  virtual void folded(const Game& /*game*/, int /*seat*/) {}
  virtual void checked(const Game& /*game*/, int /*seat*/) {}
  // One layer of the pot paid: its chips, the seats that won it and what each got.
  virtual void potPaid(const Game& /*game*/, int /*chips*/, const std::vector<int>& /*winners*/,
                       const std::vector<int>& /*shares*/) {}
  // Every pot is paid.
  virtual void handFinished(const Game& /*game*/) {}
};

}  // namespace lumi
