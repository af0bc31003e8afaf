/*
 * Plays the showcase scene headless and checks what a viewer would see: the cards, the labels and
 * the pot. Two tests build the scene, run it for 900 frames so the deal can finish, then act
 * through the pointer or the keys and read the outcome from objects found by path or name. The
 * third checks which scene is chosen at the start. Sound handler, pointer and key actions are
 * global, so the fixture sets them up before a test and clears them after it.
 */
#include <gtest/gtest.h>

#include "platform/EntryScene.h"
#include "platform/Keys.h"
#include "platform/PointerInput.h"
#include "platform/Scenes.h"
#include "support/TestSupport.h"
#include "table/Showcase.h"

namespace lumi {
namespace {

// The showcase played headless: animation queues, pictures and pointer input
// together, frame by frame.
class ShowcaseTest : public test::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    // The handler captures this fixture, so TearDown must clear it before the fixture is gone.
    CustomAnimation::soundHandler = [this](const std::string& name) { sounds.push_back(name); };
    PointerInput::Main().Reset();
    PointerInput::Main().SetScreen(720, 1280, 1);
    KeyActions::Reset();
  }
  void TearDown() override {
    CustomAnimation::soundHandler = nullptr;
    KeyActions::Reset();
    PointerInput::Main().Reset();
    WorldTest::TearDown();
  }
  // Gives the live sprites under the Table root whose names start with the prefix, at any depth.
  std::vector<SceneObject*> named(const std::string& prefix) {
    std::vector<SceneObject*> out;
    collect(Scenes::FindRoot("Table"), prefix, out);
    return out;
  }
  static void collect(SceneObject* o, const std::string& prefix, std::vector<SceneObject*>& out) {
    if (o == nullptr || o->destroyed()) return;
    // A match does not end the search: its children are still visited, so nested matches count
    // too.
    if (o->name.rfind(prefix, 0) == 0 && o->Get<Sprite>() != nullptr) out.push_back(o);
    for (const auto& c : o->children()) collect(c.get(), prefix, out);
  }
  // Null when the path or its label is missing, so check the result before reading its text.
  TextLabel* label(const std::string& path) {
    SceneObject* o = Scenes::Find(path);
    return o != nullptr ? o->Get<TextLabel>() : nullptr;
  }
  std::vector<std::string> sounds;
};

TEST_F(ShowcaseTest, DealsAHandAndTakesARaiseDraggedUp) {
  Showcase::Build();
  frames(900);
  // Twelve hole cards less the folded seat's two, and five on the board, all landed.
  const auto cards = named("Card");
  EXPECT_EQ(cards.size(), 15u);
  int faces = 0;
  for (SceneObject* c : cards) {
    const std::string& picture = c->Get<Sprite>()->pictureName;
    // "cards/" is six characters, so a length of eight leaves exactly two for the card itself;
    // pictures with longer names are not counted as faces.
    if (picture.size() == 8 && picture.rfind("cards/", 0) == 0) ++faces;
  }
  EXPECT_EQ(faces, 7);  // the hero's two and the board's five are face up
  ASSERT_NE(label("Table/Sprites/Pot"), nullptr);
  EXPECT_EQ(label("Table/Sprites/Pot")->text, "Pot: $160");
  EXPECT_GE(std::count(sounds.begin(), sounds.end(), "chips"), 1);

  // Drag the raise control up: the amount box follows, and the release bets it.
  PointerInput& input = PointerInput::Main();
  SceneObject* raise = Scenes::Find("Table/Canvas/Raise");
  ASSERT_NE(raise, nullptr);
  const Vec2 start = input.ScreenPositionOf(raise);
  input.Press(start);
  // Screen y grows downwards, so ten moves of -20 carry the pointer 200 pixels up, to the point
  // where it is then released.
  for (int i = 1; i <= 10; ++i) input.Move(start + Vec2{0, -20.0f * static_cast<float>(i)});
  const TextLabel* amount = label("Table/Canvas/Amount/Text");
  ASSERT_NE(amount, nullptr);
  EXPECT_EQ(amount->text.rfind("RAISE $", 0), 0u) << amount->text;
  input.Release(start + Vec2{0, -200});
  frames(300);
  // A changed pot shows that the release placed the bet and did not merely drop the control.
  EXPECT_NE(label("Table/Sprites/Pot")->text, "Pot: $160");
  EXPECT_NEAR(raise->localPosition.y, -510, 0.5);  // back home
}

TEST_F(ShowcaseTest, KeysFoldAndDealAgain) {
  Showcase::Build();
  frames(900);
  EXPECT_TRUE(KeyInput::Press(Key::F));
  frames(60);
  EXPECT_EQ(label("Table/Sprites/HeroAction")->text, "FOLD");
  EXPECT_TRUE(KeyInput::Press(Key::N));
  frames(900);
  // Again 15: cards left over from the first hand would push the count higher.
  EXPECT_EQ(named("Card").size(), 15u);
  EXPECT_NE(label("Table/Sprites/HeroAction")->text, "FOLD");
}

TEST_F(ShowcaseTest, IsTheEntrySceneUntilARealOneIsOffered) {
  EntryScene::Reset();
  Showcase::Register();
  EXPECT_EQ(EntryScene::Choose(), Showcase::SCENE);
  EXPECT_TRUE(Scenes::IsRegistered(Showcase::STRESS_SCENE));
  EntryScene::Offer("Tables", 10);
  EXPECT_EQ(EntryScene::Choose(), "Tables");
  // Offers are global, so "Tables" must not stay on for later tests.
  EntryScene::Reset();
}

}  // namespace
}  // namespace lumi
