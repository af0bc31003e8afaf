/*
 * Keeps the hero's standing in her league current: it asks the server for standings, holds the
 * last good ones and draws her rank, points and nearest rivals. What is held lives in the session
 * and outlasts the views, which are rebuilt with each lobby visit and reached through singleton().
 * Start picks the introduction, the call to action or the bar. Update then runs frame, which
 * redraws on new standings or points, ends the league when its time is up and otherwise asks again
 * at intervals. Replies store the standings and raise a flag for the next frame to draw.
 * Preferences carry the end time, last rank and title between launches.
 */
#include "league/LeagueRanking.h"

#include <cmath>
#include <exception>
#include <stdexcept>

#include "engine/AppConfig.h"
#include "engine/Bits.h"
#include "engine/PlayerStats.h"
#include "league/LeagueNames.h"
#include "league/LeagueSignup.h"
#include "league/LeagueSummary.h"
#include "league/Networking.h"
#include "platform/AppFocus.h"
#include "platform/Device.h"
#include "platform/Prefs.h"
#include "platform/Session.h"
#include "platform/Util.h"
#include "ui/CustomScroller.h"
#include "ui/Iris.h"
#include "ui/WaitIndicator.h"
#include "util/Log.h"
#include "util/StringUtils.h"

namespace lumi {

namespace {
// One per session. The singleton is null while no panel exists, so the static network callbacks
// check it before touching a view, yet still record their result in the state.
struct LeagueRankingState {
  LeagueRanking::State state;
  LeagueRanking* singleton = nullptr;
};

LeagueRankingState& leagueRankingState() { return Session::Current().state<LeagueRankingState>(); }
}  // namespace

LeagueRanking::State& LeagueRanking::state() { return leagueRankingState().state; }
LeagueRanking*& LeagueRanking::singleton() { return leagueRankingState().singleton; }

namespace {

// Coming back to the foreground asks for fresh standings at the next frame.
const bool focusRegistered = (AppFocus::Listen([](bool inFocus) {
                                if (inFocus && !LeagueRanking::state().statsUpdatePending) LeagueRanking::state().lastStatsUpdateTime = 0;
                              }),
                              true);

Prefs& prefs() { return Prefs::Current(); }

// Saves at once, so flags such as NEED_TO_CREATE_LEAGUE survive the app being closed right after.
void setInt(const std::string& key, int value) {
  prefs().SetInt(key, value);
  prefs().Save();
}

// These small helpers accept null, so the code below can run with some views not built.
void show(SceneObject* o, bool on) {
  if (o != nullptr) o->SetActive(on);
}
bool showing(const SceneObject* o) { return o != nullptr && o->activeSelf(); }

void setText(TextLabel* label, const std::string& text) {
  if (label != nullptr) label->text = text;
}

// The hue wraps into 0 to 1, so any number will do. For h 0.5, s 0.6, v 0.54: c is 0.324, h * 6 is
// 3, which makes x 0.324 as well, and m is 0.216, giving red 0.216 with green and blue 0.54.
Color hsv(float h, float s, float v) {
  h = h - std::floor(h);
  const float c = v * s;
  const float x = c * (1 - std::fabs(std::fmod(h * 6, 2.0f) - 1));
  const float m = v - c;
  float r = 0, g = 0, b = 0;
  switch (static_cast<int>(h * 6) % 6) {
    case 0: r = c, g = x; break;
    case 1: r = x, g = c; break;
    case 2: g = c, b = x; break;
    case 3: g = x, b = c; break;
    case 4: r = x, b = c; break;
    default: r = c, b = x; break;
  }
  return {r + m, g + m, b + m, 1};
}

// The first character of a name (whole, in UTF-8).
std::string firstCharacter(const std::string& name) {
  if (name.empty()) return "";
  const auto lead = static_cast<unsigned char>(name[0]);
  // The lead byte's high bits tell the length: 0xC3 shifted right by 5 is 6, so two bytes. A byte
  // that cannot lead counts as one, and the length is cut to the name's size when the name ends
  // early.
  size_t len = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
  return name.substr(0, std::min(len, name.size()));
}

// The fraction made from the name is the same each time, which gives opponents level on points a
// steady order. Redraw takes the floor to get back to whole points.
float rankedPoints(int64_t p, const std::string& name) {
  return static_cast<float>(static_cast<double>(p) + Bits::hashFloat(name) / 100.0);
}

}  // namespace

// Clears the registration only if it is this object's own. The local that Build fills is destroyed
// after the real panel has been added and must not unregister it.
LeagueRanking::~LeagueRanking() {
  if (singleton() == this) singleton() = nullptr;
}

void LeagueRanking::Awake() {
  // The views are rebuilt with each visit to the lobby; the newest is the one.
  singleton() = this;
  // A flag left over from an earlier visit would keep the focus listener from asking for fresh
  // standings.
  state().statsUpdatePending = false;
  show(leagueInfo, false);
  // A later visit draws the standings held at once: no spinner over them.
  if (waitIndicator != nullptr && !state().leagueStats) waitIndicator->AddWaiter();
}

void LeagueRanking::OnDestroy() {
  if (singleton() == this) singleton() = nullptr;
}

// The wish is kept in the state as well, so Start can apply it to views that are built later.
void LeagueRanking::ShowLeagueRanking() {
  state().shown = true;
  if (singleton() != nullptr) singleton()->object()->SetActive(true);
}

void LeagueRanking::HideLeagueRanking() {
  state().shown = false;
  if (singleton() != nullptr) singleton()->object()->SetActive(false);
}

// The larger of the two stored totals counts: an integer of 2147483647 beside a text of
// "3000000000" gives 3000000000. The text must be a number to its last character, so "12x" is
// ignored, and a negative result becomes 0.
int64_t LeagueRanking::ReturnUserPoints() {
  int64_t points = prefs().GetInt("UserPoints", 0);
  const std::string text = prefs().GetString("UserPointsLong", "0");
  try {
    size_t used = 0;
    const int64_t stored = std::stoll(text, &used);
    if (used == text.size()) points = std::max(points, stored);
  } catch (const std::exception&) {
    // A damaged text counts as no points beyond the integer preference.
  }
  return std::max<int64_t>(points, 0);
}

// The resting alphas are read before any pop can run, because a pop sets its label's alpha to 1
// and the original value would be lost. A missing label counts as 1.
void LeagueRanking::Start() {
  initialPointsAlpha_ = heroPoints != nullptr ? heroPoints->color.a : 1;
  initialRankAlpha_ = rankText != nullptr ? rankText->color.a : 1;
  initialOpponentPointsAlphaBelow_ = pointsBelow != nullptr ? pointsBelow->color.a : 1;
  initialOpponentPointsAlphaAbove_ = pointsAbove != nullptr ? pointsAbove->color.a : 1;
  object()->SetActive(state().shown);
  startOnce();
}

// The first visit of a session does the one-time work: the start report, the stored username, the
// introduction and a league still to be created. Later visits skip that and only choose which view
// to show.
void LeagueRanking::startOnce() {
  const bool firstVisit = !state().startedOnce;
  state().startedOnce = true;
  if (firstVisit) Networking::SendAppStarted();
  const bool serversUpdated = firstVisit && Util::VariableSeenFirstTime("new poker servers_7");
  // Loaded before the introduction, so a hero who already has a name keeps
  // reporting her points while it shows.
  if (firstVisit) Networking::username() = prefs().GetString("USERNAME", "");
  if (firstVisit && Util::VariableSeenFirstTime("LEAGUE_INTRO") && Device::ApplicationIdentifier() != "lumivale.ios.Poker") {
    show(leagueOnboarding, true);
    show(leagueInfoBar, false);
    return;
  }
  if (Networking::username().empty()) {
    show(callToAction, true);
    show(leagueInfoBar, false);
    return;
  }
  show(callToAction, false);
  show(leagueInfoBar, true);
  if (serversUpdated) {
    Networking::Ui().ShowAlert(SERVERS_UPDATED_TEXT);
    setInt("NEED_TO_CREATE_LEAGUE", 1);
  }
  // The flag is set just above or left from a creation that failed earlier, which is how a failed
  // one is tried again at a later launch.
  if (firstVisit && prefs().GetInt("NEED_TO_CREATE_LEAGUE", 0) == 1) {
    // UpdateSecondsRemaining keeps an end time that is already set, so the old one has to go
    // before the new league's can be stored.
    setInt("LEAGUE_END_TIME", 0);
    CreateNewLeague();
  }
  // A later visit draws what is held at once, and a result not yet
  // acknowledged comes up again on the new views.
  if (state().leagueStats) state().leagueStatsUpdated = true;
  if (LeagueSummary::leagueHasEnded()) LeagueEnded();
}

void LeagueRanking::Update(float dt) {
  animatePops(dt);
  // An error in one frame is logged and goes no further, so the next frame still runs.
  try {
    frame();
  } catch (const std::exception& e) {
    const std::string line = std::string("ERROR PROCESSING LEAGUE STATS: #") + Networking::username() + "#\n" + e.what();
    Util::Log(line);
    logging::warning(line);
  }
}

// The order matters: new standings are drawn first, then the end time is checked, and only then
// may more be requested. Nothing runs while a result is up, or before the hero has a name and has
// left the introduction.
void LeagueRanking::frame() {
  if (LeagueSummary::leagueHasEnded()) return;
  if (showing(leagueOnboarding) || showing(callToAction) || Networking::username().empty()) return;
  const int64_t total = ReturnUserPoints();
  const int64_t previous = state().lastProcessedPoints;
  state().lastProcessedPoints = total;
  // The first good reply after a failure is what brings the bar back in place of the offline
  // message.
  if (state().leagueStatsUpdated) {
    show(leagueInfoBar, true);
    show(leagueInfo, true);
    show(offlineMessage, false);
  }
  // Points won between two replies also cause a redraw, against the standings already held.
  if (state().leagueStats && (state().leagueStatsUpdated || total != previous)) {
    state().leagueStatsUpdated = false;
    redraw(total, previous);
  }
  const int32_t end = prefs().GetInt("LEAGUE_END_TIME", 0);
  const int32_t now = Util::NowInSeconds();
  // An end time of 0 means it is not known yet, not that it has passed. LeagueEnded raises the
  // flag tested at the top of frame, so this branch is not entered again while the result is up.
  if (end != 0 && end - now <= 0) {
    state().usingFrozenData = false;
    LeagueEnded();
    return;
  }
  setText(remainingTime, end != 0 ? Util::TimestampFromSeconds(end - now) : "");
  // While a league is being created, none are asked for and any held are dropped.
  if (state().creatingNewLeague) {
    state().usingFrozenData = false;
    state().leagueStats.reset();
  } else if (state().usingFrozenData) {
    // Frozen standings are not asked for again.
  } else if (now - state().lastStatsUpdateTime > STATS_INTERVAL_SECONDS) {
    UpdateStats();
  }
}

void LeagueRanking::redraw(int64_t total, int64_t previous) {
  const protocol::Standings& stats = *state().leagueStats;
  const std::string& title = stats.title;
  setText(leagueTitle, title);
  // Stored because the standings table and the league-ended screen take the title from this
  // preference, not from the reply.
  prefs().SetString(LeagueNames::PREF, title);
  prefs().Save();
  // League points are the total less the standings' base: 5200 on a base of 5000 gives 200. A
  // total below the base is used whole, so the result is not negative.
  int64_t points = total - stats.basePoints;
  if (points < 0) points = total;
  const auto c = static_cast<float>(points);
  // Rank is one more than the number of opponents at or above the hero, so a level one counts as
  // ahead. With 200 points against 250, 200 and 90 she is third. The values of 1e14 either way
  // stand for no neighbour found.
  int rank = 1;
  float upper = 1e14f, lower = -1e14f;
  std::string above, below;
  for (const auto& row : stats.rows) {
    const std::string& name = row.name;
    const float r = rankedPoints(row.points, name);
    if (r >= c) ++rank;
    // Neighbours are judged on whole points, so a level opponent is neither above nor below. By
    // the fraction alone it would be taken as above, with a gap of 0.
    const auto whole = static_cast<int64_t>(std::floor(r));
    if (r < upper && whole > points) upper = r, above = name;
    if (r > lower && whole < points) lower = r, below = name;
  }
  state().usingFrozenData = stats.frozen;
  setText(rankText, StringUtils::RankString(rank));
  setInt("LAST_RANK", rank);
  setText(heroPoints, points >= 10000 ? StringUtils::NumericAbbreviation(points)
                                      : StringUtils::NumericAbbreviation(points) + " points");
  // A previous value of -1 means nothing has been drawn yet, so the first drawing does not pop.
  if (previous != -1 && total != previous) pop(heroPoints, 1.5f, initialPointsAlpha_);
  if (state().lastProcessedRank != -1 && rank != state().lastProcessedRank) pop(rankText, 2.5f, initialRankAlpha_);
  const bool summarySeen = prefs().GetInt("LEAGUE_SUMMARY_SEEN", 0) != 0;
  const bool hasAbove = upper < 1e14f, hasBelow = lower > -1e14f;
  auto disc = [](Sprite* circle, TextLabel* initial, const std::string& name) {
    if (circle != nullptr) circle->color = hsv(static_cast<float>(Bits::hashFloat(name)), 0.6f, 0.54f);
    if (initial == nullptr) return;
    initial->text = firstCharacter(name);
    const bool lowerCase = !name.empty() && name[0] >= 'a' && name[0] <= 'z';
    const float s = lowerCase ? 1.0f : 0.85f;
    initial->object()->localScale = {s, s, 1};
  };
  if (hasBelow) {
    show(tapToSeeRankings1, false);
    show(opponentBelow, true);
    setText(nameBelow, below);
    // The fraction in the lower value would make the floor one too small: 100 - 90.004 is 9.996,
    // which would show 9. Adding 0.9 gives 10.896 and so 10. The gap above needs no such help, as
    // the fraction there only adds to it.
    setText(pointsBelow, "-" + StringUtils::NumericAbbreviation(static_cast<int64_t>(std::floor(c - lower + 0.9f))));
    if (state().lastProcessedLowerPoints != -1 && state().lastProcessedLowerPoints != lower)
      pop(pointsBelow, 2.5f, initialOpponentPointsAlphaBelow_);
    disc(circleBelow, initialBelow, below);
  } else {
    setText(nameBelow, "");
    setText(pointsBelow, "");
    show(opponentBelow, false);
    // With no neighbour on either side only the upper hint appears, so the same words are not
    // shown twice. Once the table has been opened neither comes back.
    show(tapToSeeRankings1, hasAbove && !summarySeen);
  }
  if (hasAbove) {
    show(tapToSeeRankings2, false);
    show(opponentAbove, true);
    setText(nameAbove, above);
    setText(pointsAbove, "+" + StringUtils::NumericAbbreviation(static_cast<int64_t>(std::floor(upper - c))));
    if (state().lastProcessedHigherPoints != -1 && state().lastProcessedHigherPoints != upper)
      pop(pointsAbove, 2.5f, initialOpponentPointsAlphaAbove_);
    disc(circleAbove, initialAbove, above);
  } else {
    setText(nameAbove, "");
    setText(pointsAbove, "");
    show(opponentAbove, false);
    show(tapToSeeRankings2, !summarySeen);
  }
  // Stored only after the comparisons above, which need the values of the drawing before.
  state().lastProcessedRank = rank;
  state().lastProcessedLowerPoints = lower;
  state().lastProcessedHigherPoints = upper;
  // An open standings table is drawn again from the new block, after its title is stored.
  if (showing(leagueSummaryCanvas)) ShowLeagueSummary();
}

// Starts the label enlarged and opaque; animatePops brings it back to size 1 and its resting
// alpha.
void LeagueRanking::pop(TextLabel* label, float scale, float restingAlpha) {
  if (label == nullptr) return;
  label->object()->localScale = {scale, scale, 1};
  label->color.a = 1;
  pops_.push_back({label->object(), label, scale, restingAlpha, 0});
}

void LeagueRanking::animatePops(float dt) {
  constexpr float SECONDS = 0.25f;
  for (auto it = pops_.begin(); it != pops_.end();) {
    // An entry whose object is gone is dropped before its label is touched.
    if (!it->object) {
      it = pops_.erase(it);
      continue;
    }
    it->t = std::min(SECONDS, it->t + dt);
    const float f = it->t / SECONDS;
    const float s = it->scale + (1 - it->scale) * f;
    it->object->localScale = {s, s, 1};
    it->label->color.a = 1 + (it->alpha - 1) * f;
    if (it->t >= SECONDS) {
      it = pops_.erase(it);
    } else {
      ++it;
    }
  }
}

void LeagueRanking::UpdateStats() {
  if (Networking::username().size() < 3 || LeagueSummary::leagueHasEnded() || prefs().GetString("USERNAME", "").empty()) return;
  state().statsUpdatePending = true;
  // Stamped when the request is sent, not when it is answered, so a failed one also waits for the
  // interval before the next try.
  state().lastStatsUpdateTime = Util::NowInSeconds();
  ++state().statsRequests;
  Networking::SyncStats(&SyncStats0, &LeagueStatsNetworkError);
}

// The reply is a status byte followed by a block of standings. Any status but success is noted and
// then treated like a network failure.
void LeagueRanking::SyncStats0(Message& response) {
  state().statsUpdatePending = false;
  if (singleton() != nullptr && singleton()->waitIndicator != nullptr) singleton()->waitIndicator->RemoveWaiter();
  const int status = response.readByte();
  if (status != Networking::SUCCESS) {
    Networking::NoteRefusal(status);
    LeagueStatsNetworkError();
    return;
  }
  try {
    Message block(response.readBytes());
    // Decoding is finished before the state is touched, so a block that throws leaves the earlier
    // standings as they were. The seconds are copied out before the standings are moved.
    protocol::Standings standings = protocol::decodeStandings(block);
    const int32_t seconds = standings.secondsLeft;
    state().leagueStats = std::move(standings);
    UpdateSecondsRemaining(seconds);
    state().leagueStatsUpdated = true;
    state().offline = false;
    ++state().statsVersion;
  } catch (const std::exception& e) {
    const std::string line = std::string("ERROR PROCESSING LEAGUE STATS: #") + Networking::username() + "#\n" + e.what();
    Util::Log(line);
    logging::warning(line);
    return;
  }
}

// Serves both as the failure callback and for refused replies. The state is updated even with no
// panel; the held standings are kept.
void LeagueRanking::LeagueStatsNetworkError() {
  state().statsUpdatePending = false;
  state().offline = true;
  ++state().statsFailures;
  if (singleton() == nullptr) return;
  show(singleton()->leagueInfoBar, false);
  show(singleton()->offlineMessage, true);
}

// Turns a duration into a clock time: 600 seconds left at 1000 gives 1600. The first value stays,
// so later replies do not shift the countdown; it must be set to 0 before another league's end can
// be taken.
void LeagueRanking::UpdateSecondsRemaining(int32_t secondsRemaining) {
  if (prefs().GetInt("LEAGUE_END_TIME", 0) != 0) return;
  setInt("LEAGUE_END_TIME", Util::NowInSeconds() + secondsRemaining);
}

void LeagueRanking::CreateNewLeague() {
  state().creatingNewLeague = true;
  // What is held belongs to the league being left, even if no frame runs before the reply.
  state().leagueStats.reset();
  state().usingFrozenData = false;
  // Cleared before sending, and set again by the failure callback.
  setInt("NEED_TO_CREATE_LEAGUE", 0);
  // Matched by one RemoveWaiter in either callback, so the two must stay in step with this call.
  if (singleton() != nullptr && singleton()->waitIndicator != nullptr) singleton()->waitIndicator->AddWaiter();
  ++state().newLeagueRequests;
  Networking::CreateNewLeague(LeagueNames::Current(), &CreateNewLeague0, &CreateNewLeagueNetworkError);
}

void LeagueRanking::CreateNewLeague0(Message& response) {
  if (singleton() != nullptr && singleton()->waitIndicator != nullptr) singleton()->waitIndicator->RemoveWaiter();
  Networking::NoteRefusal(response.readByte());
  // Cleared whatever the status was, or frame would go on dropping standings and never ask for new
  // ones.
  state().creatingNewLeague = false;
}

void LeagueRanking::CreateNewLeagueNetworkError() {
  if (singleton() != nullptr && singleton()->waitIndicator != nullptr) singleton()->waitIndicator->RemoveWaiter();
  state().creatingNewLeague = false;
  setInt("NEED_TO_CREATE_LEAGUE", 1);
  Networking::Ui().ShowAlert(NEW_LEAGUE_FAILED_TEXT);
}

// Works from the stored title and last rank alone, so the result can also be shown on new views by
// startOnce, where standings may not be held.
void LeagueRanking::LeagueEnded() {
  LeagueSummary::leagueHasEnded() = true;
  show(leagueEndedCanvas, true);
  show(leagueInfoBar, false);
  const std::string title = LeagueNames::Current();
  const int rank = prefs().GetInt("LAST_RANK", 0);
  setText(leagueEndedInfo1, "The " + LeagueNames::ShortName(title) + " League has ended.");
  setText(leagueEndedInfo2, "You wound up ranking " + StringUtils::RankString(rank) + " in the League!");
  // Places 1 to 5 win chips. Below them the wording depends on the place: 21 and lower drop a
  // league unless already at the bottom, and the rest are told to try again.
  if (rank < 6) {
    const int reward = LeagueSummary::Reward(title, rank);
    setInt("LEAGUE_CHIPS_WON", reward);
    setText(leagueEndedInfo3, "You've won " + StringUtils::NumericAbbreviation(reward) +
                                  (LeagueNames::CanMoveUp() ? " chips and moved up to the next League!" : " chips!"));
    setText(leagueEndedOKButton, "Cool!");
    show(fallingChips, true);
  } else {
    setText(leagueEndedOKButton, "Got It!");
    show(fallingChips, false);
    setText(leagueEndedInfo3, rank > 20 && LeagueNames::CanMoveDown()
                                  ? "As one of the lowest five ranks, you've dropped down to the next League."
                                  : "Next time, rank top 5 and win free chips and a promotion to the next League!");
  }
}

void LeagueRanking::LeagueEndedButton() {
  show(leagueEndedCanvas, false);
  LeagueSummary::LeagueHasPossiblyEnded0();
  // The bar comes back with the next league's first standings.
  state().leagueStatsUpdated = false;
}

void LeagueRanking::ShowLeagueSummary() {
  if (showing(offlineMessage) || showing(leagueOnboarding)) return;
  setInt("LEAGUE_SUMMARY_SEEN", 1);
  show(tapToSeeRankings1, false);
  show(tapToSeeRankings2, false);
  const std::string heading = SummaryTitle();
  setText(leagueSummaryTitle, heading);
  // The two ends of the ladder are recognised by the finished heading, so a change to the wording
  // in SummaryTitle has to be made here too.
  show(promotion, heading != "Elite High Rankings");
  show(demotion, heading != "Amateur Low Rankings");
  if (!state().leagueStats) {
    LeagueSummary::leagueHasEnded() = true;
    LeagueSummary::LeagueHasPossiblyEnded0();
    return;
  }
  // The scroller's content points at this member, so it is filled before the scroller is told to
  // update.
  summaryRows = SummaryRows(*state().leagueStats);
  if (leagueSummaries != nullptr && leagueSummaries->contentGenerator != nullptr)
    leagueSummaries->contentGenerator->UpdateScrollerContent();
  show(leagueSummaryCanvas, true);
}

std::string LeagueRanking::SummaryTitle() { return LeagueNames::ShortName(LeagueNames::Current()) + " Rankings"; }

// Returns SUMMARY_ROWS rows however many players there are; places without a player stay as
// default rows. The hero is not among the opponents the server lists by her own points here, but
// is put in with the points worked out on the device.
std::vector<LeagueRanking::SummaryRow> LeagueRanking::SummaryRows(const protocol::Standings& stats) {
  const std::string title = LeagueNames::Current();
  const int64_t total = ReturnUserPoints();
  int64_t points = total - stats.basePoints;
  if (points < 0) points = total;
  const auto k = static_cast<int32_t>(stats.rows.size());
  std::vector<std::pair<std::string, double>> list;
  list.emplace_back(Networking::username(), static_cast<double>(points));
  for (const auto& row : stats.rows) {
    const std::string& name = row.name;
    const int64_t p = row.points;
    // An opponent with as many points as the hero is listed ahead of her.
    const double extra = name == Networking::username() ? 0.0 : 0.5;
    list.emplace_back(name, static_cast<double>(p) + extra + Bits::hashFloat(name) / 100.0);
  }
  // Highest first. An opponent level with the hero at 200 sorts as 200.5 and a little more, while
  // one on 199 stays below her; the floor taken further down removes the extra again.
  std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  std::vector<SummaryRow> rows(SUMMARY_ROWS);
  // Only what is displayed changes: the hero's row is still found by the username, and the
  // username is shown when no new name is stored.
  const std::string displayName = prefs().GetString("NEW_USERNAME", Networking::username());
  for (int i = 0; i < SUMMARY_ROWS; ++i) {
    if (i > k || static_cast<size_t>(i) >= list.size()) continue;
    SummaryRow& row = rows[static_cast<size_t>(i)];
    const auto& [name, value] = list[static_cast<size_t>(i)];
    row.place = StringUtils::RankString(i + 1);
    row.user = name;
    row.points = StringUtils::NumericAbbreviation(static_cast<int64_t>(std::floor(value)));
    row.reward = i < 5 ? StringUtils::NumericAbbreviation(LeagueSummary::Reward(title, i + 1)) : "";
    if (name == Networking::username()) {
      row.user = displayName + " (you)";
      row.isUser = true;
    }
  }
  return rows;
}

void LeagueRanking::HideLeagueSummary() { show(leagueSummaryCanvas, false); }

// A hero who already has a name, as after the introduction, skips the signup and goes straight to
// the bar.
void LeagueRanking::OpenSignup() {
  show(leagueOnboarding, false);
  if (!Networking::username().empty()) {
    UserCreated();
    return;
  }
  show(callToAction, false);
  show(leagueOnboardingCanvas, true);
  if (signup != nullptr) signup->RequestUserNames();
}

void LeagueRanking::CloseSignup() {
  show(leagueOnboardingCanvas, false);
  show(callToAction, Networking::username().empty());
}

void LeagueRanking::UserCreated() {
  show(callToAction, false);
  show(leagueInfoBar, true);
  show(leagueOnboardingCanvas, false);
  show(leagueOnboarding, false);
  show(offlineMessage, false);
  // The first standings are asked for at once.
  state().lastStatsUpdateTime = 0;
}

// The first match wins, so the order is the priority: a league-ended screen is reported even if
// the device is also offline. The view flags tested are the objects' own.
std::string LeagueRanking::StateName() const {
  if (showing(leagueEndedCanvas)) return "ended";
  if (showing(leagueOnboardingCanvas)) return "signup";
  if (showing(leagueOnboarding)) return "introduction";
  if (showing(callToAction)) return "no username";
  if (state().creatingNewLeague) return "creating";
  if (showing(offlineMessage)) return "offline";
  if (!state().leagueStats || !showing(leagueInfo)) return "waiting";
  if (state().usingFrozenData) return "frozen";
  return "live";
}

}  // namespace lumi
