#pragma once
#include <string>
namespace lumi::review {
class StatisticsScreen {
 public:
  static constexpr const char* SCENE = "Statistics";
};
}  // namespace lumi::review
