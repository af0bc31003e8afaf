// The player's files are hers alone, the ones appended to as much as the
// ones written whole: the chips over time, every chip move, the hands.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/BankrollHistory.h"
#include "engine/HandRecorder.h"
#include "engine/Wallet.h"
#include "platform/DataFolder.h"
#include "support/TestSupport.h"

namespace lumi::test {
namespace {

class PlayerFiles : public WorldTest {};

std::filesystem::perms modeOf(const std::filesystem::path& p) {
  return std::filesystem::status(p).permissions() & std::filesystem::perms::all;
}

TEST_F(PlayerFiles, AppendedFilesAndTheirFoldersAreOwnerOnly) {
  BankrollHistory::Record(1500);
  Wallet::Current().credit(ChipReason::Dice, 600);
  const auto hands = DataFolder::Path() / "hand_history" / "hands-2024-01-01.txt";
  std::string error;
  ASSERT_TRUE(HandRecorder::Append(hands.string(), "a hand\n", &error, false)) << error;

  const std::filesystem::path appended[] = {BankrollHistory::FilePath(), DataFolder::Path() / "chip_moves", hands};
  for (const auto& file : appended) {
    ASSERT_TRUE(std::filesystem::exists(file)) << file;
    EXPECT_EQ(modeOf(file), std::filesystem::perms(0600)) << file;
  }
  EXPECT_EQ(modeOf(hands.parent_path()), std::filesystem::perms::owner_all);
}

}  // namespace
}  // namespace lumi::test
