#pragma once
// The first scene, "Startup": it starts the platform's app services and
// waits for them (a failure does not stop the launch), loads the computer
// opponents' data, and pushes the lobby of the running edition. The data is
// loaded here, once per launch, and never when a table opens.
#include <string>

#include "platform/Components.h"
#include "platform/SceneId.h"

namespace lumi {

class GameStartup : public ComponentOf<GameStartup> {
 public:
  static constexpr SceneId SCENE{"Startup"};
  static constexpr const char* NO_LOBBY = "The tournament edition's lobby is not part of this build yet.";

  // The work before the first scene (a platform start-up step): the hero's
  // statistics and the road from won league points to the league servers.
  static void Start0();

  TextLabel* status = nullptr;

  void Start() override;
  void Update(float dt) override;

  // The lobby this edition opens.
  static SceneId LobbyScene();
  static void Build();
  static void Register();
  // Ran this launch (tests start over).
  static bool& ran();
  // Whether the screen waits for the opponents' data on the frame the app's
  // services are done (the same frame every run, for tests and pictures) or
  // keeps drawing frames until it is there (a player's window).
  static bool& waitForData();

 private:
  bool servicesDone_ = false;
  bool finished_ = false;
};

}  // namespace lumi
