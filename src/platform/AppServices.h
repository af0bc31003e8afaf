#pragma once
// The platform's app services, started once with an environment name. Our
// desktop version keeps an install record (first start, number of starts) in
// the data folder, and reports failure when the name is unusable or the
// record cannot be written. Completion arrives on a later frame.
#include <cstdint>
#include <functional>
#include <string>

namespace lumi {

class AppServices {
 public:
  enum class State { NotInitialized, Initializing, Initialized, Failed };
  using Done = std::function<void(bool ok, const std::string& error)>;

  static void Initialize(const std::string& environment, Done done);

  static State state();
  static std::string environment();
  static std::string error();
  static int64_t launchCount();
  static std::string installId();

  static void Reset();
};

}  // namespace lumi
