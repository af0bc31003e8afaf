#pragma once
// Read-only data shipped with the game, addressed by name without extension
// ("charts/BTN", "ranges_22m").
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumi {

class Resources {
 public:
  // Extensions tried after the bare name, in order.
  static constexpr const char* EXTENSIONS[] = {".bytes", ".txt", ".png", ".jpg", ".wav", ".ogg", ".ttf", ".mp4"};

  // The folder in use: Set() if called, else $LUMI_RESOURCES, else resources/
  // beside the executable or one level up, else the source tree's resources/.
  static std::filesystem::path Root();
  static void SetRoot(const std::filesystem::path& root);
  // Where names are looked up, in order: Root(), then the pictures and
  // sounds the build made (tools/art writes them into the build tree).
  static std::vector<std::filesystem::path> SearchPath();

  // The file a name resolves to, if any. Names that climb out of the folder
  // ("..", absolute paths) resolve to nothing.
  static std::optional<std::filesystem::path> Find(std::string_view name);
  static bool Exists(std::string_view name) { return Find(name).has_value(); }
  static std::optional<std::vector<uint8_t>> LoadBytes(std::string_view name);
  static std::optional<std::string> LoadText(std::string_view name);
};

}  // namespace lumi
