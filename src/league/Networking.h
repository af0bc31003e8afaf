#pragma once
// The league requests of the game and their shared reply and failure
// handlers. Screens that own a request (the standings, the signup, the new
// league) pass their own callbacks; the handlers that need a screen reach it
// through NetworkingUi, so those screens plug in without this class knowing them.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "league/NetworkRequest.h"
#include "league/protocol/LeagueProtocol.h"
#include "util/Message.h"

namespace lumi {
class WaitIndicator;
}

namespace lumi {

// What the shared handlers ask of the screens: the one alert, the signup's
// wait indicator and the league panel.
class NetworkingUi {
 public:
  virtual ~NetworkingUi() = default;
  // An alert without a title.
  virtual void ShowAlert(const std::string& text) = 0;
  virtual void AddSignupWaiter() = 0;
  virtual void RemoveSignupWaiter() = 0;
  // CREATE_USER succeeded: hide the call to action and the onboarding, show the league bar.
  virtual void UserCreated() = 0;
};

// The game's own: alerts through the one alert, the signup's spinner when
// the signup screen has put one here. The default.
class AlertNetworkingUi : public NetworkingUi {
 public:
  void ShowAlert(const std::string& text) override;
  void AddSignupWaiter() override;
  void RemoveSignupWaiter() override;
  void UserCreated() override;

  // The signup screen's spinner while it is shown; null otherwise.
  static WaitIndicator*& signupWaiter();
};

// Remembers what was asked, for tests and headless runs.
class RecordingNetworkingUi : public NetworkingUi {
 public:
  void ShowAlert(const std::string& text) override { alerts.push_back(text); }
  void AddSignupWaiter() override { ++signupWaiters; }
  void RemoveSignupWaiter() override { --signupWaiters; }
  void UserCreated() override { ++usersCreated; }

  std::vector<std::string> alerts;
  int signupWaiters = 0;
  int usersCreated = 0;
};

class PushManager {
 public:
  // "<UNUSED>" once the push manager has started; sent with APP_STARTED.
  static std::string& pushToken();
  static void Start() { pushToken() = "<UNUSED>"; }
  static void ClearBadgeCount() {}
};

class Networking {
 public:
  static constexpr int LUMIVALE_POKER_PORT = protocol::LUMIVALE_POKER_PORT;
  static constexpr int ERROR = protocol::ERROR;
  static constexpr int SPECIAL_ERROR = protocol::SPECIAL_ERROR;
  static constexpr int SUCCESS = protocol::SUCCESS;
  static constexpr int GENERATE_NAMES = protocol::GENERATE_NAMES;
  static constexpr int CREATE_USER = protocol::CREATE_USER;
  static constexpr int CREATE_NEW_LEAGUE = protocol::CREATE_NEW_LEAGUE;
  static constexpr int APP_STARTED = protocol::APP_STARTED;
  static constexpr int IAP_REVENUE = protocol::IAP_REVENUE;
  static constexpr int SYNC_STATS3 = protocol::SYNC_STATS3;
  static constexpr int UPDATE_USER_POINTS2 = protocol::UPDATE_USER_POINTS2;
  static constexpr int NAME_CHANGE = protocol::NAME_CHANGE;
  static constexpr int AD_REVENUE3 = protocol::AD_REVENUE3;
  static constexpr int TOURNAMENT_PARAMS = protocol::TOURNAMENT_PARAMS;
  static constexpr int TOURNAMENT_IAP_REVENUE = protocol::TOURNAMENT_IAP_REVENUE;
  static constexpr int TOURNAMENT_AD_REVENUE = protocol::TOURNAMENT_AD_REVENUE;

  static constexpr const char* SERVER_ERROR_TEXT = "A server error occurred.  Please try again later.";
  static constexpr const char* NETWORK_ERROR_TEXT = "Unfortunately, a network error occurred.  Please try again later.";
  static constexpr const char* NAME_TAKEN_TEXT = "This username has already been taken.  Please try another.";
  // Shown once a run when the server refuses this device's account secret.
  static constexpr const char* SECRET_REFUSED_TEXT =
      "The league server no longer accepts this device's key for your league name.  League points from this device are not saved.";

  // The user's league username, the identity in every league request; empty
  // while there is none.
  static std::string& username();
  // What username held before a signup set it; CREATE_USER puts it back when
  // the server refuses the name or cannot be reached.
  static std::string& usernameBeforeSignup();

  // The preference that keeps the account's secret: issued by the server with
  // a successful CREATE_USER (or, for an account older than secrets, with the
  // reply to APP_STARTED) and sent after every request that names the user.
  static constexpr const char* SECRET_PREF = "USER_SECRET";
  // The secret for `username`: the stored one while username is the stored
  // "USERNAME", else empty (a name being signed up has none yet).
  static std::string SecretForUsername();
  // What the server issues: SECRET_LENGTH lower-case hex digits. Anything
  // else in a reply is not taken as a secret.
  static constexpr size_t SECRET_LENGTH = 64;
  static bool IsIssuedSecret(std::string_view text);
  // The claim sent with CREATE_USER: random, made for the name being signed
  // up and kept until the server answers, so that a retry after a lost reply
  // gets the account's secret and a stranger who knows the device id does not.
  static constexpr const char* CLAIM_PREF = "SIGNUP_CLAIM";
  static constexpr const char* CLAIM_NAME_PREF = "SIGNUP_CLAIM_NAME";
  static std::string SignupClaim();
  // The request counter sent after the secret with every request that
  // changes the account (points, name change, new league): raised and saved
  // before each such request is built, never below the clock's milliseconds.
  // One for the device, whatever account it holds.
  static constexpr const char* COUNTER_PREF = "REQUEST_COUNTER";
  static int64_t NextRequestCounter();

  // The points key (setting "league.points_key"); -1 when the setting is not
  // a non-negative number.
  static int64_t DAEDALUS_KEY();

  // Settings: "league.servers", "league.points_key", "league.connect_timeout_ms",
  // "league.read_timeout_ms", "league.request_timeout_ms", "league.tls",
  // "league.tls_ca", "league.tls_pins", "links.maker_page", "links.feedback_mail".
  static void RegisterDefaultSettings();

  static NetworkingUi& Ui();
  // Installs the screens' side (nullptr restores the alert one); returns the previous.
  static std::shared_ptr<NetworkingUi> SetUi(std::shared_ptr<NetworkingUi> ui);

  // Requests with shared handlers.
  static void CreateUser();
  static void SendAppStarted();
  static void SendTournamentParams();
  static void UpdateUserPoints(int64_t points);
  static void NameChange(const std::string& newName);
  static void Revenue_Ad();
  // In-app purchases are not reported: sends nothing.
  static void Revenue_IAP(double revenue);

  // Requests whose replies belong to the league screens.
  static void RequestUserNames(MessageCallback onReply, ErrorCallback onError);
  static void CreateNewLeague(const std::string& title, MessageCallback onReply, ErrorCallback onError);
  static void SyncStats(MessageCallback onReply, ErrorCallback onError);

  // Shared handlers (main thread).
  static bool CheckForServerError(Message& response);
  static void NetworkError();
  static void IgnoredNetworkError();
  static void IgnoredNetworkResult(Message& response);
  static void AppStarted0(Message& response);
  static void TournamentParams0(Message& response);
  static void CreateUser0(Message& response);
  // For handlers of replies that name the user: a REFUSED status (the
  // server wants this account's secret) is logged and told, once a run.
  static void NoteRefusal(int status);

  // Request bodies, as sent.
  static Message CreateUserMessage();
  static Message AppStartedMessage();
  static Message TournamentParamsMessage();
  // Nullopt when the points key is not usable.
  static std::optional<Message> UpdateUserPointsMessage(int64_t points);
  static Message NameChangeMessage(const std::string& newName);
  static Message RevenueAdMessage();
  static Message GenerateNamesMessage();
  static Message CreateNewLeagueMessage(const std::string& title);
  static Message SyncStatsMessage();

 private:
  static void restoreUsernameAfterFailedSignup();
  // Keeps a secret that followed a reply's fields when it has the issued form.
  static void keepSecret(const std::string& secret);
};

}  // namespace lumi
