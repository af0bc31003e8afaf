#pragma once
// What the game asks of the device: identifiers, version, screen shape.
#include <string>

namespace lumi {

struct SafeArea {
  float x = 0, y = 0, width = 0, height = 0;
};

class Device {
 public:
  static constexpr const char* DEFAULT_APPLICATION_IDENTIFIER = "zuba.android.TexasHoldem";

  // The platform's unique identifier: 32 random hex digits made once and kept
  // in the data folder ("device-id"), so it outlives a reset of the preferences.
  static std::string UniqueIdentifier();

  static std::string ApplicationIdentifier();
  static void SetApplicationIdentifier(const std::string& id);
  static std::string Version();

  // Screen in pixels, density in pixels per point (1 on a plain desktop screen).
  static int ScreenWidth();
  static int ScreenHeight();
  static float Density();
  static SafeArea safeArea();
  static void SetScreen(int width, int height, float density);
  static void SetSafeArea(const SafeArea& area);
};

}  // namespace lumi
