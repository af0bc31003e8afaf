#include "tournament/TournamentLobby.h"

#include <algorithm>
#include <memory>

#include "animation/CustomAnimator.h"
#include "engine/AppConfig.h"
#include "engine/Game.h"
#include "engine/TableHooks.h"
#include "league/Networking.h"
#include "lobby/Bankroll.h"
#include "lobby/LobbyLayout.h"
#include "lobby/LobbyWidgets.h"
#include "lobby/Menus.h"
#include "lobby/SceneSwitcher.h"
#include "lobby/Tables.h"
#include "platform/AppFocus.h"
#include "platform/Keys.h"
#include "platform/Prefs.h"
#include "platform/Scenes.h"
#include "platform/Session.h"
#include "platform/Settings.h"
#include "platform/Util.h"
#include "table/GameBoardScene.h"
#include "table/TableControls.h"
#include "ui/Iris.h"
#include "ui/SceneStack.h"
#include "ui/Widgets.h"
#include "util/Log.h"

namespace lumi {

namespace {
struct TournamentHudState {
  TournamentHud* singleton = nullptr;
};

TournamentHudState& tournamentHudState() { return Session::Current().state<TournamentHudState>(); }
}  // namespace

TournamentHud*& TournamentHud::singleton() { return tournamentHudState().singleton; }

namespace {
struct TournamentLobbyState {
  TournamentLobby* singleton = nullptr;
  TableHost* host = &TablesHost::Instance();
  bool objectStarted = false;
  bool commandLineTournamentDone = false;
};

TournamentLobbyState& tournamentLobbyState() { return Session::Current().state<TournamentLobbyState>(); }
}  // namespace

TournamentLobby*& TournamentLobby::singleton() { return tournamentLobbyState().singleton; }
TableHost*& TournamentLobby::host() { return tournamentLobbyState().host; }

namespace {

class ReopenTheTable final : public NewTableListener {
 public:
  void newTable() override {
    if (SceneStack::topSceneName() == GameBoardScene::SCENE) SceneStack::PopTopScene();
    if (TableHost* host = TournamentLobby::host()) Tournament::openTable(*host);
  }
};

constexpr Color CARD{0.08f, 0.12f, 0.22f, 1};
constexpr Color CARD_EDGE{1, 0.86f, 0.42f, 0.9f};
constexpr Color MAIN_FILL{0.05f, 0.07f, 0.1f, 0.92f};
constexpr Color FADER{0, 0, 0, 0.62f};
// The stats bar's gap above the main panel, the panel and its controls.
constexpr float GAP_ABOVE_MAIN = 150;
constexpr Vec2 MAIN_SIZE{680, 1010};
constexpr float CONTROL_HEIGHT = 156;
constexpr float CONTROL_STEP = 170;

// One line in its box, the font smaller when the text would wrap.
void fitOneLine(TextLabel* label, const std::string& text, float largest) {
  if (label == nullptr || label->text == text) return;
  label->text = text;
  label->fontSize = largest;
  while (label->fontSize > 10 && label->ComputeLayout().lines.size() > 1) label->fontSize -= 1;
}

bool resultPending() {
  const Prefs& prefs = Prefs::Current();
  return TournamentMain::tournamentOver() || prefs.GetInt("tournamentOver", 0) == 1 ||
         prefs.GetInt(Tournament::RESULT_SHOWN, 0) == 1;
}

}  // namespace

// ---- The stats bar ----

TournamentHud& TournamentHud::Ensure() {
  if (singleton() != nullptr) return *singleton();
  SceneObject* root = Scenes::FindRoot(ROOT);
  if (root == nullptr) {
    root = Scenes::CreateRoot(ROOT);
    root->Add<Canvas>()->sortingOrder = 500;
    Scenes::DontDestroyOnLoad(root);
  }
  auto* hud = root->Add<TournamentHud>();
  singleton() = hud;
  hud->stats.build(root, true);
  hud->placeAtTable();
  // The tournament edition's parameters (bot switches, experiment, download
  // messages) are asked for as its stats bar starts, once a run.
  Networking::SendTournamentParams();
  return *hud;
}

TournamentHud::~TournamentHud() {
  if (singleton() == this) singleton() = nullptr;
}

void TournamentHud::showStats() { Ensure().shown_ = true; }
void TournamentHud::hideStats() {
  if (singleton() != nullptr) singleton()->shown_ = false;
}

void TournamentHud::placeAbove(float mainTopFromScreenTop) {
  if (stats.bar == nullptr) return;
  const bool tablet = Util::UsingWideDeviceLikeTablet();
  const float scale = tablet ? 0.9f : 1.2f;
  // Its texts may make it taller or narrower, never past the gap or the screen's sides.
  const Canvas* canvas = stats.bar->parent() != nullptr ? stats.bar->parent()->Get<Canvas>() : nullptr;
  const float canvasWidth = canvas != nullptr ? canvas->Size().x : 720.0f;
  stats.setRoom((canvasWidth - 32) / scale, (mainTopFromScreenTop - 16) / scale, scale);
  stats.arrange();
  stats.bar->Get<RectTransform>()->SetAnchoredPosition({0, -mainTopFromScreenTop / 2 + (tablet ? 8.0f : 0.0f)});
  stats.bar->localScale = {scale, scale, 1};
}

void TournamentHud::placeAtTable() {
  if (stats.bar == nullptr) return;
  // Between the leave control on the left (96 units in) and the last hands'
  // on the right (142 units in), at full size: on a narrower screen the bar
  // is narrower and its lines wrap rather than shrink. Down to the top
  // seat's plate, which a screen taller than 9:16 moves down by half the
  // height it has beyond that shape.
  constexpr float LEFT = 96, RIGHT = 142, ROOM = 100;
  const Canvas* canvas = stats.bar->parent() != nullptr ? stats.bar->parent()->Get<Canvas>() : nullptr;
  const Vec2 shown = canvas != nullptr ? canvas->Size() : Vec2{720, 1280};
  const float beyond = std::max(0.0f, shown.y - shown.x * 16 / 9);
  stats.setRoom(shown.x - LEFT - RIGHT, ROOM + beyond / 2, 1);
  stats.arrange();
  stats.bar->Get<RectTransform>()->SetAnchoredPosition({(LEFT - RIGHT) / 2, -2 - stats.size().y / 2});
  stats.bar->localScale = {1, 1, 1};
}

void TournamentHud::Update(float /*dt*/) {
  // Over the lobby and the tournament's table only (not the cashier, menus).
  const std::string& scene = Scenes::CurrentName();
  const bool atTable = scene == GameBoardScene::SCENE;
  const bool visible = shown_ && (atTable || scene == TournamentLobby::SCENE);
  if (scene != lastScene_) {
    lastScene_ = scene;
    stats.refreshRankNextFrame();
  }
  if (stats.bar != nullptr && stats.bar->activeSelf() != visible) stats.bar->SetActive(visible);
  if (atTable) placeAtTable();
  if (visible) stats.refresh(Game::shared().handOver);
}

// ---- The lobby ----

std::string TournamentLobby::NameText(int t) {
  const TournamentKind& k = Tournament::KINDS[static_cast<size_t>(t)];
  return std::to_string(k.players) + (k.enteredByAd ? "-Player Freeroll" : "-Player Tournament");
}

std::string TournamentLobby::PrizeText(int t) {
  return "Top prize: " + std::to_string(Tournament::prizeForPlace(t, 1)) + " chips";
}

std::string TournamentLobby::EntryText(int t, int active) {
  if (t == active) return "You are playing: tap to resume";
  const TournamentKind& k = Tournament::KINDS[static_cast<size_t>(t)];
  if (k.enteredByAd) return "Entry: watch an ad";
  return "Entry: " + std::to_string(k.entry) + " chips";
}

void TournamentLobby::StartTournamentObject() {
  bool& started = tournamentLobbyState().objectStarted;
  if (started) return;
  started = true;
  if (Tournament::tournamentIsActive()) {
    Tournament::loadTournament();
    Tournament::finishIfDecided();
  }
  Tournament::tableClosed();
}

TournamentLobby::~TournamentLobby() {
  if (singleton() == this) singleton() = nullptr;
}

namespace {

// The first table of a tournament announces its prizes once.
class PrizePanel final : public TablePanelTexts {
 public:
  std::string panelText(TablePanel panel) override {
    if (panel != TablePanel::TournamentPrizes || !Tournament::tournamentIsActive()) return {};
    Prefs::Current().SetInt("prizes_shown", 1);
    Prefs::Current().Save();
    return Tournament::prizesText();
  }
};

}  // namespace

void TournamentLobby::InstallTablePanels() {
  Session::Current().provide<TablePanelTexts>(std::make_unique<PrizePanel>());
}

void TournamentLobby::wireTables() {
  InstallTablePanels();
  // The classic lobby's bots and roster.
  TableSetup base = Tables::Setup();
  base.tournament = nullptr;
  base.host = host();
  base.onClose = nullptr;
  Tournament::tableBase() = std::move(base);
  // A table change replaces the table screen by the new table's.
  Session::Current().provide<NewTableListener>(std::make_unique<ReopenTheTable>());
}

void TournamentLobby::Start() {
  singleton() = this;
  Tables::StartLobby();
  Tables::DownloadMessages();
  StartTournamentObject();
  wireTables();
  TournamentHud::showStats();
  results.showResult();
  // The command line's tournament, once per run, as if its control were
  // tapped and its entry confirmed.
  if (!tournamentLobbyState().commandLineTournamentDone) {
    tournamentLobbyState().commandLineTournamentDone = true;
    const int64_t wanted = Settings::GetInt(TOURNAMENT_SETTING, -1);
    if (wanted >= 0 && wanted < Tournament::NUM_TOURNAMENTS) SelectTournament(static_cast<int>(wanted), true);
  }
}

void TournamentLobby::Update(float /*dt*/) {
  const int active = Tournament::activeTournamentNum();
  for (int t = 0; t < Tournament::NUM_TOURNAMENTS; ++t) {
    const auto i = static_cast<size_t>(t);
    // Only the running tournament can be entered while one runs.
    if (faders[i] != nullptr) faders[i]->SetActive(active != -1 && t != active);
    fitOneLine(entryLabels[i], EntryText(t, active), 26);
  }
  if (!placed_ && mainRT != nullptr) {
    // After the first frame, once the panel has its place.
    placed_ = true;
    const auto* rect = mainRT->Get<RectTransform>();
    const float top = -(rect->AnchoredPosition().y + rect->sizeDelta.y * (1 - rect->pivot.y) * mainRT->localScale.y);
    TournamentHud::Ensure().placeAbove(top);
  }
}

void TournamentLobby::SelectTournament(int t, bool entryAsked) {
  if (t < 0 || t >= Tournament::NUM_TOURNAMENTS || results.resultShowing()) return;
  if (host() == nullptr) {
    logging::error("the tournament lobby has no host to open a table through");
    return;
  }
  if (t == Tournament::activeTournamentNum() && resultPending()) {
    // Decided: its result, not its table.
    results.showResult();
    return;
  }
  const int64_t fee = Tournament::KINDS[static_cast<size_t>(t)].entry;
  // An entry that costs chips is asked for first: one tap never spends them.
  if (!entryAsked && Tournament::activeTournamentNum() == -1 && fee > 0 && host()->wallet().bankroll() >= fee) {
    Iris::ShowConfirmationAlert(EntryQuestion(t), "ENTER", [this, t] {
      if (host() == nullptr || Tournament::activeTournamentNum() != -1) return;
      wireTables();
      Tournament::selectTournament(t, *host());
    });
    return;
  }
  wireTables();
  Tournament::selectTournament(t, *host());
}

std::string TournamentLobby::EntryQuestion(int t) {
  return "Enter the " + NameText(t) + "?\n\nIts entry of " + std::to_string(Tournament::KINDS[static_cast<size_t>(t)].entry) +
         " chips comes from your bankroll.";
}

void TournamentLobby::Build() {
  using namespace widgets;
  SceneObject* canvas = lobbyui::Screen(SCENE.str());
  SceneObject* root = canvas->parent();
  auto* lobby = root->Add<TournamentLobby>();

  // A tablet shows the lobby at three quarters of a phone's size, as the
  // classic one; a phone narrower than the panel takes it a little smaller.
  const Vec2 shown = LobbyLayout::ShownCanvasSize();
  const float partScale = Util::UsingWideDeviceLikeTablet() ? LobbyLayout::TABLET_SCALE : 1.0f;
  const float mainScale = partScale * std::min(1.0f, (shown.x / partScale - 2 * 8) / MAIN_SIZE.x);
  lobby->mainRT = Box(canvas, "Main", {0.5f, 1}, {0, -GAP_ABOVE_MAIN * partScale - MAIN_SIZE.y / 2 * mainScale}, MAIN_SIZE,
                      MAIN_FILL, CARD_EDGE, 3);
  lobby->mainRT->localScale = {mainScale, mainScale, 1};
  Label(lobby->mainRT, "Title", {0.5f, 1}, {0, -46}, {620, 60}, "Tournaments", 46, GOLD, true);
  lobby->bankrollLabel = Label(lobby->mainRT, "Bankroll", {0.5f, 1}, {0, -98}, {620, 40}, "", 30, WHITE, true);
  auto* bankroll = lobby->bankrollLabel->object()->Add<Bankroll>();
  bankroll->label = lobby->bankrollLabel;
  bankroll->animator = root->AddChild("BankrollAnimator")->Add<CustomAnimator>();
  for (int t = 0; t < Tournament::NUM_TOURNAMENTS; ++t) {
    const auto i = static_cast<size_t>(t);
    const float y = -140 - CONTROL_HEIGHT / 2 - CONTROL_STEP * static_cast<float>(t);
    SceneObject* card = Box(lobby->mainRT, "Tournament" + std::to_string(t), {0.5f, 1}, {0, y}, {640, CONTROL_HEIGHT},
                            CARD, CARD_EDGE, 3);
    TextLabel* name = Label(card, "Name", {0.5f, 0.5f}, {0, 44}, {600, 46}, "", 34, WHITE, true);
    fitOneLine(name, NameText(t), 34);
    TextLabel* prize = Label(card, "Prize", {0.5f, 0.5f}, {0, 0}, {600, 38}, "", 28, GOLD);
    fitOneLine(prize, PrizeText(t), 28);
    lobby->entryLabels[i] = Label(card, "Entry", {0.5f, 0.5f}, {0, -44}, {600, 36}, "", 26, {1, 1, 1, 0.85f});
    // The fader dims the control but lets its taps through: a dimmed
    // tournament still says why it cannot be entered.
    SceneObject* fader = Element(card, "Fader", {0.5f, 0.5f}, {0, 0}, {640, CONTROL_HEIGHT});
    auto* shade = fader->Add<Sprite>("");
    shade->drawBlank = true;
    shade->color = FADER;
    shade->raycastTarget = false;
    fader->SetActive(false);
    lobby->faders[i] = fader;
    lobby->tournamentControls[i] = card;
    Util::AddEventTriggerListener(card, PointerEventType::Click, [lobby, t] { lobby->SelectTournament(t); });
  }
  lobbyui::TapButton(canvas, "Cashier", "buttons/button_check_call", {0.5f, 0}, {-150 * partScale, 66 * partScale}, {250, 84},
                     "CASHIER", [] { SceneSwitcher::OpenCashier(); })
      ->localScale = {partScale, partScale, 1};
  lobbyui::TapButton(canvas, "Menu", "buttons/button_new_hand", {0.5f, 0}, {150 * partScale, 66 * partScale}, {250, 84}, "MENU",
                     [] { SceneSwitcher::OpenMenu(); })
      ->localScale = {partScale, partScale, 1};
  lobby->results.build(canvas);
  // On the desktop a tournament's number enters it, unless a result is up.
  for (int t = 0; t < Tournament::NUM_TOURNAMENTS; ++t) {
    const std::string action = "enter_tournament_" + std::to_string(t);
    KeyMap::Map(static_cast<Key>(static_cast<int>(Key::Digit0) + t), action);
    KeyActions::Bind(action, root, [lobby, t] { lobby->SelectTournament(t); });
  }
}

void TournamentLobby::Register() {
  Settings::SetDefault(TOURNAMENT_SETTING, "-1");
  Scenes::Register(SCENE, &TournamentLobby::Build);
  // The tournament edition's menu is the classic one; its options set the
  // tournament's blind clock instead of the cash tables' doubling. A screen
  // the lobby registers under these names takes their place.
  if (!Scenes::IsRegistered(MENU_SCENE)) Scenes::Register(MENU_SCENE, &Menu::Build);
  if (!Scenes::IsRegistered(OPTIONS_SCENE))
    Scenes::Register(OPTIONS_SCENE, [] { OptionsScreen::Build(OPTIONS_SCENE, OptionsScreen::Rows(OptionsScreen::Edition::Tournament)); });
  static bool listening = false;
  if (!listening) {
    listening = true;
    // Away from the app the blind clock stands still.
    AppFocus::Listen([](bool inFocus) {
      if (AppConfig::usingMTT()) Tournament::appFocusChanged(inFocus);
    });
  }
}

}  // namespace lumi
