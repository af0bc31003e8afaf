#pragma once
// Whether the user loves the app: asked when the cashier opens, at most
// twice per install, at most once per lobby visit, never in the first day
// after the first cashier visit; it leads to the store's review page or to
// a feedback mail. The cashier calls CashierOpened; the rest are the steps.
#include <string>

namespace lumi {

class SceneObject;

class ReviewPrompt {
 public:
  static constexpr int FIRST_DAY_SECONDS = 86401;
  static constexpr float REVIEW_CHIPS_SECONDS = 10;
  static constexpr const char* QUESTION = "Do You Love This App?";
  static constexpr const char* GLAD =
      "Glad you love the app!\n\nWould you please rate the app, or leave a review? It would really help out.\n\nAnd we read "
      "every review so any suggestions you have will definitely be seen.";
  static constexpr const char* SORRY =
      "Sorry to Hear It!\n\nWould you like to send us an email letting us know why you don't love this app?";

  // The cashier's start: records the first visit, then maybe asks.
  static void CashierOpened();
  static void YesAction();
  static void NoAction();
  static void NotSureAction();
  static void JustLeaveReview();
  static void EmailAction();
  // Rate for chips: 2,000 chips the first time, paid at once; the screen
  // that offered it lets 10 s pass quietly, else the next lobby says so.
  static void RateAction(SceneObject* owner);
  // The store's page of the running app.
  static std::string StoreLink();
};

}  // namespace lumi
