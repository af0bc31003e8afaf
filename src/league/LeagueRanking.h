#pragma once
// The league panel of the classic lobby: the league's title, time left, the
// hero's rank and points and her two nearest opponents, refreshed from the
// server every 10 seconds; the standings table; the league-ended screen; the
// introduction and the signup. What must outlive a visit to the lobby (the
// standings held, the request timing, the flags) is static state; the views
// are rebuilt with the screen that holds them.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "league/protocol/LeagueProtocol.h"
#include "platform/Components.h"
#include "util/Message.h"

namespace lumi {

class LeagueSignup;
class WaitIndicator;
class CustomScroller;

class LeagueRanking : public ComponentOf<LeagueRanking> {
 public:
  static constexpr int STATS_INTERVAL_SECONDS = 10;
  static constexpr int SUMMARY_ROWS = 25;
  static constexpr const char* SERVERS_UPDATED_TEXT =
      "The League servers have been updated. You may see some of your league opponents have disappeared after the app "
      "update.\n\nStarting a new league will return things to normal.";
  static constexpr const char* NEW_LEAGUE_FAILED_TEXT =
      "Unfortunately a network error occured.  Please try restarting the app to join a new League. ";
  static constexpr const char* OFFLINE_TEXT = "League standings are offline.\nTrying again...";

  // What lives across screens.
  struct State {
    std::optional<protocol::Standings> leagueStats;
    bool leagueStatsUpdated = false;
    int64_t lastProcessedPoints = -1;
    int lastProcessedRank = -1;
    float lastProcessedLowerPoints = -1;
    float lastProcessedHigherPoints = -1;
    int32_t lastStatsUpdateTime = 0;
    bool statsUpdatePending = false;
    bool creatingNewLeague = false;
    bool usingFrozenData = false;
    // The start-up steps run once per run of the app.
    bool startedOnce = false;
    // The panel is shown (the lobby shows it; table 0 hides it).
    bool shown = true;
    // Counts for tests and the log: requests sent, replies and failures.
    int statsRequests = 0, statsFailures = 0, newLeagueRequests = 0;
    // Moves on with every standings block taken in (screens that show it redraw).
    int statsVersion = 0;
    // The last standings request failed.
    bool offline = false;
  };
  static State& state();
  static LeagueRanking*& singleton();

  // One row of the standings table.
  struct SummaryRow {
    std::string place, user, points, reward;
    bool isUser = false;
  };

  // The panel's parts (see Build).
  // What holds the bar and the messages in its place.
  SceneObject* barArea = nullptr;
  SceneObject* leagueInfoBar = nullptr;
  SceneObject* leagueInfo = nullptr;
  SceneObject* offlineMessage = nullptr;
  SceneObject* callToAction = nullptr;
  SceneObject* leagueOnboarding = nullptr;
  SceneObject* leagueOnboardingCanvas = nullptr;
  WaitIndicator* waitIndicator = nullptr;
  TextLabel* leagueTitle = nullptr;
  TextLabel* remainingTime = nullptr;
  TextLabel* heroPoints = nullptr;
  TextLabel* rankText = nullptr;
  SceneObject* opponentAbove = nullptr;
  SceneObject* opponentBelow = nullptr;
  TextLabel* nameAbove = nullptr;
  TextLabel* nameBelow = nullptr;
  TextLabel* pointsAbove = nullptr;
  TextLabel* pointsBelow = nullptr;
  Sprite* circleAbove = nullptr;
  Sprite* circleBelow = nullptr;
  TextLabel* initialAbove = nullptr;
  TextLabel* initialBelow = nullptr;
  SceneObject* tapToSeeRankings1 = nullptr;
  SceneObject* tapToSeeRankings2 = nullptr;
  SceneObject* leagueSummaryCanvas = nullptr;
  TextLabel* leagueSummaryTitle = nullptr;
  SceneObject* promotion = nullptr;
  SceneObject* demotion = nullptr;
  CustomScroller* leagueSummaries = nullptr;
  SceneObject* leagueEndedCanvas = nullptr;
  TextLabel* leagueEndedInfo1 = nullptr;
  TextLabel* leagueEndedInfo2 = nullptr;
  TextLabel* leagueEndedInfo3 = nullptr;
  TextLabel* leagueEndedOKButton = nullptr;
  SceneObject* fallingChips = nullptr;
  LeagueSignup* signup = nullptr;
  // The rows the standings table shows, 25 of them (empty rows beyond K + 1).
  std::vector<SummaryRow> summaryRows;

  // Builds the panel under a canvas (720 by 1280 reference units): the bar in
  // the band between bandTop and bandBottom (offsets down from the canvas's
  // top, shrunk to fit it), its screens over the whole canvas.
  static LeagueRanking* Build(SceneObject* canvas, float bandTop = -20, float bandBottom = -280);
  // The standings table's rows: 25 of them, those beyond the standings' players empty.
  static std::vector<SummaryRow> SummaryRows(const protocol::Standings& stats);
  // A scrolling list of standings rows (as many cells as rows; the rows are
  // read when a cell is drawn). UpdateScrollerContent after changing them.
  static CustomScroller* BuildStandingsList(SceneObject* parent, Vec2 anchor, Vec2 at, Vec2 size,
                                            const std::vector<SummaryRow>* rows);
  // "Amateur Mid Rankings".
  static std::string SummaryTitle();

  ~LeagueRanking() override;
  void Awake() override;
  void Start() override;
  void Update(float dt) override;
  void OnDestroy() override;

  static void ShowLeagueRanking();
  static void HideLeagueRanking();
  static int64_t ReturnUserPoints();

  void ShowLeagueSummary();
  void HideLeagueSummary();
  static void CreateNewLeague();
  static void UpdateStats();
  static void UpdateSecondsRemaining(int32_t secondsRemaining);
  static void SyncStats0(Message& response);
  static void LeagueStatsNetworkError();
  static void CreateNewLeague0(Message& response);
  static void CreateNewLeagueNetworkError();
  void LeagueEnded();
  // The league-ended screen's button: closes it and runs the end step.
  void LeagueEndedButton();
  // The call to action and the introduction's button: the signup.
  void OpenSignup();
  // The signup's close box: back to the call to action.
  void CloseSignup();
  // After CREATE_USER succeeded.
  void UserCreated();

  // Which screen of the panel shows, for tests and the log.
  std::string StateName() const;

 private:
  void startOnce();
  void frame();
  void redraw(int64_t total, int64_t previous);
  void pop(TextLabel* label, float scale, float restingAlpha);
  void animatePops(float dt);
  struct Pop {
    Handle object;
    TextLabel* label;
    float scale, alpha, t;
  };
  std::vector<Pop> pops_;
  float initialPointsAlpha_ = 1, initialRankAlpha_ = 1, initialOpponentPointsAlphaBelow_ = 1,
        initialOpponentPointsAlphaAbove_ = 1;
};

}  // namespace lumi
