#pragma once
// The hero's chips over time, for the statistics' plot: the bankroll and
// the chips she has at a cash table, together, each time either changes.
// One line a point ("<seconds since the epoch> <chips>") appended to
// "bankroll_history" in the data folder; a line that does not read so is
// skipped.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lumi {

class BankrollHistory {
 public:
  static constexpr const char* FILE_NAME = "bankroll_history";
  // The file is cut back to its newer half when it grows past this.
  static constexpr size_t MAX_BYTES = 256 * 1024;

  struct Point {
    int64_t time = 0;
    int64_t chips = 0;
  };
  static std::string FilePath();
  // Appends a point, at the session clock's time in Unix seconds, unless
  // the chips are what the last point says.
  static void Record(int64_t chips);
  static std::vector<Point> Read();
  // The points of the file's text, skipping lines that do not read.
  static std::vector<Point> Parse(std::string_view text);
};

}  // namespace lumi
