#pragma once
// The classic lobby, "Tables": the eight cash tables with their blinds and
// buy-ins, grandma's table with its three cookies and the refill timer, the
// bankroll, and what the lobby settles each time it starts: the chips left
// at the last table, review chips still owed, the offer to double the
// league points of the last table, a one-time download message.
//
// The start-up half (Tables::StartLobby) and the panels are shared with the
// tournament lobby, which builds its own list of entries with the same parts.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/CashTables.h"
#include "engine/TableHooks.h"
#include "engine/TableSetup.h"
#include "platform/Components.h"
#include "platform/SceneId.h"

namespace lumi {

class OpponentBot;

class CookieTimer : public ComponentOf<CookieTimer> {
 public:
  static constexpr int SECONDS_FOR_NEW_COOKIES = 3600;
  static int SecondsSinceLastCookieEaten();
  static void RecordLastCookieEaten();
  // "01:00:00", "59:59", "01:05".
  static std::string TimerText(int secondsLeft);

  TextLabel* label = nullptr;
  void Update(float dt) override;
};

// The lobby's side of a table: the bankroll pays, grandma's cookies let her
// in, the scene stack shows the table and the league name scores its points.
class TablesHost : public TableHost {
 public:
  static TablesHost& Instance();
  bool hasInitialScene() const override;
  TableWallet& wallet() override;
  bool useCookie() override;
  void offerCookieAd() override;
  void showLobbyAlert(const std::string& text, bool reloadLobby) override;
  void pushGameBoard() override;
  void hideLeagueRanking() override;
  void viewAd(int reason) override;
  void promptToDoubleLeaguePoints() override;
  std::optional<std::string> leagueUsername() const override;
  // Debug lines with what is saved at each hand's start and end: the
  // bankroll, the table's chips and all the chips at the table.
  void handStarted(const Game& table) override;
  void handEnded(const Game& table) override;
};

// Stands in for the computer opponents of a "prefs_bot_level" (tests
// provide one to the session); none, or a null bot: the level's own.
class TableBots {
 public:
  virtual ~TableBots() = default;
  virtual std::unique_ptr<OpponentBot> botForLevel(int level) = 0;
};

class Tables : public ComponentOf<Tables> {
 public:
  static constexpr SceneId SCENE{"Tables"};
  static constexpr SceneId MTT_SCENE{"Tables_MTT"};
  static constexpr int NUM_TABLES = CashTables::COUNT;
  static constexpr int BUY_IN_BIG_BLINDS = CashTables::BUY_IN_BIG_BLINDS;
  static constexpr int REVIEW_CHIPS = 2000;
  // The table the command line asks to sit at once, -1 for none.
  static constexpr const char* TABLE_SETTING = "table.number";
  static constexpr const char* NO_ADS_TITLE = "No Ads";
  static constexpr const char* NO_ADS_TEXT = "There are no ads available at the moment.  Please try again later. ";

  static Tables*& singleton();
  static bool& feedbackAlertPossible();
  // The review chips were paid and the lobby still has to say so.
  static bool& addReviewChips();
  static bool& promptToDoubleLeaguePoints();
  static int64_t& leaguePointsToAward();

  // Objects of the lobby the code drives.
  SceneObject* grandmasTable = nullptr;
  SceneObject* cookies[3] = {nullptr, nullptr, nullptr};
  CookieTimer* cookieTimer = nullptr;
  SceneObject* adForCookiesAlert = nullptr;
  SceneObject* grandmasOutro = nullptr;
  SceneObject* adForLeagueObject = nullptr;
  TextLabel* adForLeagueText = nullptr;
  SceneObject* leagueDoubledAlert = nullptr;
  TextLabel* leagueDoubledText = nullptr;

  ~Tables() override;
  void Start() override;
  void Update(float dt) override;

  // What every lobby's start does, the tournament edition's too: the
  // statistics, the table's chips and review chips owed, the hero's
  // statistics, the ads' rewards.
  static void StartLobby();
  // The sibling app's download message, once per link.
  static void DownloadMessages();

  void OpenTable(int tableNum0);
  void ShowAdForCookies();
  void ViewAdForDoublePoints();
  void PossiblyPromptToDoubleLeaguePoints();
  void DownloadAction();
  // The doubling ad paid out: the points are added and the lobby says so.
  void LeaguePointsDoubled();

  static int NumCookies();
  static void UseCookie();
  static void BakeCookies();
  // What a cash table opens with from the lobby: the bots of the chosen
  // level, the roster, this lobby as its host.
  static TableSetup Setup();
  static int64_t BuyIn(int tableNum0);
  // "$5/$10", "1¢/2¢", "$10.0k/$20.0k".
  static std::string BlindsText(int tableNum0);
  static std::string MoneyText(int tableNum0, int64_t amount);
  // "Download_message_dialog" + a stable 32-bit hash of the link.
  static std::string DownloadKey(const std::string& link);
  static int64_t EarnedLeaguePoints();

  // The scene "Tables".
  static void Build();
  static void Register();
  // The command line's table is opened once per process (tests start over).
  static void ResetOnce();
  // Puts the chips the hero left at her last table ("chips_on_table") back
  // into the bankroll, in one save; returns how many there were.
  static int64_t SettleChipsOnTable();

 private:
  static void downloadMessage(const std::string& message, const std::string& link);
  static void OpenDownloadLink();
  bool iconsShown_ = false;
  int demoTable_ = -1;
  float demoWait_ = 0;
};

}  // namespace lumi
