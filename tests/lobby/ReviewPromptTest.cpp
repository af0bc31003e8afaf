// The review prompt on the injected clock: not on the first day, at most
// twice, once per lobby visit, and what each answer leads to.
#include <gtest/gtest.h>

#include "LobbyFixture.h"
#include "lobby/ReviewPrompt.h"
#include "platform/Links.h"
#include "platform/Util.h"

namespace lumi {
namespace {

constexpr SceneId SCREEN{"Screen"};

class ReviewPromptTest : public test::LobbyTest {
 protected:
  void SetUp() override {
    LobbyTest::SetUp();
    Scenes::Register(SCREEN, [] { Scenes::CreateRoot("Screen"); });
    ASSERT_TRUE(Scenes::LoadNow(SCREEN));
    SceneStack::EnsureInitialised();
  }
  // A lobby visit, then the cashier; true when the prompt came up.
  bool visit() {
    Tables::feedbackAlertPossible() = true;
    ReviewPrompt::CashierOpened();
    return Iris::alertVisible() && Iris::Get().message->text == ReviewPrompt::QUESTION;
  }
  void answer(const std::string& button) {
    const auto labels = Iris::ButtonLabels();
    for (size_t i = 0; i < labels.size(); ++i) {
      if (labels[i] == button) {
        ASSERT_TRUE(Iris::PressButton(static_cast<int>(i)));
        return;
      }
    }
    FAIL() << "no button " << button;
  }
  void close() {
    if (Iris::alertVisible()) Iris::PressCloseBox();
  }
};

TEST_F(ReviewPromptTest, NotOnTheFirstDayThenAskedWithYesInFront) {
  EXPECT_FALSE(visit()) << "the first cashier visit";
  EXPECT_EQ(prefs->GetInt("INITIAL_TIMESTAMP", -1), Util::NowInSeconds());
  clock->Advance(86400);
  EXPECT_FALSE(visit()) << "still the first day";
  clock->Advance(1);
  ASSERT_TRUE(visit());
  EXPECT_EQ(Iris::ButtonLabels(), (std::vector<std::string>{"Yes!", "Not Really", "Not Sure Yet"}));
  EXPECT_TRUE(Iris::Get().CloseBoxShowing());
  // Once per lobby visit.
  close();
  ReviewPrompt::CashierOpened();
  EXPECT_FALSE(Iris::alertVisible());
}

TEST_F(ReviewPromptTest, EachAnswerLeadsWhereItSays) {
  Links::Recorder links;
  clock->Advance(-90000);
  EXPECT_FALSE(visit());
  clock->Advance(90000);

  // Not sure, twice: then never again.
  ASSERT_TRUE(visit());
  answer("Not Sure Yet");
  EXPECT_FALSE(Iris::alertVisible());
  ASSERT_TRUE(visit());
  answer("Not Sure Yet");
  EXPECT_FALSE(visit());
  EXPECT_EQ(prefs->GetInt("REVIEW_PROMPT"), 2);

  // Not really: the mail offer, and the prompt never returns.
  prefs->SetInt("REVIEW_PROMPT", 0);
  ASSERT_TRUE(visit());
  answer("Not Really");
  ASSERT_TRUE(Iris::alertVisible());
  EXPECT_EQ(Iris::Get().message->text, ReviewPrompt::SORRY);
  EXPECT_EQ(Iris::ButtonLabels(), (std::vector<std::string>{"Send Email", "No Thanks"}));
  answer("Send Email");
  ASSERT_EQ(links.opened().size(), 1u);
  EXPECT_EQ(links.opened()[0].rfind("mailto:", 0), 0u);
  EXPECT_NE(links.opened()[0].find("subject=Feedback"), std::string::npos);
  EXPECT_EQ(prefs->GetInt("REVIEW_PROMPT"), 9999);
  EXPECT_FALSE(visit());

  // Yes, then Nah: loves it, asked to review once, then nothing.
  prefs->SetInt("REVIEW_PROMPT", 0);
  ASSERT_TRUE(visit());
  answer("Yes!");
  ASSERT_TRUE(Iris::alertVisible());
  EXPECT_EQ(Iris::Get().message->text, ReviewPrompt::GLAD);
  EXPECT_EQ(Iris::ButtonLabels(), (std::vector<std::string>{"Leave a Review", "Nah"}));
  answer("Nah");
  EXPECT_EQ(prefs->GetInt("LOVES_IT"), 1);
  EXPECT_EQ(prefs->GetInt("REVIEW_PROMPT2"), 1);
  EXPECT_FALSE(visit());
  EXPECT_FALSE(Iris::alertVisible());
}

TEST_F(ReviewPromptTest, RatingPaysItsChipsOnceHoweverOftenItIsPressed) {
  Links::Recorder links;
  const auto file = dir->path() / "prefs";
  Prefs::Use(std::make_shared<Prefs>(file));
  // The screen stays: its step lets the chips pass quietly.
  ReviewPrompt::RateAction(Scenes::FindRoot("Screen"));
  // Paid at once, in the write that marks the app rated.
  Prefs disk(file);
  EXPECT_EQ(disk.GetInt("REVIEWED"), 1);
  EXPECT_EQ(disk.GetString(Bankroll::KEY), "3000");
  // The store's page of this app (a web page on the desktop).
  EXPECT_EQ(ReviewPrompt::StoreLink(), "market://details?id=" + std::string(AppConfig::ANDROID_CLASSIC));
  EXPECT_EQ(links.opened(), std::vector<std::string>{Links::Normalise(ReviewPrompt::StoreLink())});
  // Pressed twice more: the store page again, no more chips.
  ReviewPrompt::RateAction(Scenes::FindRoot("Screen"));
  ReviewPrompt::RateAction(Scenes::FindRoot("Screen"));
  EXPECT_EQ(links.opened().size(), 3u);
  EXPECT_EQ(Bankroll::ReturnBankroll(), 3000);
  frames(11 * 60);
  EXPECT_FALSE(Tables::addReviewChips());
  SceneStack::PushScene(Tables::SCENE);
  frames(2);
  EXPECT_EQ(Bankroll::ReturnBankroll(), 3000) << "the lobby pays nothing more";
  EXPECT_FALSE(Iris::alertVisible()) << "nor says anything";
  Prefs::Use(prefs);
}

TEST_F(ReviewPromptTest, RatingFromAScreenThatGoesIsAnnouncedByTheLobby) {
  Links::Recorder links;
  SceneStack::PushScene(Tables::SCENE);
  frames(2);
  ReviewPrompt::RateAction(Scenes::FindRoot(Tables::SCENE));
  EXPECT_EQ(Bankroll::ReturnBankroll(), 3000);
  reloadLobby();
  EXPECT_EQ(Bankroll::ReturnBankroll(), 3000);
  ASSERT_TRUE(Iris::alertVisible());
  EXPECT_EQ(Iris::Get().message->text, "2000 chips have been added to your bankroll.");
  frames(11 * 60);
  EXPECT_EQ(Bankroll::ReturnBankroll(), 3000);
}

}  // namespace
}  // namespace lumi
