#pragma once
// The tournament edition's lobby, "Tables_MTT": the five tournaments (the
// freeroll entered by an ad, four by an entry fee from the bankroll), the
// running one resumed from its control and the others dimmed, the stats bar
// above the lobby's panel, and the result of a finished tournament shown,
// paid into the bankroll and ended from its panel.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/TableSetup.h"
#include "lobby/Menus.h"
#include "lobby/Tables.h"
#include "platform/Components.h"
#include "platform/SceneId.h"
#include "tournament/Tournament.h"
#include "tournament/TournamentPanels.h"

namespace lumi {

class TableHost;

// The stats bar: one persistent canvas over the lobby and the tournament's
// table, hidden over every other screen.
class TournamentHud : public ComponentOf<TournamentHud> {
 public:
  static constexpr const char* ROOT = "TournamentUI";
  static TournamentHud*& singleton();

  TournamentStats stats;

  // Makes the bar on first use.
  static TournamentHud& Ensure();
  static void showStats();
  static void hideStats();
  // Halfway between the top of the lobby's main panel and the top of the
  // screen (canvas units from the top), larger on a phone than on a tablet.
  void placeAbove(float mainTopFromScreenTop);
  // The narrow bar at the top of the table screen, clear of its corners.
  void placeAtTable();

  ~TournamentHud() override;
  void Update(float dt) override;

 private:
  bool shown_ = true;
  std::string lastScene_;
};

class TournamentLobby : public ComponentOf<TournamentLobby> {
 public:
  static constexpr SceneId SCENE = Tables::MTT_SCENE;
  // The tournament the command line asks to enter or resume once, -1 for none.
  static constexpr const char* TOURNAMENT_SETTING = "tournament.number";
  static constexpr SceneId MENU_SCENE = Menu::MTT_SCENE;
  static constexpr SceneId OPTIONS_SCENE = OptionsScreen::MTT_SCENE;
  static TournamentLobby*& singleton();

  // The lobby's side of the tournament's tables: the bankroll that pays the
  // entry, its alerts, ads and the scene change to the table (the game's
  // lobby host unless a test sets another).
  static TableHost*& host();

  std::array<SceneObject*, Tournament::NUM_TOURNAMENTS> tournamentControls{};
  std::array<SceneObject*, Tournament::NUM_TOURNAMENTS> faders{};
  std::array<TextLabel*, Tournament::NUM_TOURNAMENTS> entryLabels{};
  // The panel holding the five controls; the stats bar sits above it.
  SceneObject* mainRT = nullptr;
  TextLabel* bankrollLabel = nullptr;
  TournamentMain results;

  static std::string NameText(int t);
  // What a tournament's paid entry asks before it spends the chips.
  static std::string EntryQuestion(int t);
  static std::string PrizeText(int t);
  // What the control's last line says, given the running tournament.
  static std::string EntryText(int t, int active);

  // The tournament object's start, once per process: no table is open, and
  // the running tournament comes back from its files.
  static void StartTournamentObject();
  // The table's prizes panel tells the running tournament's prizes.
  static void InstallTablePanels();

  ~TournamentLobby() override;
  void Start() override;
  void Update(float dt) override;

  // Bound to the five controls: enters, resumes or refuses tournament t.
  // A tap on a tournament; a paid entry asks first unless the player asked
  // for it already (the command line).
  void SelectTournament(int t, bool entryAsked = false);

  static void Build();
  static void Register();

 private:
  void wireTables();
  bool placed_ = false;
};

}  // namespace lumi
