/*
 * Builds the menu, options and rankings screens and registers them with the scene system. The
 * builders start from the same titled canvas and put the screen's component on the scene root,
 * where it keeps pointers to the parts it changes later. The options screen writes a choice
 * straight to the preferences and then redraws its buttons from them, so the stored value decides
 * what is lit. The rankings screen holds no standings of its own beyond the rows it lists: it
 * watches the version number in LeagueRanking's shared state and rebuilds them when that moves.
 */
#include "lobby/Menus.h"

#include <exception>

#include "ai/BotLevels.h"
#include "engine/AppConfig.h"
#include "league/LeagueSignup.h"
#include "league/Networking.h"
#include "lobby/LobbyWidgets.h"
#include "lobby/SceneSwitcher.h"
#include "platform/Device.h"
#include "platform/Prefs.h"
#include "platform/Scenes.h"
#include "platform/Util.h"
#include "review/LastHandsScreen.h"
#include "review/StatisticsScreen.h"
#include "ui/CustomScroller.h"
#include "ui/RedCloseBox.h"
#include "ui/Widgets.h"
#include "util/Log.h"

namespace lumi {
namespace {

using widgets::GOLD;
using widgets::WHITE;

SceneObject* titled(const std::string& scene, const std::string& title) {
  SceneObject* canvas = lobbyui::Screen(scene);
  widgets::Label(canvas, "Title", {0.5f, 1}, {0, -70}, {520, 80}, title, 52, GOLD, true);
  RedCloseBox* close = RedCloseBox::Make(canvas, {1, 1}, {-60, -70});
  // Esc goes through the close box's own Close, so both ways out do the same work.
  lobbyui::OnBack(canvas, [close] { close->Close(); });
  return canvas;
}

}  // namespace

// ---- Menu ----

void Menu::Update(float /*dt*/) {
  // Checked every frame, so the cover lifts as soon as a username exists. The pointer stays null
  // when the menu was built without the league entries.
  if (dimChangeLeagueName != nullptr) dimChangeLeagueName->SetActive(Networking::username().empty());
}

// Tests the username itself, because the cover is only a picture and this method does not rely on
// it to stop a tap. The form opens on the scene's canvas, or on the menu's own object if none is
// found.
void Menu::ChangeLeagueName() {
  if (Networking::username().empty() || object() == nullptr) return;
  SceneObject* canvas = object()->FindDeep("Canvas");
  LeagueSignup::OpenChangeNameForm(canvas != nullptr ? canvas : object());
}

void Menu::Build() {
  SceneObject* canvas = titled(SCENE.str(), "Menu");
  auto* menu = canvas->parent()->Add<Menu>();
  struct Entry {
    const char* name;
    const char* text;
    std::function<void()> action;
    // The leagues are the classic edition's: the tournament edition's menu,
    // built here too, leaves their entries out.
    bool classicOnly = false;
  };
  const Entry entries[] = {
      {"Options", "OPTIONS", [] { SceneSwitcher::OpenOptions(); }},
      {"Rankings", "RANKINGS", [] { SceneSwitcher::OpenRankings(); }, true},
      {"LastHands", "LAST HANDS", [] { SceneSwitcher::OpenLastHands(); }},
      {"Statistics", "STATISTICS", [] { SceneSwitcher::OpenStatistics(); }},
      {"Cashier", "CASHIER", [] { SceneSwitcher::OpenCashier(); }},
      {"Video", "STRATEGY VIDEO", [] { SceneSwitcher::OpenVideo(); }},
      {"ChangeLeagueName", "CHANGE LEAGUE NAME", [menu] { menu->ChangeLeagueName(); }, true},
  };
  // The position moves down only after an entry is placed, so a skipped one leaves no gap: the
  // classic menu runs from -260 to -1040, the tournament's to -780.
  float y = -260;
  for (const Entry& e : entries) {
    if (e.classicOnly && !AppConfig::usingClassic()) continue;
    SceneObject* b = lobbyui::TapButton(canvas, e.name, "buttons/button_new_hand", {0.5f, 1}, {0, y}, {480, 100}, e.text,
                                        e.action, 32);
    // Compared as a string, since == on two char pointers would compare addresses.
    if (std::string(e.name) == "ChangeLeagueName") {
      SceneObject* dim = widgets::Element(b, "Dim", {0.5f, 0.5f}, {0, 0}, {480, 100});
      auto* cover = dim->Add<Sprite>("buttons/black_circle");
      cover->color = {0, 0, 0, 0.55f};
      menu->dimChangeLeagueName = dim;
    }
    y -= 130;
  }
  // At the foot: the version the platform reports and the remote rules'
  // switches, for a player's report of what she is running.
  constexpr Color FOOT{1, 1, 1, 0.55f};
  widgets::Label(canvas, "Version", {0, 0}, {170, 46}, {300, 40}, "Version " + Device::Version(), 20, FOOT);
  widgets::Label(canvas, "ConfigString", {1, 0}, {-170, 46}, {300, 40}, AppConfig::ReturnConfigString(), 20, FOOT);
}

// ---- Options ----

std::vector<OptionRow> OptionsScreen::Rows(Edition edition) {
  struct Row {
    OptionRow row;
    bool classic, tournament;
  };
  // A row a new option needs goes here, with the editions that show it. The
  // tournament's blind clock is a different choice under the same key.
  const Row all[] = {
      {{"prefs_animation", "Animations", {{0, "Normal"}, {1, "Slower"}, {2, "Off"}}}, true, true},
      {{"prefs_sound", "Sounds", {{0, "On"}, {1, "Off"}}}, true, true},
      {{"prefs_blinds", "Blinds double", {{0, "Never"}, {1, "5 min"}, {2, "10 min"}, {3, "15 min"}}}, true, false},
      {{"prefs_blinds", "Blinds rise every", {{2, "5 min"}, {0, "10 min"}, {1, "15 min"}, {3, "Hand"}}}, false, true},
      {{"prefs_opponents", "Opponents", {{0, "Five"}, {2, "Three"}, {1, "One"}}}, true, false},
      {{"prefs_hand_name", "Name my hand", {{0, "Off"}, {1, "On"}}}, true, true},
      {BotLevelRow(), true, true},
  };
  std::vector<OptionRow> rows;
  for (const Row& r : all) {
    // List order is screen order. The two prefs_blinds rows never appear together, and their
    // numbers differ in meaning: a stored 2 is 10 minutes in the classic edition and 5 minutes in
    // the tournament's.
    if (edition == Edition::Classic ? r.classic : r.tournament) rows.push_back(r.row);
  }
  return rows;
}

// The level's id is what gets stored and its label what is shown, so a level added to BotLevels
// appears here without a change.
OptionRow OptionsScreen::BotLevelRow() {
  OptionRow row{BotLevels::PREF, "Opponents play", {}};
  for (const BotLevel& level : BotLevels::all()) row.choices.emplace_back(level.id, level.label);
  return row;
}

// The value is stored as given, without a check against the row's choices; a row index out of
// range is ignored.
void OptionsScreen::Choose(size_t row, int value) {
  if (row >= rows.size()) return;
  Prefs::Current().SetInt(rows[row].key, value);
  Prefs::Current().Save();
  Refresh();
}

// Matches buttons to choices by position and lights them by value. A preference never set reads as
// 0, which need not be the first button: the tournament's blinds row then lights its second, "10
// min".
void OptionsScreen::Refresh() {
  const Prefs& prefs = Prefs::Current();
  for (size_t r = 0; r < rows.size() && r < buttons.size(); ++r) {
    const int value = prefs.GetInt(rows[r].key, 0);
    // A stored value the row does not offer shows as its first choice, which is what the table reads it as.
    bool known = false;
    for (const auto& choice : rows[r].choices) known = known || choice.first == value;
    for (size_t c = 0; c < rows[r].choices.size() && c < buttons[r].size(); ++c) {
      const bool chosen = known ? rows[r].choices[c].first == value : c == 0;
      if (auto* sprite = buttons[r][c]->Get<Sprite>())
        sprite->pictureName = chosen ? "buttons/button_check_call" : "buttons/button_plain";
    }
  }
}

void OptionsScreen::Build(SceneId scene, const std::vector<OptionRow>& rows) {
  SceneObject* canvas = titled(scene.str(), "Options");
  auto* options = canvas->parent()->Add<OptionsScreen>();
  options->rows = rows;
  float y = -190;
  for (size_t r = 0; r < rows.size(); ++r) {
    const OptionRow& row = rows[r];
    widgets::Label(canvas, "Row" + std::to_string(r), {0.5f, 1}, {0, y}, {640, 50}, row.title, 30, WHITE, true);
    std::vector<SceneObject*> choiceButtons;
    const float n = static_cast<float>(row.choices.size());
    // Choices share 640 units with 12 between them, up to 200 wide: two or three take the full
    // 200, four take 148 and stand at -240, -80, 80 and 240.
    const float width = std::min(200.0f, 640.0f / n - 12);
    for (size_t c = 0; c < row.choices.size(); ++c) {
      const float x = (static_cast<float>(c) - (n - 1) / 2) * (width + 12);
      const int value = row.choices[c].first;
      // The tap passes the stored value, not the button's position, as the choices are not all in
      // numeric order.
      choiceButtons.push_back(lobbyui::TapButton(canvas, row.key + "_" + std::to_string(value), "buttons/button_plain",
                                                 {0.5f, 1}, {x, y - 64}, {width, 74}, row.choices[c].second,
                                                 [options, r, value] { options->Choose(r, value); }, 26));
    }
    // One entry a row, in row order: Refresh pairs rows and buttons by index.
    options->buttons.push_back(choiceButtons);
    y -= 168;
  }
  widgets::Label(canvas, "Note", {0.5f, 0}, {0, 70}, {640, 50}, NOTE, 24, {1, 1, 1, 0.7f});
}

// ---- Rankings ----

void RankingsScreen::Start() {
  // Without a username nothing is requested, here or in Update.
  if (Networking::username().empty()) {
    if (text != nullptr) text->text = NO_USERNAME;
    if (list != nullptr) list->object()->SetActive(false);
    return;
  }
  refresh();
  // What is held may be old: ask at once (the reply also reaches the lobby's bar).
  if (!LeagueRanking::state().usingFrozenData) LeagueRanking::UpdateStats();
}

void RankingsScreen::Update(float /*dt*/) {
  if (Networking::username().empty()) return;
  // shownVersion_ starts at -1.
  if (LeagueRanking::state().statsVersion != shownVersion_) refresh();
  if (!LeagueRanking::state().leagueStats && text != nullptr)
    text->text = LeagueRanking::state().offline ? LeagueRanking::OFFLINE_TEXT : LOADING;
  // The next request waits for the full interval since the last update, and is held back while the
  // data is frozen or a new league is being made.
  const bool due = Util::NowInSeconds() - LeagueRanking::state().lastStatsUpdateTime > LeagueRanking::STATS_INTERVAL_SECONDS;
  if (due && !LeagueRanking::state().usingFrozenData && !LeagueRanking::state().creatingNewLeague) LeagueRanking::UpdateStats();
}

void RankingsScreen::refresh() {
  // Noted before the rows are worked out, so standings that fail to process are logged once and
  // not again every frame. The earlier rows then stay in the list until a new version comes.
  shownVersion_ = LeagueRanking::state().statsVersion;
  const bool held = LeagueRanking::state().leagueStats.has_value();
  if (text != nullptr) text->object()->SetActive(!held);
  if (list != nullptr) list->object()->SetActive(held);
  if (!held) return;
  try {
    rows = LeagueRanking::SummaryRows(*LeagueRanking::state().leagueStats);
  } catch (const std::exception& e) {
    Util::Log(std::string("ERROR PROCESSING LEAGUE STATS: #") + Networking::username() + "#\n" + e.what());
    return;
  }
  if (league != nullptr) league->text = LeagueRanking::SummaryTitle();
  if (list != nullptr && list->contentGenerator != nullptr) list->contentGenerator->UpdateScrollerContent();
}

void RankingsScreen::Build() {
  SceneObject* canvas = titled(SCENE.str(), "Rankings");
  auto* screen = canvas->parent()->Add<RankingsScreen>();
  screen->league = widgets::Label(canvas, "League", {0.5f, 1}, {0, -150}, {600, 60}, "", 34, GOLD, true);
  screen->text = widgets::Label(canvas, "Standings", {0.5f, 0.5f}, {0, 100}, {600, 400}, "", 30, WHITE);
  // The list is given the address of rows, so refresh assigns into that same vector and then tells
  // the scroller to update.
  screen->list = LeagueRanking::BuildStandingsList(canvas, {0.5f, 1}, {0, -690}, {640, 1000}, &screen->rows);
}

void Menus::Register() {
  Scenes::Register(Menu::SCENE, &Menu::Build);
  // The rows are put together when the scene is built, not at registration.
  Scenes::Register(OptionsScreen::SCENE, [] { OptionsScreen::Build(OptionsScreen::SCENE, OptionsScreen::Rows(OptionsScreen::Edition::Classic)); });
  Scenes::Register(RankingsScreen::SCENE, &RankingsScreen::Build);
  // The menu's review screens, with the menu (and the table's H with them).
  review::LastHandsScreen::Register();
  review::StatisticsScreen::Register();
}

}  // namespace lumi
