#pragma once
// lumipoker's command line.
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace lumi::app {

struct Options {
  std::string dataDir;
  std::string appId;
  std::string servers;  // the setting "league.servers"
  std::vector<std::string> settings;                       // "key=value"
  std::vector<std::pair<std::string, std::string>> prefs;  // key, value
  int windowWidth = 450, windowHeight = 800;               // points
  std::string screenshot;
  int frames = 0;     // 0: run until closed
  int benchmark = 0;  // frames of the stress scene to time
  std::string scene;  // a scene to open instead of the entry scene
  int table = -1;     // a cash table (0 to 7) to sit down at; -1: the entry scene's choice
  bool terminal = false;        // play in the terminal even where a window could open
  bool whichFrontEnd = false;   // only say which front end would start, and why
  int tournament = -1;  // a tournament (0 to 4) the tournament lobby enters or resumes; -1: none
};

struct ParseResult {
  std::optional<Options> options;  // empty: exit with exitCode after printing message
  int exitCode = 0;
  std::string message;  // usage or an error followed by the usage
};

ParseResult ParseOptions(const std::vector<std::string>& args);
std::string Usage();

}  // namespace lumi::app
