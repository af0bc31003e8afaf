#pragma once
// A scene's id: the name it is registered and loaded under ("Tables",
// "GameBoard", ...). Each scene declares its id as a constant beside its
// builder, and callers name the constant, so a misspelt scene is a compile
// error rather than a log line. The name is what `--scene` takes and what
// the logs and the page's test hooks show.
#include <ostream>
#include <string>
#include <string_view>

namespace lumi {

class SceneId {
 public:
  // The name must outlive the id: a literal, or a registered scene's name.
  explicit constexpr SceneId(std::string_view name) : name_(name) {}

  constexpr std::string_view name() const { return name_; }
  std::string str() const { return std::string(name_); }

  friend constexpr bool operator==(SceneId a, SceneId b) { return a.name_ == b.name_; }
  // The current scene's name (Scenes::CurrentName) against an id.
  friend constexpr bool operator==(std::string_view name, SceneId id) { return name == id.name_; }
  friend std::ostream& operator<<(std::ostream& out, SceneId id) { return out << id.name_; }

 private:
  std::string_view name_;
};

}  // namespace lumi
