#pragma once
// Where the table's pictures are: the names the table code asks its
// animators for ("Ah", "Ah2", "back_small", "chip25b", "25c", "chip10k",
// "chip_shadow") and the resources tools/art makes for them.
#include <string>
#include <vector>

#include "animation/CustomAnimator.h"

namespace lumi {

class TablePictures {
 public:
  // The 14 chip denominations, smallest first.
  static const std::vector<int>& Denominations();
  // "chip25b", "chip10k", "chip1M"; at table 0 the cent coins "25c".
  static std::string ChipName(int value, bool centTable);
  // Card faces (table and showdown), backs and shadows by name, for the
  // card animators' spriteBox; chips and coins for the chip animators'. The
  // two stay apart: "5c" is the five of clubs to one and a coin to the other.
  static std::vector<Picture> CardBox();
  static std::vector<Picture> ChipBox();
  static std::string CardResource(const std::string& name) { return "cards/" + name; }
  static std::string ChipResource(const std::string& name) { return "chips/" + name; }
  static std::string Felt(int table) { return "felts/felt" + std::to_string(table); }
  static std::string Portrait(const std::string& name) { return "portraits/" + name; }
  static std::string Button(const std::string& name) { return "buttons/" + name; }
};

}  // namespace lumi
