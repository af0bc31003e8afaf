#pragma once
// The screens reached from the lobby through the scene stack: "Menu",
// "Options" and "Rankings". Each closes with its red close box.
#include <string>
#include <vector>

#include "league/LeagueRanking.h"
#include "platform/Components.h"
#include "platform/SceneId.h"

namespace lumi {

class Menu : public ComponentOf<Menu> {
 public:
  static constexpr SceneId SCENE{"Menu"};
  // The tournament edition's menu (registered by its lobby).
  static constexpr SceneId MTT_SCENE{"Menu_MTT"};
  // Covers the league-name control while the hero has no league username.
  SceneObject* dimChangeLeagueName = nullptr;

  void Update(float dt) override;
  void ChangeLeagueName();
  static void Build();
};

// One row of the options screen: a preference and the values it offers.
struct OptionRow {
  std::string key;
  std::string title;
  std::vector<std::pair<int, std::string>> choices;
};

class OptionsScreen : public ComponentOf<OptionsScreen> {
 public:
  static constexpr SceneId SCENE{"Options"};
  static constexpr SceneId MTT_SCENE{"Options_MTT"};
  static constexpr const char* NOTE = "A table takes these when it opens.";
  enum class Edition { Classic, Tournament };
  // The edition's rows in screen order, from the one list of every row and
  // the editions that show it (Menus.cpp).
  static std::vector<OptionRow> Rows(Edition edition);
  // The opponents' level row, one choice a level of ai/BotLevels.
  static OptionRow BotLevelRow();

  std::vector<OptionRow> rows;
  // Per row, its choice buttons in the order of the row's choices.
  std::vector<std::vector<SceneObject*>> buttons;

  void Start() override { Refresh(); }
  // Stores a value and shows it chosen.
  void Choose(size_t row, int value);
  void Refresh();
  // The screen of an edition's rows.
  static void Build(SceneId scene, const std::vector<OptionRow>& rows);
};

class RankingsScreen : public ComponentOf<RankingsScreen> {
 public:
  static constexpr SceneId SCENE{"Rankings"};
  static constexpr const char* NO_USERNAME =
      "Your league standings appear here once you have a league username.\n\nJoin a League from the lobby to get one.";
  static constexpr const char* LOADING = "Loading your league's standings...";
  // The league's title and the standings held, refreshed as they come.
  TextLabel* text = nullptr;
  TextLabel* league = nullptr;
  CustomScroller* list = nullptr;
  std::vector<LeagueRanking::SummaryRow> rows;
  void Start() override;
  void Update(float dt) override;
  static void Build();

 private:
  void refresh();
  int shownVersion_ = -1;
};

class Menus {
 public:
  static void Register();
};

}  // namespace lumi
