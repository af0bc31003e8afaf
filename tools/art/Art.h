#pragma once
// The generators of the game's pictures and sounds. Each writes its files
// under the output folder and returns how many it wrote, or -1 on failure.
#include <filesystem>
#include <string>

namespace lumi::art {

int makeCards(const std::filesystem::path& out);
int makeChips(const std::filesystem::path& out);
int makeTable(const std::filesystem::path& out);
// Portraits from a list of "category name emoji" lines.
int makePortraits(const std::filesystem::path& out, const std::filesystem::path& list);
int makeSounds(const std::filesystem::path& out);

}  // namespace lumi::art
