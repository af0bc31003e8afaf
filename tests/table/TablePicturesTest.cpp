/*
 * Checks the table's picture lookups in two steps: first the names and resource paths that
 * TablePictures hands out, which need no files, then that Resources can find a file behind them.
 * The second test also covers the sound clips, and runs only when LUMI_HAVE_ART is defined.
 */
#include <gtest/gtest.h>

#include "platform/Audio.h"
#include "platform/Resources.h"
#include "table/TablePictures.h"

namespace lumi {
namespace {

TEST(TablePicturesTest, ChipNamesFollowTheDenominations) {
  // Both sides of each change of suffix: 5000 is still written out with a b, 10000 becomes 10k,
  // and 1000000 becomes 1M.
  const std::vector<std::pair<int, std::string>> cases = {{1, "chip1b"},       {25, "chip25b"},   {5000, "chip5000b"},
                                                          {10000, "chip10k"},  {50000, "chip50k"}, {100000, "chip100k"},
                                                          {500000, "chip500k"}, {1000000, "chip1M"}, {5000000, "chip5M"}};
  for (const auto& [value, name] : cases) EXPECT_EQ(TablePictures::ChipName(value, false), name);
  EXPECT_EQ(TablePictures::ChipName(25, true), "25c");
  // "5c" is a coin among the chips and the five of clubs among the cards.
  const auto chips = TablePictures::ChipBox();
  const auto cards = TablePictures::CardBox();
  const auto find = [](const std::vector<Picture>& box, const std::string& name) {
    for (const auto& p : box) {
      if (p.name == name) return p.resource;
    }
    // A name that is not in the box gives an empty string, so the comparison with a full path
    // fails.
    return std::string();
  };
  EXPECT_EQ(find(chips, "5c"), "chips/5c");
  EXPECT_EQ(find(cards, "5c"), "cards/5c");
  EXPECT_EQ(find(cards, "Ah2"), "cards/Ah2");
  EXPECT_EQ(find(chips, "chip_shadow"), "chips/chip_shadow");
  EXPECT_EQ(TablePictures::Denominations().size(), 14u);
}

// The pictures and sounds the table asks for are the ones the build makes.
TEST(TablePicturesTest, EveryPictureAndSoundIsMade) {
#ifndef LUMI_HAVE_ART
  // Returns from the test here, so a build without art reports a skip, not a failure for each
  // file.
  GTEST_SKIP() << "built without the pictures and sounds";
#endif
  auto box = TablePictures::CardBox();
  const auto chips = TablePictures::ChipBox();
  box.insert(box.end(), chips.begin(), chips.end());
  // 137 in all. The loop below checks just the entries present, so a picture dropped from either
  // box would show up only in this count.
  EXPECT_EQ(box.size(), 52u * 2 + 4 + 28 + 1);
  for (const Picture& p : box) EXPECT_TRUE(Resources::Exists(p.resource)) << p.resource;
  for (int t = 0; t < 8; ++t) EXPECT_TRUE(Resources::Exists(TablePictures::Felt(t))) << t;
  for (const char* b : {"dealer_button", "button_fold", "button_check_call", "button_raise", "button_new_hand",
                        "button_fast_forward", "button_leave", "button_replay", "black_circle",
                        "turn_ring"}) {
    EXPECT_TRUE(Resources::Exists(TablePictures::Button(b))) << b;
  }
  for (const char* clip : {"chip1", "chip2", "chip3", "chips", "coin1", "coin2", "coin3", "coins", "deal1", "deal2", "deal3",
                           "check1", "check2", "check3", "fold1", "fold2", "fold3", "fold4", "fold5"}) {
    EXPECT_TRUE(Resources::Exists(Audio::ResourceName(clip))) << clip;
  }
  EXPECT_TRUE(Resources::Exists(TablePictures::Portrait("cat_00")));
}

}  // namespace
}  // namespace lumi
