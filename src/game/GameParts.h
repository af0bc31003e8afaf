#pragma once
// The one list of what the game is made of: the scenes of every library, the
// steps that run before the first scene, and the scene the game opens with.
// The app registers it once per session before it starts (src/app/main.cpp,
// src/platform/web/WebMain.cpp); tests that play through the screens
// register it in their session too.
namespace lumi {

void RegisterGameParts();

}  // namespace lumi
