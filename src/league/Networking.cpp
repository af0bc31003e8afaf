#include "league/Networking.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <limits>
#include <random>

#include "engine/AppConfig.h"
#include "league/LeagueRanking.h"
#include "league/NetworkTools.h"
#include "league/protocol/Daedalus.h"
#include "league/protocol/Replies.h"
#include "league/protocol/Requests.h"
#include "platform/Prefs.h"
#include "platform/Session.h"
#include "platform/Settings.h"
#include "platform/Util.h"
#include "ui/Iris.h"
#include "ui/WaitIndicator.h"
#include "util/Log.h"

namespace lumi {

namespace {
// The league account's share of the session.
struct NetworkingState {
  std::string username;
  std::string usernameBeforeSignup;
  std::string pushToken;
  bool refusalLogged = false;
  WaitIndicator* signupWaiter = nullptr;
  std::shared_ptr<NetworkingUi> ui = std::make_shared<AlertNetworkingUi>();
};

NetworkingState& networkingState() { return Session::Current().state<NetworkingState>(); }
}  // namespace

std::string& Networking::username() { return networkingState().username; }
std::string& Networking::usernameBeforeSignup() { return networkingState().usernameBeforeSignup; }
std::string& PushManager::pushToken() { return networkingState().pushToken; }
WaitIndicator*& AlertNetworkingUi::signupWaiter() { return networkingState().signupWaiter; }

namespace {

std::shared_ptr<NetworkingUi>& currentUi() { return networkingState().ui; }

// Requests that change the account carry a request counter after the secret:
// the server takes each counter once, so a recorded request sent again is
// refused. Without a secret the body is the plain one, and no counter is used up.
protocol::AccountProof proofWithCounter() {
  protocol::AccountProof proof{Networking::SecretForUsername(), std::nullopt};
  if (!proof.secret.empty()) proof.counter = Networking::NextRequestCounter();
  return proof;
}

void send(const Message& body, MessageCallback onReply, ErrorCallback onError) {
  NetworkRequest::SendMessageToRandomServer(std::move(onReply), std::move(onError), body, Networking::LUMIVALE_POKER_PORT);
}

// For requests sent again and again (the standings every few seconds, the
// points at every chip change): one in flight, and the latest waiting for it.
void sendOneOfKind(int kind, const Message& body, MessageCallback onReply, ErrorCallback onError) {
  NetworkRequest::SendOneOfKind(kind, std::move(onReply), std::move(onError), body, Networking::LUMIVALE_POKER_PORT);
}

}  // namespace

void Networking::RegisterDefaultSettings() {
  // Both league servers on loopback for local play; "make play" starts one there.
  Settings::SetDefault("league.servers", "127.0.0.1:20005,127.0.0.2:20005");
  using Form = Settings::Form;
  Settings::SetDefault("league.points_key", std::to_string(protocol::LOCAL_POINTS_KEY),
                       Form::Integer(0, std::numeric_limits<int64_t>::max()));
  Settings::SetDefault("league.connect_timeout_ms", std::to_string(NetworkRequest::DEFAULT_CONNECT_TIMEOUT_MS),
                       Form::Integer(1, 3599999));
  Settings::SetDefault("league.read_timeout_ms", std::to_string(NetworkRequest::DEFAULT_READ_TIMEOUT_MS),
                       Form::Integer(1, 3599999));
  Settings::SetDefault("league.request_timeout_ms", std::to_string(NetworkRequest::DEFAULT_REQUEST_TIMEOUT_MS),
                       Form::Integer(1, 3599999));
  // TLS to the league servers: "auto" speaks it to every server but one on
  // loopback. Trust: pinned public keys (SHA-256 of the key, hex, comma
  // separated), else certificates of a CA file, else the system's.
  Settings::SetDefault("league.tls", "auto", Form::OneOf({"auto", "on", "off"}));
  Settings::SetDefault("league.tls_ca", "");
  Settings::SetDefault("league.tls_pins", "");
  Settings::SetDefault("links.maker_page", "https://www.lumivale.example/poker");
  Settings::SetDefault("links.feedback_mail", "feedback@lumivale.example");
}

namespace {
// Known before the command line is read.
const bool settingsDeclared = (Networking::RegisterDefaultSettings(), true);
}  // namespace

// Accepts only text that is a non-negative number from end to end. "42" gives 42; "42x" stops the
// parse early, "-5" is negative and a number too large for int64_t sets ec, so those three give
// -1. Callers must test for that, since Daedalus::encryptDecrypt throws on a negative key.
int64_t Networking::DAEDALUS_KEY() {
  RegisterDefaultSettings();
  const std::string text = Settings::Get("league.points_key");
  int64_t key = -1;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), key);
  if (text.empty() || ec != std::errc() || ptr != text.data() + text.size() || key < 0) return -1;
  return key;
}

// The reference is good only until the next SetUi, which may release the object, so fetch it
// afresh for each use.
NetworkingUi& Networking::Ui() { return *currentUi(); }

void AlertNetworkingUi::ShowAlert(const std::string& text) { Iris::ShowMessageWithoutTitle(text); }

void AlertNetworkingUi::AddSignupWaiter() {
  if (signupWaiter() != nullptr) signupWaiter()->AddWaiter();
}

void AlertNetworkingUi::RemoveSignupWaiter() {
  if (signupWaiter() != nullptr) signupWaiter()->RemoveWaiter();
}

void AlertNetworkingUi::UserCreated() {
  if (LeagueRanking::singleton() != nullptr) LeagueRanking::singleton()->UserCreated();
}

// The previous object is returned as a shared_ptr, so the caller keeps it alive and can pass it
// back later to restore it.
std::shared_ptr<NetworkingUi> Networking::SetUi(std::shared_ptr<NetworkingUi> ui) {
  if (!ui) ui = std::make_shared<AlertNetworkingUi>();
  std::shared_ptr<NetworkingUi> previous = currentUi();
  currentUi() = std::move(ui);
  return previous;
}

// Bodies.

namespace {
std::string randomClaim() {
  std::random_device device;
  static constexpr char DIGITS[] = "0123456789abcdef";
  std::string claim;
  while (claim.size() < 64) {
    uint32_t bits = device();
    for (int i = 0; i < 8; ++i, bits >>= 4) claim.push_back(DIGITS[bits & 15]);
  }
  return claim;
}
}  // namespace

std::string Networking::SignupClaim() {
  // One claim per name, kept before it is sent: a retry after a lost reply
  // (even after a restart) proves it is the same game asking.
  Prefs& prefs = Prefs::Current();
  std::string claim = prefs.GetString(CLAIM_PREF);
  if (claim.size() != 64 || prefs.GetString(CLAIM_NAME_PREF) != username()) {
    claim = randomClaim();
    prefs.SetString(CLAIM_PREF, claim);
    prefs.SetString(CLAIM_NAME_PREF, username());
    prefs.Save();
  }
  return claim;
}

Message Networking::CreateUserMessage() {
  return protocol::CreateUserRequest{Util::ReturnDeviceID(), username(), SignupClaim()}.encode();
}

std::string Networking::SecretForUsername() {
  const Prefs& prefs = Prefs::Current();
  if (username().empty() || prefs.GetString("USERNAME") != username()) return {};
  return prefs.GetString(SECRET_PREF);
}

int64_t Networking::NextRequestCounter() {
  Prefs& prefs = Prefs::Current();
  const std::string text = prefs.GetString(COUNTER_PREF);
  int64_t last = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), last);
  if (ec != std::errc() || ptr != text.data() + text.size() || last < 0 || last == std::numeric_limits<int64_t>::max()) last = 0;
  // Never below the clock's milliseconds, so preferences restored from an
  // old copy still send counters the server has not seen.
  const int64_t clock =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  const int64_t next = std::max(last + 1, clock);
  // Kept before the request goes out: a request whose reply is lost, sent
  // again, carries a new counter, even after a restart.
  prefs.SetString(COUNTER_PREF, std::to_string(next));
  prefs.Save();
  return next;
}

Message Networking::AppStartedMessage() {
  // The league screen sends this before it loads the username; the stored one
  // lets an account older than secrets get its own from this device.
  const Prefs& prefs = Prefs::Current();
  const std::string name = username().empty() ? prefs.GetString("USERNAME") : username();
  const std::string secret = !name.empty() && name == prefs.GetString("USERNAME") ? prefs.GetString(SECRET_PREF) : "";
  return protocol::AppStartedRequest{Util::ReturnDeviceID(), name, PushManager::pushToken(), secret}.encode();
}

Message Networking::TournamentParamsMessage() { return protocol::TournamentParamsRequest{}.encode(); }

std::optional<Message> Networking::UpdateUserPointsMessage(int64_t points) {
  const int64_t key = DAEDALUS_KEY();
  if (key < 0) return std::nullopt;
  Bytes record = protocol::encodePointsRecord({username(), points}, key);
  return protocol::UpdatePointsRequest{std::move(record), proofWithCounter()}.encode();
}

Message Networking::NameChangeMessage(const std::string& newName) {
  return protocol::NameChangeRequest{username(), newName, proofWithCounter()}.encode();
}

Message Networking::RevenueAdMessage() {
  // Only the low byte of each experiment number goes out.
  return protocol::AdRevenueRequest{!AppConfig::usingClassic(), AppConfig::params().experimentNum & 0xFF, AppConfig::params().experimentVariation & 0xFF,
                                    AppConfig::usingAndroid() ? 1 : 0}
      .encode();
}

Message Networking::GenerateNamesMessage() { return protocol::GenerateNamesRequest{}.encode(); }

Message Networking::CreateNewLeagueMessage(const std::string& title) {
  return protocol::CreateNewLeagueRequest{username(), title, proofWithCounter()}.encode();
}

Message Networking::SyncStatsMessage() {
  return protocol::SyncStatsRequest{username(), AppConfig::params().experimentVariationID, SecretForUsername()}.encode();
}

// Requests.

void Networking::CreateUser() {
  Ui().AddSignupWaiter();
  // The name to go back to is fixed now, so a later signup cannot change it.
  const std::string previous = usernameBeforeSignup();
  send(
      CreateUserMessage(),
      [previous](Message& response) {
        usernameBeforeSignup() = previous;
        CreateUser0(response);
      },
      [previous] {
        usernameBeforeSignup() = previous;
        NetworkError();
        restoreUsernameAfterFailedSignup();
      });
}

void Networking::SendAppStarted() { send(AppStartedMessage(), &AppStarted0, &IgnoredNetworkError); }

void Networking::SendTournamentParams() { send(TournamentParamsMessage(), &TournamentParams0, &IgnoredNetworkError); }

void Networking::UpdateUserPoints(int64_t points) {
  std::optional<Message> body = UpdateUserPointsMessage(points);
  if (!body) {
    logging::error("league.points_key is not a non-negative number; the points total was not reported");
    return;
  }
  sendOneOfKind(UPDATE_USER_POINTS2, *body, &IgnoredNetworkResult, &IgnoredNetworkError);
}

void Networking::NameChange(const std::string& newName) {
  send(NameChangeMessage(newName), &IgnoredNetworkResult, &IgnoredNetworkError);
}

void Networking::Revenue_Ad() { send(RevenueAdMessage(), &IgnoredNetworkResult, &IgnoredNetworkError); }

void Networking::Revenue_IAP(double /*revenue*/) {}

void Networking::RequestUserNames(MessageCallback onReply, ErrorCallback onError) {
  send(GenerateNamesMessage(), std::move(onReply), std::move(onError));
}

void Networking::CreateNewLeague(const std::string& title, MessageCallback onReply, ErrorCallback onError) {
  send(CreateNewLeagueMessage(title), std::move(onReply), std::move(onError));
}

void Networking::SyncStats(MessageCallback onReply, ErrorCallback onError) {
  sendOneOfKind(SYNC_STATS3, SyncStatsMessage(), std::move(onReply), std::move(onError));
}

// Handlers.

bool Networking::CheckForServerError(Message& response) {
  // Reading the status moves the message on, so after a false result the caller continues with the
  // first field.
  if (response.readByte() == SUCCESS) return false;
  Ui().ShowAlert(SERVER_ERROR_TEXT);
  return true;
}

void Networking::NetworkError() {
  Ui().ShowAlert(NETWORK_ERROR_TEXT);
  Ui().RemoveSignupWaiter();
}

void Networking::IgnoredNetworkError() { Util::Log("IGNORED NETWORK ERROR"); }

// The status is read even here, so that a REFUSED reply still reaches the log.
void Networking::IgnoredNetworkResult(Message& response) { NoteRefusal(response.readByte()); }

void Networking::NoteRefusal(int status) {
  bool& logged = networkingState().refusalLogged;
  if (status != protocol::REFUSED || logged) return;
  logged = true;
  logging::warning("the league server refused a request for want of this account's secret");
  Ui().ShowAlert(SECRET_REFUSED_TEXT);
}

bool Networking::IsIssuedSecret(std::string_view text) {
  if (text.size() != SECRET_LENGTH) return false;
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

void Networking::keepSecret(const std::string& secret) {
  if (secret.empty()) return;
  if (!IsIssuedSecret(secret)) {
    logging::warning("a league reply carried a secret of " + std::to_string(secret.size()) +
                     " bytes that is not of the issued form; it was not kept");
    return;
  }
  Prefs& prefs = Prefs::Current();
  prefs.SetString(SECRET_PREF, secret);
  prefs.Save();
}

void Networking::AppStarted0(Message& response) {
  const int status = response.readByte();
  if (status != SUCCESS) {
    NoteRefusal(status);
    Util::Log("SILENT NETWORKING ERROR OCCURRED");
    return;
  }
  AppConfig::ReadClassicParamsFromServer(response);
  // An account older than secrets gets its own here, once, on the device it
  // was made on. A game that holds one never takes another from this reply:
  // a secret is issued once, so a second one is not the server's.
  const Prefs& prefs = Prefs::Current();
  if (!prefs.GetString("USERNAME").empty() && prefs.GetString(SECRET_PREF).empty()) keepSecret(protocol::readTrailingText(response));
}

void Networking::TournamentParams0(Message& response) {
  // On any other status the parameters are not read, and AppConfig is left as it is.
  if (response.readByte() != SUCCESS) {
    Util::Log("SILENT NETWORKING ERROR OCCURRED");
    return;
  }
  AppConfig::ReadTournamentParamsFromServer(response);
}

void Networking::CreateUser0(Message& response) {
  const int status = response.readByte();
  Ui().RemoveSignupWaiter();
  if (status == SUCCESS) {
    Prefs& prefs = Prefs::Current();
    prefs.SetString("USERNAME", username());
    // A server of the plain layout sends no secret; then none is kept.
    prefs.DeleteKey(SECRET_PREF);
    keepSecret(protocol::CreateUserReply::decode(response).secret);
    prefs.DeleteKey(CLAIM_PREF);
    prefs.DeleteKey(CLAIM_NAME_PREF);
    prefs.Save();
    Ui().UserCreated();
    return;
  }
  if (status == SPECIAL_ERROR) {
    Prefs& prefs = Prefs::Current();
    prefs.DeleteKey(CLAIM_PREF);
    prefs.DeleteKey(CLAIM_NAME_PREF);
    prefs.Save();
  }
  Ui().ShowAlert(status == SPECIAL_ERROR ? NAME_TAKEN_TEXT : NETWORK_ERROR_TEXT);
  restoreUsernameAfterFailedSignup();
}

void Networking::restoreUsernameAfterFailedSignup() { username() = usernameBeforeSignup(); }

}  // namespace lumi
