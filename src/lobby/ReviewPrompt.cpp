/*
 * Decides when to ask for an opinion of the app and carries out the answers. Its memory is a
 * handful of integer preferences, saved as soon as they change, so what was asked and answered
 * outlasts the session. CashierOpened applies the limits and shows the question, whose buttons
 * lead to the other steps. The REVIEWED mark ends the questions and also decides whether
 * RateAction still pays chips.
 */
#include "lobby/ReviewPrompt.h"

#include "engine/AppConfig.h"
#include "engine/Wallet.h"
#include "lobby/Tables.h"
#include "platform/Device.h"
#include "platform/FrameLoop.h"
#include "platform/Links.h"
#include "platform/Prefs.h"
#include "platform/Settings.h"
#include "platform/Util.h"
#include "ui/Iris.h"
#include "util/Log.h"

namespace lumi {
namespace {

void setInt(const char* key, int value) {
  Prefs::Current().SetInt(key, value);
  Prefs::Current().Save();
}

}  // namespace

void ReviewPrompt::CashierOpened() {
  Prefs& prefs = Prefs::Current();
  if (Util::VariableSeenFirstTime("FIRST TIME OPENING APP")) setInt("INITIAL_TIMESTAMP", Util::NowInSeconds());
  // On the first visit the stamp has just been written, so the difference is about 0 and nothing
  // is asked.
  if (Util::NowInSeconds() - prefs.GetInt("INITIAL_TIMESTAMP", 0) < FIRST_DAY_SECONDS) return;
  if (!Tables::feedbackAlertPossible() || prefs.GetInt("REVIEWED", 0) != 0) return;
  // A user who has said yes skips the question; YesAction limits its own message.
  if (prefs.GetInt("LOVES_IT", 0) == 1) {
    YesAction();
    return;
  }
  // Counts the times the question was shown, not answered: it appears at 0 and 1 and stops at 2.
  const int n = prefs.GetInt("REVIEW_PROMPT", 0);
  if (n > 1) return;
  setInt("REVIEW_PROMPT", n + 1);
  Iris::SetMessageWithoutTitle(QUESTION);
  Iris::AddButton("Not Sure Yet", [] { NotSureAction(); });
  Iris::AddButton("Not Really", [] { NoAction(); });
  Iris::AddButton("Yes!", [] { YesAction(); });
  Iris::Show();
  Tables::feedbackAlertPossible() = false;
}

void ReviewPrompt::YesAction() {
  setInt("LOVES_IT", 1);
  // The request for a review is shown once, however often this step is reached.
  const int m = Prefs::Current().GetInt("REVIEW_PROMPT2", 0);
  if (m > 0) return;
  setInt("REVIEW_PROMPT2", m + 1);
  Iris::SetMessageWithoutTitle(GLAD);
  Iris::AddButton("Nah", nullptr);
  Iris::AddButton("Leave a Review", [] { JustLeaveReview(); });
  Iris::Show();
  AppConfig::LogEvent("loves_yes");
}

void ReviewPrompt::NoAction() {
  // Far above the limit CashierOpened tests, so the question does not come back.
  setInt("REVIEW_PROMPT", 9999);
  Iris::SetMessageWithoutTitle(SORRY);
  Iris::AddButton("No Thanks", nullptr);
  Iris::AddButton("Send Email", [] { EmailAction(); });
  Iris::Show();
  AppConfig::LogEvent("loves_no");
}

// Stores nothing, so the count alone decides whether the question is put again.
void ReviewPrompt::NotSureAction() { AppConfig::LogEvent("loves_maybe"); }

std::string ReviewPrompt::StoreLink() {
  const std::string id = Device::ApplicationIdentifier();
  if (AppConfig::usingAndroid()) return "market://details?id=" + id;
  return "itms-apps://apps.apple.com/app/" + id;
}

void ReviewPrompt::JustLeaveReview() {
  // Marked before the page is tried, whether or not it opens; RateAction pays nothing after this.
  setInt("REVIEWED", 1);
  if (!Links::Open(StoreLink())) logging::warning("the store page could not be opened");
}

void ReviewPrompt::EmailAction() {
  const std::string mail = "mailto:" + Settings::Get("links.feedback_mail") + "?subject=Feedback";
  if (!Links::Open(mail)) logging::warning("the feedback mail could not be opened");
}

void ReviewPrompt::RateAction(SceneObject* owner) {
  if (Prefs::Current().GetInt("REVIEWED", 0) == 0) {
    // Paid in the write that marks the app rated: once, however often the
    // control is pressed and wherever the game is stopped.
    Wallet::Current().credit(ChipReason::ReviewChips, Tables::REVIEW_CHIPS,
                             [](Prefs& prefs) { prefs.SetInt("REVIEWED", 1); });
    // Said quietly by this screen's step, or by the lobby if it is gone by then.
    Tables::addReviewChips() = true;
    if (owner != nullptr) FrameLoop::Main().Invoke(owner, REVIEW_CHIPS_SECONDS, [] { Tables::addReviewChips() = false; });
  }
  // Opened on every press, including those after the chips were paid.
  if (!Links::Open(StoreLink())) logging::warning("the store page could not be opened");
}

}  // namespace lumi
