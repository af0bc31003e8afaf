/*
 * Runs the cash-table lobby and acts as the host that a running game calls back into. Build lays
 * out the screen and attaches a Tables component; its Start settles what the last table left, and
 * its Update keeps the cookies and the demo going in the classic edition. OpenTable hands Game the
 * setup made by Setup, whose host is TablesHost, so the game's requests for cookies, ads, alerts
 * and scenes come back here. What must outlive one lobby, such as points waiting for an ad, sits
 * in the session state, because the scene can be rebuilt between a request and its answer.
 */
#include "lobby/Tables.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "ai/BotLevels.h"
#include "animation/CustomAnimator.h"
#include "ai/Opponents.h"
#include "ai/Statistics.h"
#include "engine/AppConfig.h"
#include "engine/CashTables.h"
#include "engine/Game.h"
#include "engine/PlayerStats.h"
#include "engine/Wallet.h"
#include "league/LeagueRanking.h"
#include "league/Networking.h"
#include "lobby/AdManager.h"
#include "lobby/Bankroll.h"
#include "lobby/LobbyLayout.h"
#include "lobby/LobbyWidgets.h"
#include "lobby/SceneSwitcher.h"
#include "lobby/StartNotices.h"
#include "platform/DataFolder.h"
#include "platform/Device.h"
#include "platform/Keys.h"
#include "platform/Links.h"
#include "platform/PictureLoader.h"
#include "platform/Prefs.h"
#include "platform/Scenes.h"
#include "platform/Session.h"
#include "platform/Settings.h"
#include "platform/Util.h"
#include "table/GameBoardScene.h"
#include "table/Sounds.h"
#include "table/TablePictures.h"
#include "ui/Iris.h"
#include "ui/PersistentSound.h"
#include "ui/SceneStack.h"
#include "ui/Widgets.h"
#include "util/Log.h"
#include "util/StringUtils.h"

namespace lumi {

namespace {
// The lobby's share of the session.
struct TablesState {
  // Null whenever no lobby has started or the last one is gone, so code that can run from a table
  // or an ad must test it first.
  Tables* singleton = nullptr;
  bool feedbackAlertPossible = true;
  bool addReviewChips = false;
  bool promptToDoubleLeaguePoints = false;
  // Fixed when the doubling ad is asked for, read when it pays out, and then set back to 0.
  int64_t leaguePointsToAward = 0;
  bool commandLineTableDone = false;
  TablesHost host;
};

// Looked up at each call instead of being cached, so the accessors below follow whichever session
// is current.
TablesState& tablesState() { return Session::Current().state<TablesState>(); }
}  // namespace

Tables*& Tables::singleton() { return tablesState().singleton; }
bool& Tables::feedbackAlertPossible() { return tablesState().feedbackAlertPossible; }
bool& Tables::addReviewChips() { return tablesState().addReviewChips; }
bool& Tables::promptToDoubleLeaguePoints() { return tablesState().promptToDoubleLeaguePoints; }
int64_t& Tables::leaguePointsToAward() { return tablesState().leaguePointsToAward; }

namespace {

// ---- Cookies ----

constexpr const char* JUST_OUT_OF_COOKIES = Wallet::JUST_OUT_OF_COOKIES;
constexpr const char* COOKIES_GONE_TIME = Wallet::COOKIES_GONE_TIME;

std::string twoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

}  // namespace

int CookieTimer::SecondsSinceLastCookieEaten() {
  // With no time saved the default of 0 makes the result the whole clock value, far past the hour,
  // so the timer counts as run out.
  return Util::NowInSeconds() - Prefs::Current().GetInt(COOKIES_GONE_TIME, 0);
}

void CookieTimer::RecordLastCookieEaten() {
  Prefs::Current().SetInt(COOKIES_GONE_TIME, Util::NowInSeconds());
  Prefs::Current().Save();
}

std::string CookieTimer::TimerText(int r) {
  // 3725 seconds split into 1, 2 and 5 and give "01:02:05"; 65 seconds stay below an hour and give
  // "01:05".
  const int h = r / 3600, m = (r % 3600) / 60, s = r % 60;
  if (r >= 3600) return twoDigits(h) + ":" + twoDigits(m) + ":" + twoDigits(s);
  return twoDigits(m) + ":" + twoDigits(s);
}

void CookieTimer::Update(float /*dt*/) {
  const int r = SECONDS_FOR_NEW_COOKIES - SecondsSinceLastCookieEaten();
  // Exactly 3600 seconds after the last cookie r is 0 and the label still reads "00:00"; the
  // baking comes at 3601. The return keeps a negative time out of the label.
  if (r < 0) {
    object()->SetActive(false);
    Tables::BakeCookies();
    return;
  }
  if (label != nullptr) label->text = TimerText(r);
}

int Tables::NumCookies() { return Wallet::Current().cookies(); }

void Tables::UseCookie() { Wallet::Current().useCookie(); }

void Tables::BakeCookies() { Wallet::Current().bakeCookies(); }

// ---- The table host ----

TablesHost& TablesHost::Instance() { return tablesState().host; }

bool TablesHost::hasInitialScene() const { return SceneStack::initialSceneSet(); }
TableWallet& TablesHost::wallet() { return Wallet::Current(); }

bool TablesHost::useCookie() { return Wallet::Current().useCookie(); }

void TablesHost::offerCookieAd() {
  if (Tables::singleton() != nullptr && Tables::singleton()->adForCookiesAlert != nullptr)
    Tables::singleton()->adForCookiesAlert->SetActive(true);
}

void TablesHost::showLobbyAlert(const std::string& text, bool reloadLobby) {
  // Written at every call, so a false also clears a true left over from an earlier alert.
  Iris::reloadSceneOnNextAlertClose() = reloadLobby;
  Iris::ShowMessageWithoutTitle(text);
}

void TablesHost::pushGameBoard() {
  // The felt is the largest picture the table opens with: decoded while the
  // scene is built (a no-op when the lobby asked for it already).
  PictureLoader::Ahead(TablePictures::Felt(std::clamp(Game::shared().tableNum, 0, 7)));
  SceneStack::PushScene(GameBoardScene::SCENE);
  PersistentSound::OpenScene();
}

void TablesHost::viewAd(int reason) {
  // The table change goes on without an ad: nothing to say.
  if (!AdManager::AdExists() && reason != AdManager::TOURNAMENT_AD) {
    Iris::ShowMessageWithTitle(Tables::NO_ADS_TITLE, Tables::NO_ADS_TEXT);
    return;
  }
  // A TOURNAMENT_AD request arrives here even when no ad exists; other reasons have been turned
  // away above.
  AdManager::ViewAd(reason);
}

void TablesHost::hideLeagueRanking() { LeagueRanking::HideLeagueRanking(); }

void TablesHost::promptToDoubleLeaguePoints() { Tables::promptToDoubleLeaguePoints() = true; }

std::optional<std::string> TablesHost::leagueUsername() const {
  // An empty name means the hero has none, and the table gets an absent value instead of an empty
  // string.
  if (Networking::username().empty()) return std::nullopt;
  return Networking::username();
}

namespace {

void logHand(const char* what, const Game& table) {
  // Leaves before the stacks are added up and the line is put together, so hands cost nothing
  // extra unless debug lines are wanted.
  if (logging::threshold() > logging::Level::Debug) return;
  int64_t all = 0;
  for (int seat = 0; seat < Game::SEATS; ++seat) all += table.stack(seat);
  logging::debug(std::string(what) + ": bankroll " + std::to_string(Bankroll::ReturnBankroll()) + ", chips_on_table " +
                 std::to_string(Wallet::Current().chipsOnTable()) + ", at the table " + std::to_string(all) +
                 (table.replayingHand ? ", replay" : ""));
}

}  // namespace

void TablesHost::handStarted(const Game& table) { logHand("hand starts", table); }
void TablesHost::handEnded(const Game& table) { logHand("hand ends", table); }

// ---- The lobby ----

int64_t Tables::BuyIn(int tableNum0) { return CashTables::BuyIn(tableNum0); }

std::string Tables::MoneyText(int tableNum0, int64_t amount) {
  const std::string shortForm = StringUtils::NumericAbbreviation(amount);
  // Table 0 plays for cents and puts its sign after the number; the other tables play for dollars
  // and put it in front.
  return tableNum0 == 0 ? shortForm + "¢" : "$" + shortForm;
}

std::string Tables::BlindsText(int tableNum0) {
  const CashTables::Blinds b = CashTables::blinds(tableNum0);
  return MoneyText(tableNum0, b.small) + "/" + MoneyText(tableNum0, b.big);
}

std::string Tables::DownloadKey(const std::string& link) {
  // FNV-1a: the same link gives the same key in every run.
  uint32_t h = 2166136261u;
  // The bytes are read as unsigned: a signed char above 127 would be sign-extended and change the
  // upper bits of the hash. The multiplication wraps at 32 bits by design.
  for (unsigned char c : link) {
    h ^= c;
    h *= 16777619u;
  }
  // The hash is written as a signed number, so 4294967295 becomes "-1". This form is part of the
  // saved key: with another one the keys already stored would no longer match, and messages
  // already shown would come up again.
  return "Download_message_dialog" + std::to_string(static_cast<int32_t>(h));
}

int64_t Tables::EarnedLeaguePoints() {
  const std::string start = Prefs::Current().GetString("STARTING_LEAGUE_POINTS", "0");
  int64_t points = 0;
  const auto [end, ec] = std::from_chars(start.data(), start.data() + start.size(), points);
  // The whole string has to be a number: "12x" stops early, an empty text fails and a value too
  // large for 64 bits is out of range. Each of these counts as a start of 0, so all the current
  // points are taken as earned.
  if (ec != std::errc() || end != start.data() + start.size()) points = 0;
  return PlayerStats::currentLeaguePoints() - points;
}

TableSetup Tables::Setup() {
  GameBoardScene::SeedDemo();
  TableSetup setup;
  // The level the options ask for ("prefs_bot_level"): the classic bots
  // unless the expert level is asked for and can be played.
  setup.makeBot = []() -> std::unique_ptr<OpponentBot> {
    // The service and the preferred level are looked up each time a bot is made, not when the
    // setup is built, so a level changed in between applies to the next bot.
    if (TableBots* bots = Session::Current().service<TableBots>()) {
      if (auto bot = bots->botForLevel(BotLevels::preferred())) return bot;
    }
    return BotLevels::make(BotLevels::preferred());
  };
  setup.roster = Opponents::Roster();
  setup.host = &TablesHost::Instance();
  // Every hand played goes to the day's hand history in the data folder.
  setup.handHistoryFolder = (DataFolder::Path() / "hand_history").string();
  return setup;
}

// Lets the next Start treat the command line's table as not yet opened.
void Tables::ResetOnce() { tablesState().commandLineTableDone = false; }

Tables::~Tables() {
  // A newer lobby may have registered itself before this one is destroyed; the comparison keeps
  // the old one from wiping out the new one's pointer.
  if (singleton() == this) singleton() = nullptr;
}

int64_t Tables::SettleChipsOnTable() {
  // The table's chips leave "chips_on_table" in the write that puts them in
  // the bankroll: killed at any moment, they are counted exactly once.
  const int64_t chips = Wallet::Current().cashOut();
  if (chips != 0) logging::info("the lobby took back " + std::to_string(chips) + " chips from the table");
  return chips;
}

// Called from Start after the singleton is set. The order matters in one place: the chips are
// settled before any message that speaks of the bankroll is shown.
void Tables::StartLobby() {
  // The lobby may be the first screen (tests, tools); tables open above it.
  SceneStack::EnsureInitialised();
  Statistics::Init();
  if (AppConfig::usingClassic()) SettleChipsOnTable();
  feedbackAlertPossible() = true;
  // The review chips were paid when she went to rate; the cashier's step
  // that would have told her quietly did not run, so the lobby says so.
  if (addReviewChips()) {
    // Cleared before the alert goes up, so a lobby that starts again does not repeat it.
    addReviewChips() = false;
    Bankroll::ShowAddedAlert(REVIEW_CHIPS);
  }
  PlayerStats::Load();
  for (const StartNotice& notice : StartNotices::Take()) Iris::ShowMessageWithTitle(notice.title, notice.text);
  // The rewards run later, perhaps when this lobby has been replaced. They therefore capture
  // nothing and go through static functions and the session state.
  AdManager::SetReward(AdManager::AD_FOR_COOKIES, [] {
    BakeCookies();
    SceneStack::ReloadScene();
  });
  AdManager::SetReward(AdManager::DOUBLE_LEAGUE_POINTS, [] {
    // The order counts: LeaguePointsDoubled puts leaguePointsToAward() into its text, so the
    // amount may be set to 0 only after it has run. Without a lobby the points are still added,
    // only the message is left out.
    PlayerStats::AddToLeaguePoints(leaguePointsToAward());
    if (singleton() != nullptr) singleton()->LeaguePointsDoubled();
    leaguePointsToAward() = 0;
  });
  AdManager::SetReward(AdManager::AD_FOR_REPLAY, [] {
    if (Game::singleton() != nullptr) {
      Game::singleton()->replayAdRewarded();
    } else {
      // The table went while the ad played: the gems wait for the next one.
      Prefs::Current().SetInt("REPLAY_GEMS", 5);
      Prefs::Current().Save();
    }
  });
  AdManager::Prepare();
}

void Tables::DownloadMessages() {
  // A link of five characters or fewer counts as not set, and no message is shown for it.
  if (AppConfig::usingAndroid() && AppConfig::params().androidDownloadLink.size() > 5)
    downloadMessage(AppConfig::params().androidDownloadMessage, AppConfig::params().androidDownloadLink);
  if (Device::ApplicationIdentifier() == AppConfig::IOS_CLASSIC && AppConfig::params().iosDownloadLink.size() > 5)
    downloadMessage(AppConfig::params().iosDownloadMessage, AppConfig::params().iosDownloadLink);
}

void Tables::Start() {
  // Set before StartLobby, since the rewards installed there look the lobby up through this
  // pointer.
  singleton() = this;
  StartLobby();
  if (AppConfig::usingClassic()) {
    LeagueRanking::ShowLeagueRanking();
    Prefs& prefs = Prefs::Current();
    if (NumCookies() == 0 && prefs.GetInt(JUST_OUT_OF_COOKIES, 0) == 0) {
      // Saved before the offer is shown: while this flag stays set, later starts with no cookies
      // do not bring the panel up again by themselves.
      prefs.SetInt(JUST_OUT_OF_COOKIES, 1);
      prefs.Save();
      if (adForCookiesAlert != nullptr) adForCookiesAlert->SetActive(true);
    }
    // The first-time test stands after the table tests, so short-circuiting keeps it from being
    // asked until the hero comes back from grandma's table.
    if (Game::shared().tableNum == 0 && Game::shared().lastTableOpenTime != 0 && Util::VariableSeenFirstTime("grandmas outro") &&
        grandmasOutro != nullptr) {
      grandmasOutro->SetActive(true);
    }
    PossiblyPromptToDoubleLeaguePoints();
  }
  DownloadMessages();

  // The command line's table, once per run, through the lobby's own door.
  const int64_t wanted = Settings::GetInt(TABLE_SETTING, -1);
  // Numbers outside 0 to NUM_TABLES - 1, among them the default -1, ask for no table, and the
  // tournament edition ignores the setting.
  const bool wantedTable = wanted >= 0 && wanted < NUM_TABLES && AppConfig::usingClassic();
  if (!tablesState().commandLineTableDone) {
    // Set before the table opens, and also when none is wanted: coming back from that table starts
    // the lobby again, which would otherwise send her straight back to it.
    tablesState().commandLineTableDone = true;
    if (wantedTable) OpenTable(static_cast<int>(wanted));
  } else if (wantedTable && GameBoardScene::AutoPlay()) {
    // A demo (screenshots, the frame benchmark) sits down again after it left.
    demoTable_ = static_cast<int>(wanted);
  }
}

void Tables::downloadMessage(const std::string& message, const std::string& link) {
  Prefs& prefs = Prefs::Current();
  const std::string key = DownloadKey(link);
  const int count = prefs.GetInt(key, 0);
  if (count > 0) return;
  // Counted as shown before the alert appears, so closing the game without an answer does not
  // bring the message back at the next start.
  prefs.SetInt(key, count + 1);
  prefs.Save();
  Iris::ShowConfirmationAlert(message, "OK!", [] { OpenDownloadLink(); });
}

void Tables::DownloadAction() { OpenDownloadLink(); }

void Tables::OpenDownloadLink() {
  // Chosen again at the tap, by the same edition test that DownloadMessages uses, because the
  // alert's callback carries no link.
  const std::string& link = AppConfig::usingAndroid() ? AppConfig::params().androidDownloadLink : AppConfig::params().iosDownloadLink;
  if (!Links::Open(link)) logging::warning("the download link could not be opened");
}

void Tables::Update(float dt) {
  if (!AppConfig::usingClassic()) return;
  // While an alert is up the wait stands still, so the demo never opens a table over a message.
  if (demoTable_ >= 0 && !Iris::alertVisible()) {
    demoWait_ += dt;
    // A table opened less than a second ago refuses; the demo waits that long.
    if (demoWait_ > 1.0f) {
      // Starting from 0 again makes a refused opening a retry: if the lobby is still here after
      // another second, the table is asked for once more.
      demoWait_ = 0;
      OpenTable(demoTable_);
    }
  }
  const int n = NumCookies();
  for (int i = 0; i < 3; ++i) {
    // With two cookies left the first two icons are opaque and the third is transparent. It is set
    // every frame because the count can change through a timer, an ad or a table while the lobby
    // is up.
    if (cookies[i] != nullptr) Util::SetAlpha(cookies[i], n >= i + 1 ? 1.0f : 0.0f);
  }
  // The count decides here each frame. CookieTimer switches itself off before it bakes, and stays
  // off once the count is above 0.
  if (cookieTimer != nullptr) cookieTimer->object()->SetActive(n == 0);
  // Build leaves grandma's card switched off. It comes on in the first update, after the alphas
  // and the timer above have been set, so it does not appear with the wrong number of cookies.
  if (!iconsShown_) {
    iconsShown_ = true;
    if (grandmasTable != nullptr) {
      grandmasTable->SetActive(true);
      if (SceneObject* picture = grandmasTable->Find("CookiePicture")) picture->Get<Sprite>()->pictureName = "lobby/cookie";
      for (SceneObject* icon : cookies) {
        if (icon != nullptr) icon->SetActive(true);
      }
    }
  }
}

void Tables::OpenTable(int tableNum0) {
  // Decoded while the table is set up and its buy-in saved.
  PictureLoader::Ahead(TablePictures::Felt(std::clamp(tableNum0, 0, 7)));
  // Only the picture's number is clamped; the game gets the number as it was asked for.
  Game::OpenTable(tableNum0, Setup());
}

void Tables::ShowAdForCookies() {
  if (!AdManager::AdExists()) {
    // The return comes before the panel is hidden, so the offer is still there once this message
    // is closed.
    Iris::ShowMessageWithTitle(NO_ADS_TITLE, NO_ADS_TEXT);
    return;
  }
  AdManager::ViewAd(AdManager::AD_FOR_COOKIES);
  if (adForCookiesAlert != nullptr) adForCookiesAlert->SetActive(false);
}

void Tables::PossiblyPromptToDoubleLeaguePoints() {
  if (!promptToDoubleLeaguePoints()) return;
  // Used up before the checks below: when there is no ad, no league name or too few points, the
  // offer lapses instead of turning up at a later lobby start about another table.
  promptToDoubleLeaguePoints() = false;
  if (!AdManager::AdExists() || Networking::username().empty()) return;
  const int64_t earned = EarnedLeaguePoints();
  // This also drops zero and negative results, which come up when the saved start is not below the
  // current points.
  if (earned < 2) return;
  if (adForLeagueText != nullptr)
    adForLeagueText->text = "You earned " + std::to_string(earned) + " league points while at this table.";
  if (adForLeagueObject != nullptr) adForLeagueObject->SetActive(true);
}

void Tables::ViewAdForDoublePoints() {
  if (!AdManager::AdExists()) {
    Iris::ShowMessageWithTitle(NO_ADS_TITLE, NO_ADS_TEXT);
    return;
  }
  // Stored before the ad is asked for, because the reward reads it from the session state when it
  // pays. An amount worked out only then could include points earned since.
  leaguePointsToAward() = EarnedLeaguePoints();
  AdManager::ViewAd(AdManager::DOUBLE_LEAGUE_POINTS);
  if (adForLeagueObject != nullptr) adForLeagueObject->SetActive(false);
}

void Tables::LeaguePointsDoubled() {
  if (leagueDoubledText != nullptr)
    leagueDoubledText->text =
        "Your recent " + StringUtils::NumericAbbreviation(leaguePointsToAward()) + " league points have been successfully doubled.";
  if (leagueDoubledAlert != nullptr) leagueDoubledAlert->SetActive(true);
}

}  // namespace lumi

namespace lumi {
namespace {

using lobbyui::FitToLines;
using lobbyui::PanelButton;
using widgets::GOLD;
using widgets::WHITE;

// Each table's cloth, as its felt has it, for its place in the lobby.
constexpr uint32_t CLOTH[Tables::NUM_TABLES] = {0xB0602F, 0x1F7A3A, 0x1D5FA8, 0x9C1F2E,
                                                0x5B2A86, 0x0E7C7B, 0x3A4350, 0x7A1F5C};

Color cloth(int table, float shade) {
  const uint32_t c = CLOTH[table];
  // Picks one byte of the colour, brings it to the range 0 to 1 and darkens it. Table 0 has 0xB0
  // for red, so at a shade of 0.8 that is 176 / 255 * 0.8, about 0.55.
  const auto ch = [&](int shift) { return static_cast<float>((c >> shift) & 0xFF) / 255.0f * shade; };
  return {ch(16), ch(8), ch(0), 1};
}

}  // namespace

// Makes the objects and hands their pointers to the Tables component, which Start and Update then
// drive. Panels and the cookie timer can be missing as far as those methods are concerned, so they
// test each pointer before use.
void Tables::Build() {
  using namespace widgets;
  SceneObject* canvas = lobbyui::Screen(SCENE.str());
  SceneObject* root = canvas->parent();
  // The component sits on the canvas's parent, as do the key and back actions bound at the end,
  // while the visible parts hang under the canvas.
  auto* lobby = root->Add<Tables>();

  // The rows from the top and the buttons at the foot, fitted to the screen's shape.
  const LobbyLayout layout = LobbyLayout::ForScreen();
  const Vec3 partScale{layout.scale, layout.scale, 1};
  Label(canvas, "Title", {0.5f, 1}, {0, layout.titleY}, {640, 70}, "Lumivale Poker", 50, GOLD, true)->object()->localScale =
      partScale;
  TextLabel* bankrollText = Label(canvas, "Bankroll", {0.5f, 1}, {0, layout.bankrollY}, {640, 50}, "", 30, WHITE, true);
  bankrollText->object()->localScale = partScale;
  auto* bankroll = bankrollText->object()->Add<Bankroll>();
  bankroll->label = bankrollText;
  bankroll->animator = root->AddChild("BankrollAnimator")->Add<CustomAnimator>();

  const float tableWidth = layout.tableSize.x;
  // The texts keep a margin inside the table's edges.
  const float inner = tableWidth - 30;
  for (int t = 0; t < NUM_TABLES; ++t) {
    SceneObject* card = Box(canvas, "Table" + std::to_string(t), {0.5f, 1}, layout.tables[static_cast<size_t>(t)],
                            layout.tableSize, cloth(t, 0.8f), {1, 0.86f, 0.42f, 0.85f}, 4);
    // The card is scaled as a whole, so the positions and widths of its children below are all
    // given in unscaled units.
    card->localScale = {layout.tableScale, layout.tableScale, 1};
    // Grandma's name leaves room for her cookie in the corner.
    TextLabel* name = t == 0 ? Label(card, "Name", {0.5f, 0.5f}, {26, 62}, {inner - 48, 48}, "Grandma's Table", 30, WHITE, true)
                             : Label(card, "Name", {0.5f, 0.5f}, {0, 62}, {inner, 48}, "Table " + std::to_string(t), 30, WHITE, true);
    FitToLines(name, 1);
    TextLabel* blinds = Label(card, "Blinds", {0.5f, 0.5f}, {0, 8}, {inner, 52}, BlindsText(t), 36, GOLD, true);
    FitToLines(blinds, 1);
    if (t == 0) {
      SceneObject* row = Element(card, "Cookies", {0.5f, 0.5f}, {0, -58}, {inner, 60});
      for (int i = 0; i < 3; ++i) {
        // The offsets are -66, 0 and 66, which centres the three icons in the row; the names run
        // from Cookie1 to Cookie3.
        SceneObject* icon = Element(row, "Cookie" + std::to_string(i + 1), {0.5f, 0.5f}, {-66.0f + 66.0f * i, 0}, {54, 54});
        icon->Add<Sprite>("lobby/cookie")->raycastTarget = false;
        lobby->cookies[i] = icon;
      }
      // Takes the same place as the cookie row. The two do not clash, because the timer is on only
      // at a count of 0, when the icons are transparent.
      SceneObject* timer = Element(card, "CookieTimer", {0.5f, 0.5f}, {0, -58}, {inner, 50});
      auto* timerLabel = timer->Add<TextLabel>("", 32);
      timerLabel->bold = true;
      timerLabel->color = WHITE;
      lobby->cookieTimer = timer->Add<CookieTimer>();
      lobby->cookieTimer->label = timerLabel;
      timer->SetActive(false);
      SceneObject* picture = Element(card, "CookiePicture", {0, 1}, {36, -42}, {56, 56});
      // Starts without a picture; Update finds this object by its name "CookiePicture" and fills
      // it in, so the two names must stay the same.
      picture->Add<Sprite>("")->raycastTarget = false;
      lobby->grandmasTable = card;
      card->SetActive(false);
    } else {
      TextLabel* buyIn = Label(card, "BuyIn", {0.5f, 0.5f}, {0, -52}, {inner, 40}, "Buy-in " + MoneyText(t, BuyIn(t)), 24,
                               {1, 1, 1, 0.85f});
      FitToLines(buyIn, 1);
    }
    lobbyui::OnTap(card, [lobby, t] { lobby->OpenTable(t); });
  }

  const struct {
    const char* name;
    const char* picture;
    const char* text;
    // A plain function pointer is enough because these lambdas capture nothing; an entry that
    // needed the lobby would not convert to it.
    void (*open)();
  } buttons[] = {{"Cashier", "buttons/button_check_call", "CASHIER", [] { SceneSwitcher::OpenCashier(); }},
                 {"Rankings", "buttons/button_raise", "RANKINGS", [] { SceneSwitcher::OpenRankings(); }},
                 {"Menu", "buttons/button_new_hand", "MENU", [] { SceneSwitcher::OpenMenu(); }}};
  // The count is tied to the array above and to layout.buttons, so a further button needs a place
  // in the layout too.
  for (size_t i = 0; i < 3; ++i) {
    // The phone's label size, whatever the button's width.
    SceneObject* button = lobbyui::TapButton(canvas, buttons[i].name, buttons[i].picture, {0.5f, 0}, layout.buttons[i],
                                             layout.buttonSize, buttons[i].text, buttons[i].open, LobbyLayout::BUTTON_HEIGHT * 0.36f);
    button->localScale = partScale;
  }

  // The league: its bar between the bankroll and the tables, its screens over the lobby.
  LeagueRanking::Build(canvas, layout.bandTop, layout.bandBottom);

  lobby->adForCookiesAlert = lobbyui::Panel(
      canvas, "AdForCookies", "Out of Cookies",
      "Grandma has no cookies left. She bakes three more an hour after the last one, or right away if you watch an ad.",
      {PanelButton{"WATCH AN AD", [lobby] { lobby->ShowAdForCookies(); }, false}, PanelButton{"LATER", nullptr}});
  lobby->grandmasOutro = lobbyui::Panel(
      canvas, "GrandmasOutro", "Thanks for Visiting!",
      "Every visit to grandma's table costs a cookie. When all three are eaten, she bakes more within the hour.",
      {PanelButton{"OK", nullptr}});
  // The text stays empty here: PossiblyPromptToDoubleLeaguePoints writes the points earned through
  // adForLeagueText just before it shows the panel.
  lobby->adForLeagueObject = lobbyui::Panel(
      canvas, "AdForLeague", "Double Your Points", "", {PanelButton{"WATCH AN AD", [lobby] { lobby->ViewAdForDoublePoints(); }, false},
                                                        PanelButton{"NO THANKS", nullptr}},
      &lobby->adForLeagueText);
  // LeaguePointsDoubled fills in this text in the same way, once the ad has paid.
  lobby->leagueDoubledAlert =
      lobbyui::Panel(canvas, "LeagueDoubled", "Points Doubled", "", {PanelButton{"OK", nullptr}}, &lobby->leagueDoubledText);
  // On the desktop a table's number opens it, unless a panel is up.
  for (int t = 0; t < NUM_TABLES; ++t) {
    const std::string action = "open_table_" + std::to_string(t);
    // Adding t relies on the digit keys following one another in Key: table 0 gets Digit0 and
    // table 7 gets Digit7.
    KeyMap::Map(static_cast<Key>(static_cast<int>(Key::Digit0) + t), action);
    KeyActions::Bind(action, root, [lobby, t] {
      // A new panel has to be added both to this list and to the one for going back, or the digit
      // keys would open a table behind it.
      for (SceneObject* panel : {lobby->leagueDoubledAlert, lobby->adForLeagueObject, lobby->grandmasOutro, lobby->adForCookiesAlert}) {
        if (panel != nullptr && panel->activeSelf()) return;
      }
      lobby->OpenTable(t);
    });
  }
  lobbyui::OnBack(root, [lobby] {
    // Each press closes one panel, the first open one in this order, which is the reverse of the
    // order they were built in. With none open, going back does nothing here.
    for (SceneObject* panel : {lobby->leagueDoubledAlert, lobby->adForLeagueObject, lobby->grandmasOutro, lobby->adForCookiesAlert}) {
      if (panel != nullptr && panel->activeSelf()) {
        panel->SetActive(false);
        return;
      }
    }
  });
}

void Tables::Register() {
  // The range covers -1 for no table and the tables 0 to 7. The upper end is written out as a
  // number, so it has to change along with NUM_TABLES.
  Settings::SetDefault(TABLE_SETTING, "-1", Settings::Form::Integer(-1, 7));
  Scenes::Register(SCENE, &Tables::Build);
}

}  // namespace lumi
