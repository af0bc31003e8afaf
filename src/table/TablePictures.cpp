/*
 * Builds the lists that tie each picture name to its resource path. The card box comes from
 * crossing the rank and suit strings, the chip box from running the denominations through
 * ChipName.
 */
#include "table/TablePictures.h"

namespace lumi {
namespace {

const char* const RANKS = "23456789TJQKA";
const char* const SUITS = "chds";

}  // namespace

const std::vector<int>& TablePictures::Denominations() {
  static const std::vector<int> values = {1, 5, 10, 25, 100, 500, 1000, 5000, 10000, 50000, 100000, 500000, 1000000, 5000000};
  return values;
}

std::string TablePictures::ChipName(int value, bool centTable) {
  if (centTable) return std::to_string(value) + "c";
  if (value <= 5000) return "chip" + std::to_string(value) + "b";
  // Above 5000, a value without a case of its own falls to the default and is named chip5M.
  switch (value) {
    case 10000: return "chip10k";
    case 50000: return "chip50k";
    case 100000: return "chip100k";
    case 500000: return "chip500k";
    case 1000000: return "chip1M";
    default: return "chip5M";
  }
}

std::vector<Picture> TablePictures::CardBox() {
  std::vector<Picture> pictures;
  // Each of the 52 cards goes in twice, as "Ah" and "Ah2"; with the four backs and shadows that
  // makes 108 pictures.
  for (const char* s = SUITS; *s != '\0'; ++s) {
    for (const char* r = RANKS; *r != '\0'; ++r) {
      const std::string name{*r, *s};
      pictures.push_back({name, CardResource(name)});
      pictures.push_back({name + "2", CardResource(name + "2")});
    }
  }
  for (const char* n : {"back", "back_small", "card_shadow", "card_shadow_small"}) pictures.push_back({n, CardResource(n)});
  return pictures;
}

std::vector<Picture> TablePictures::ChipBox() {
  std::vector<Picture> pictures;
  for (int v : Denominations()) {
    // Both spellings go in for each value, such as "chip25b" and "25c", so one box serves cent
    // tables and the others.
    for (bool cents : {false, true}) {
      const std::string name = ChipName(v, cents);
      pictures.push_back({name, ChipResource(name)});
    }
  }
  pictures.push_back({"chip_shadow", ChipResource("chip_shadow")});
  return pictures;
}

}  // namespace lumi
