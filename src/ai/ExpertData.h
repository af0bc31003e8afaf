#pragma once
// The expert opponents' one table, resource "expert_equity": for each of the
// 169 starting-hand classes, where it stands in the order of all hands (the
// share of the 1,326 hands at least as strong) and its chance against a
// player holding the top share f of hands, for f = 1/50 .. 50/50 (ties count
// half). Made by datagen from fixed seeds. Loading never throws: a missing or
// damaged file leaves the expert level unavailable with a reason the options
// screen can show, and the game plays the classic level.
#include <array>
#include <cstdint>
#include <string>

namespace lumi {

class ExpertData {
 public:
  static constexpr int CLASSES = 169;
  static constexpr int STEPS = 50;
  static constexpr const char* RESOURCE = "expert_equity";
  static constexpr uint32_t MAGIC = 0x4C584551;  // "LXEQ"
  static constexpr uint32_t VERSION = 1;

  struct Table {
    // Share of hands at least as strong as the class's middle, 0..1.
    std::array<float, CLASSES> topShare{};
    // equity[c][i]: chance of class c against the top (i + 1) / STEPS.
    std::array<std::array<float, STEPS>, CLASSES> equity{};
  };

  // Class of two cards (rank index 0 deuce .. 12 ace): pairs on the diagonal
  // hi * 13 + hi, suited hi * 13 + lo, offsuit lo * 13 + hi.
  static int classOf(int card1, int card2);
  static int rankIndex(int card) { return (card >> 4) - 3; }
  static int combosOf(int hand) { return hand / 13 == hand % 13 ? 6 : hand / 13 > hand % 13 ? 4 : 12; }

  // The file's bytes for a table, and back; decode gives an empty string on
  // success, else what is wrong.
  static std::string encode(const Table& table);
  static std::string decode(const std::string& bytes, Table& table);

  // Loads once (again after reset()); true when the level can be played.
  static bool ensureLoaded();
  static bool available();
  // Empty when available, else a sentence for the options screen.
  static const std::string& status();
  static const Table& table() { return table_; }
  // Chance of a class against the top share f (interpolated, clamped).
  static double equityAgainstTop(int hand, double f);
  static double topShare(int hand) { return table_.topShare[static_cast<size_t>(hand)]; }
  // exp(topShare / width) for the two widths the expert's reads blur a
  // share with, kept beside the table: a weighed hand then needs no exp().
  static constexpr double SHARE_WIDTH = 0.03, CAP_WIDTH = 0.02;
  static double shareGrowth(int hand) { return shareGrowth_[static_cast<size_t>(hand)]; }
  static double capGrowth(int hand) { return capGrowth_[static_cast<size_t>(hand)]; }

  // Tests: forget what was loaded, or install a table directly.
  static void reset();
  static void install(const Table& table);

 private:
  static void derive();

  static Table table_;
  static std::array<double, CLASSES> shareGrowth_, capGrowth_;
  static bool tried_;
  static bool available_;
  static std::string status_;
};

}  // namespace lumi
