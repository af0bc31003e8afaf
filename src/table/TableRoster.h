#pragma once
// The characters a table seats until the opponents' roster is wired in: the
// portraits the build draws (tools/art's list), with a name each, mixed by
// table the way the lobby's tables are themed (cats at grandma's table,
// aliens and energy beings at the top).
#include <string>

namespace lumi {

class DefaultCharacters {
 public:
  static int Count();
  // A character for a table, drawn with the table's generator.
  static int RandomIndex(int tableNum);
  static std::string Picture(int index);
  static std::string Name(int index);
  static std::string Category(int index);
};

}  // namespace lumi
