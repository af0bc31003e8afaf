#include <gtest/gtest.h>

#include "TextEntryFixture.h"
#include "platform/Resources.h"
#include "ui/CharNode.h"
#include "ui/EmojiKeyboard.h"

namespace lumi {
namespace {

using test::TextEntryTest;

TEST_F(TextEntryTest, TappedKeysTypeIntoTheFocusedBox) {
  focus(note);
  ASSERT_EQ(TextEntryBox::activeBox(), note);
  type("hi there");
  EXPECT_EQ(text(note), "hi there");
  // The label always ends with the marker; readers strip it.
  EXPECT_EQ(note->text->text, "hi there" + Cursor::END_HACK);
  EXPECT_EQ(cursor().lastCharIndex, 8);

  press("shift");
  press("O");
  press("shift");
  press("k");
  press("return");
  press("numbers");
  press("7");
  EXPECT_EQ(text(note), "hi thereOk\n7");
  // Labels of the other layouts are built in lower case whatever the shift.
  press("letters");
  press("shift");
  press("numbers");
  press("symbols");
  EXPECT_NE(kb().FindKey("\u00e6"), nullptr);
  EXPECT_EQ(kb().FindKey("\u00e6")->label->text, "\u00e6");
  press("letters");
  EXPECT_EQ(kb().FindKey("a")->label->text, "a");
}

TEST_F(TextEntryTest, TheKeysFollowTheWindowsShape) {
  focus(note);
  const float p = kb().FindKey("p")->centre.x;
  EXPECT_FLOAT_EQ(p, 720.0f / 10 * 9.5f - 360);
  // A wider window: the interface's canvas grows across.
  Iris::Get().metaUI->Get<Canvas>()->size = {900, 1280};
  frames(1);
  EXPECT_FLOAT_EQ(kb().FindKey("p")->centre.x, 900.0f / 10 * 9.5f - 450);
  press("p");
  EXPECT_EQ(text(note), "p");
}

TEST_F(TextEntryTest, TheKeyOfATouchWeighsDistanceAndPrediction) {
  focus(note);
  auto chosen = [&](const std::string& before, Vec2 at) {
    kb().SetTextForActiveBoxAndMoveCursorToEnd(before);
    const Keyboard::Key* k = kb().ChooseKey(at);
    return k != nullptr ? k->name : std::string("none");
  };
  const Vec2 g = kb().FindKey("g")->centre, h = kb().FindKey("h")->centre;
  const Vec2 between = (g + h) * 0.5f;
  EXPECT_EQ(chosen("t", between), "h");
  EXPECT_EQ(chosen("lon", between), "g");
  // On a key's centre the key wins unless the other is far likelier.
  EXPECT_EQ(chosen("t", g), "g");
  EXPECT_EQ(chosen("q", kb().FindKey("y")->centre), "u");
  // Next to the shift key, with no letter likely, the special key is taken.
  const Vec2 shift = kb().FindKey("shift")->centre;
  EXPECT_EQ(chosen("t", shift), "shift");

  // Without a prediction file every score is 0 and the nearest key types.
  kb().rootCharNode = std::make_unique<CharNode>();
  EXPECT_EQ(chosen("t", between + Vec2{-5, 0}), "g");
  EXPECT_EQ(chosen("q", kb().FindKey("y")->centre), "y");
  EXPECT_EQ(chosen("", kb().FindKey("delete")->centre), "delete");
}

TEST_F(TextEntryTest, AHeldDeleteKeyRepeatsAfterThirtyFramesThenEveryFive) {
  focus(note);
  kb().SetTextForActiveBoxAndMoveCursorToEnd(std::string(40, 'x'));
  const Vec2 del = keyAt("delete");
  PointerInput::Main().Press(del);
  frames(1);
  EXPECT_EQ(text(note).size(), 39U);  // the touch itself
  frames(28);
  EXPECT_EQ(text(note).size(), 39U);
  frames(1);  // the 30th frame queues, the next applies
  frames(1);
  EXPECT_EQ(text(note).size(), 38U);
  frames(5);
  EXPECT_EQ(text(note).size(), 37U);
  frames(10);
  EXPECT_EQ(text(note).size(), 35U);
  PointerInput::Main().Release(del);
  frames(40);
  EXPECT_EQ(text(note).size(), 35U);
  EXPECT_EQ(kb().deleteFrameDelay, 30);
}

TEST_F(TextEntryTest, MaximumLengthsCutWholeCharacters) {
  focus(name);
  name->maxLength = 3;
  type("abcd");
  EXPECT_EQ(text(name), "abc");
  press("delete");
  EXPECT_EQ(text(name), "ab");
  // Pasted text past the maximum is cut there, never inside a character.
  name->maxLength = 5;
  KeyInput::Type("\u00e7\u00e9\u00f1\u00fc");
  frames(1);
  EXPECT_EQ(text(name), "ab\u00e7\u00e9\u00f1");
  // A long paste into a box without a limit arrives whole, in one frame.
  name->maxLength = 0;
  KeyInput::Type(std::string(20000, 'z'));
  frames(1);
  EXPECT_EQ(Utf8ToCodePoints(text(name)).size(), 20005U);
  EXPECT_EQ(cursor().lastCharIndex, 20005);
  name->maxLength = 5;
  kb().SetTextForActiveBoxAndMoveCursorToEnd("\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9");
  EXPECT_EQ(text(name), "\u00e9\u00e9\u00e9\u00e9\u00e9");
  EXPECT_EQ(CutToLength("a\U0001F600b", 2), "a\U0001F600");
}

TEST_F(TextEntryTest, SingleLineBoxesRefuseLineBreaksAndDimTheReturnKey) {
  focus(name);
  EXPECT_FLOAT_EQ(Keyboard::returnKey()->Get<Sprite>()->color.a, 0.020588238f);
  EXPECT_FLOAT_EQ(Keyboard::returnKeyImage()->color.a, 0.15f);
  type("ab");
  const size_t before = kb().object()->children().size();
  press("return");
  KeyInput::Type("\n");
  frames(1);
  EXPECT_EQ(text(name), "ab");
  EXPECT_EQ(kb().object()->children().size(), before) << "no flash on the return key";
  focus(note);
  EXPECT_FLOAT_EQ(Keyboard::returnKey()->Get<Sprite>()->color.a, 0.13725491f);
  EXPECT_FLOAT_EQ(Keyboard::returnKeyImage()->color.a, 1);
}

TEST_F(TextEntryTest, HoldingALetterOffersItsAccents) {
  focus(note);
  type("caf");
  const Vec2 e = keyAt("e");
  PointerInput::Main().Press(e);
  frames(1);
  EXPECT_EQ(text(note), "cafe");
  frames(50);  // past 750 ms at 60 frames a second
  ASSERT_TRUE(kb().accentsShown);
  ASSERT_EQ(kb().accentButtons.size(), 5U);
  // Slide up one key height onto the first accent.
  const Vec2 up = PointerInput::Main().ScreenPositionOf(kb().accentButtons[1]);
  PointerInput::Main().Move(up);
  frames(2);
  EXPECT_EQ(text(note), "caf\u00e9");
  PointerInput::Main().Release(up);
  frames(1);
  EXPECT_TRUE(kb().accentButtons.empty());
  EXPECT_EQ(text(note), "caf\u00e9");
}

TEST_F(TextEntryTest, WordAndSentenceDeletionUndoes) {
  focus(note);
  struct Case {
    const char* text;
    int cursorAt;
    bool sentence;
    const char* after;
    int cursorAfter;
  } cases[] = {
      {"hello world", 3, false, " world", 0},
      // A real o-slash is deleted and restored like any other letter.
      {"good sm\u00f8rrebr\u00f8d here", 9, false, "good here", 4},
      {"One. Two two. Three.", 6, true, "One. Three.", 4},
  };
  for (const Case& c : cases) {
    setText(note, c.text, c.cursorAt);
    if (c.sentence) {
      kb().DeleteSentenceAction();
    } else {
      kb().DeleteWordAction();
    }
    EXPECT_EQ(text(note), c.after) << c.text;
    EXPECT_EQ(cursor().lastCharIndex, c.cursorAfter) << c.text;
    EXPECT_TRUE(kb().undoDeleteButton->activeSelf());
    ASSERT_TRUE(tap(kb().undoDeleteButton));
    frames(1);
    EXPECT_EQ(text(note), c.text);
    EXPECT_FALSE(kb().undoDeleteButton->activeSelf());
  }
  // Single deletions come back in order; new input forgets them.
  setText(note, "abc", 3);
  press("delete");
  press("delete");
  EXPECT_EQ(text(note), "a");
  kb().UndeleteAction();
  frames(1);
  EXPECT_EQ(text(note), "abc");
  press("delete");
  press("x");
  EXPECT_TRUE(kb().deletedStrings.empty());
}

TEST_F(TextEntryTest, AHardwareKeyboardTypesIntoTheBoxAndSilencesShortcuts) {
  int folds = 0;
  KeyMap::Map(Key::F, "fold");
  KeyActions::Bind("fold", nullptr, [&] { ++folds; });
  focus(note);
  KeyInput::Type("fun \u20ac\U0001F642");
  EXPECT_TRUE(KeyInput::Press(Key::F));
  frames(1);
  EXPECT_EQ(folds, 0);
  // The euro sign is dropped; the emoji becomes its private-use character.
  EXPECT_EQ(text(note), "fun \ue876");
  KeyInput::Press(Key::Left);
  KeyInput::Press(Key::Left);
  KeyInput::Press(Key::Backspace);
  frames(1);
  EXPECT_EQ(text(note), "fu \ue876");
  EXPECT_EQ(cursor().lastCharIndex, 2);
  // A typed backslash-u stays text.
  KeyInput::Type("\\u0041");
  frames(1);
  EXPECT_EQ(text(note), "fu\\u0041 \ue876");
  // Without a box the shortcut works again.
  SceneObject::Destroy(note->object());
  SceneObject::Destroy(name->object());
  frames(1);
  KeyInput::Press(Key::F);
  EXPECT_EQ(folds, 1);
  KeyMap::Reset();
  KeyActions::Reset();
}

TEST_F(TextEntryTest, ABoxHiddenWithItsFormTakesTheKeyboardAway) {
  focus(name);
  ASSERT_EQ(kb().textEntryBox, name);
  ASSERT_TRUE(kb().object()->ActiveInHierarchy());
  // The form closes by hiding, not destroying, its box (a signup that took).
  name->object()->parent()->SetActive(false);
  frames(2);
  EXPECT_EQ(kb().textEntryBox, nullptr);
  EXPECT_EQ(TextEntryBox::activeBox(), nullptr);
  EXPECT_FALSE(kb().object()->ActiveInHierarchy());
  EXPECT_FALSE(TextFocus::Active());
}

TEST_F(TextEntryTest, TapsAndTheHandlePlaceTheCursor) {
  focus(note);
  kb().SetTextForActiveBoxAndMoveCursorToEnd("first line\nsecond line");
  frames(1);
  // A tap far right of the first line, a little nearer its height than the
  // second's, lands at the end of the first line.
  const TextLabel::Layout layout = note->text->ComputeLayout();
  const Vec2 line1 = cursor().PositionOf(10), line2 = cursor().PositionOf(11);
  const Vec2 between{line1.x + 200, line1.y - (line1.y - line2.y) * 0.45f};
  cursor().TapAt(between);
  EXPECT_EQ(cursor().lastCharIndex, 10);
  cursor().TapAt({between.x, line1.y - (line1.y - line2.y) * 0.55f});
  EXPECT_EQ(cursor().lastCharIndex, 22);
  cursor().TapAt(cursor().PositionOf(2) + Vec2{1, 0});
  EXPECT_EQ(cursor().lastCharIndex, 2);
  // Far below the last line: the end of the text.
  cursor().TapAt({-500, -900});
  EXPECT_EQ(cursor().lastCharIndex, 11);
  cursor().MoveCursorHorizontally(100);
  EXPECT_EQ(cursor().lastCharIndex, 22);
  cursor().lastCharIndex = 0;
  cursor().MoveCursorHorizontally(-1);
  EXPECT_EQ(cursor().lastCharIndex, 0);
  cursor().MoveCursorVertically(-1);
  EXPECT_EQ(cursor().lastCharIndex, 11);
  (void)layout;

  struct Dpi {
    float dpi, threshold;
  } dpis[] = {{160, 8}, {250, 12}, {150, 8}, {0, 0}};
  for (const Dpi& d : dpis) EXPECT_EQ(Cursor::DragThresholdFor(d.dpi), d.threshold) << d.dpi;
}

TEST_F(TextEntryTest, TheBoxScrollsToKeepTheCursorInView) {
  focus(name);
  type("the quick brown fox jumps over");
  // The cursor is placed again as it blinks.
  clock->Advance(0.6);
  frames(2);
  ScrollView* area = name->scrollArea;
  EXPECT_LT(area->Offset().x, -50);
  const Vec2 barInArea = LocalToLocal(cursor().bar(), area->object(), {0, 0});
  const auto r = area->object()->Get<RectTransform>()->LocalRect();
  EXPECT_TRUE(r.Contains(barInArea)) << barInArea.x << " in " << r.x << ".." << r.x + r.width;
  // Back to the start: the content scrolls back.
  KeyInput::Press(Key::Home);
  frames(1);
  clock->Advance(0.6);
  frames(2);
  EXPECT_GT(area->Offset().x, -10);
}

TEST_F(TextEntryTest, TheContentGrowsWithTheTextAndDoesNotShrinkForFewerCharacters) {
  focus(note);
  auto* resize = note->content->object()->Get<ResizeToText>();
  const Vec2 start = note->content->sizeDelta;
  kb().SetTextForActiveBoxAndMoveCursorToEnd(std::string(80, 'w'));
  frames(1);
  const float wide = note->content->sizeDelta.x;
  EXPECT_GT(wide, start.x);
  // Trailing spaces count: a cursor after them stays inside.
  kb().SetTextForActiveBoxAndMoveCursorToEnd(std::string(80, 'w') + "     ");
  frames(1);
  EXPECT_GT(note->content->sizeDelta.x, wide);
  kb().SetTextForActiveBoxAndMoveCursorToEnd("a\nb\nc\nd\ne\nf\ng");
  frames(1);
  const float tall = note->content->sizeDelta.y;
  EXPECT_GT(tall, start.y);
  kb().SetTextForActiveBoxAndMoveCursorToEnd("a");
  frames(1);
  EXPECT_EQ(note->content->sizeDelta.y, tall);
  EXPECT_GE(note->content->sizeDelta.x, start.x);
  (void)resize;
}

}  // namespace
}  // namespace lumi

namespace lumi {
namespace {

constexpr SceneId TWO{"Two"};

TEST_F(TextEntryTest, TheLastBoxToStartWithInitialFocusKeepsIt) {
  Scenes::Register(TWO, [this] {
    SceneObject* root = Scenes::CreateRoot("Two");
    root->Add<Canvas>();
    TextEntryBox::Options o;
    o.initialFocus = true;
    first = TextEntryBox::Create(root, "First", {0.5f, 0.5f}, {0, 200}, {400, 80}, o);
    second = TextEntryBox::Create(root, "Second", {0.5f, 0.5f}, {0, 0}, {400, 80}, o);
  });
  Scenes::LoadNow(TWO);
  frames(1);
  EXPECT_EQ(TextEntryBox::activeBox(), nullptr);
  frames(10);
  EXPECT_EQ(TextEntryBox::activeBox(), second);
  EXPECT_EQ(first->indexNum + 1, second->indexNum);
  EXPECT_TRUE(TextFocus::Active());
  // Leaving the screen takes the keyboard away with the box.
  Scenes::LoadNow(FORM);
  frames(2);
  EXPECT_EQ(TextEntryBox::activeBox(), nullptr);
  EXPECT_FALSE(Iris::Get().typing->activeSelf());
  EXPECT_FALSE(TextFocus::Active());
  // The handle went with the box's label; an alert closing now, and the
  // next box, do without it.
  EXPECT_EQ(cursor().droplet, nullptr);
  Iris::ShowMessageWithoutTitle("Bye");
  frames(1);
  Iris::KeyDismiss();
  focus(note);
  type("ok");
  EXPECT_EQ(text(note), "ok");
}

TEST_F(TextEntryTest, DraggingTheHandleMovesTheCursor) {
  focus(note);
  kb().SetTextForActiveBoxAndMoveCursorToEnd("drag the handle along");
  frames(1);
  // A tap on the text shows the handle under the cursor.
  const Vec2 at = note->text->object()->WorldMatrix().transformPoint({cursor().PositionOf(2).x, cursor().PositionOf(2).y, 0}).xy();
  const ScreenView view(720, 1280);
  const Vec2 tapAtScreen = view.CanvasToScreen(*note->object()->GetInParents<Canvas>()).transformPoint({at.x, at.y, 0}).xy();
  tapAt(tapAtScreen);
  frames(1);
  ASSERT_EQ(cursor().lastCharIndex, 2);
  ASSERT_NE(cursor().droplet, nullptr);
  ASSERT_TRUE(cursor().droplet->object()->activeSelf());
  const Vec2 handle = PointerInput::Main().ScreenPositionOf(cursor().droplet->object());
  ASSERT_GT(handle.x, 0);
  const float step = cursor().PositionOf(12).x - cursor().PositionOf(2).x;
  PointerInput::Main().Press(handle);
  frames(1);
  for (int i = 1; i <= 4; ++i) {
    PointerInput::Main().Move(handle + Vec2{step * static_cast<float>(i) / 4, 0});
    frames(1);
  }
  EXPECT_TRUE(cursor().droplet->isBeingDragged);
  PointerInput::Main().Release(handle + Vec2{step, 0});
  frames(1);
  EXPECT_EQ(cursor().lastCharIndex, 12);
  EXPECT_FALSE(cursor().droplet->isBeingDragged);
}

}  // namespace
}  // namespace lumi

namespace lumi {
namespace {

TEST_F(TextEntryTest, ACollapsibleKeyboardSlidesDownAndTheBoxRidesOnIt) {
  name->hasCollapsableKeyboard = true;
  name->bottomEdgeLinkedToKeyboard = true;
  focus(name);
  const float height = kb().object()->Get<RectTransform>()->Size().y;
  auto* boxRect = name->object()->Get<RectTransform>();
  EXPECT_EQ(boxRect->AnchoredPosition().y, height);
  // A drag down from the space bar's row.
  const Vec2 from = keyAt(" ");
  PointerInput& p = PointerInput::Main();
  p.Press(from);
  frames(1);
  for (int i = 1; i <= 10; ++i) {
    p.Move(from + Vec2{0, 20.0f * static_cast<float>(i)});
    frames(1);
  }
  EXPECT_TRUE(kb().beingSlid());
  p.Release(from + Vec2{0, 200});
  frames(1);
  EXPECT_EQ(kb().slide(), -height);
  EXPECT_EQ(boxRect->AnchoredPosition().y, 0);
  // Focus brings it back up.
  focus(name);
  EXPECT_EQ(kb().slide(), 0);
  EXPECT_EQ(boxRect->AnchoredPosition().y, height);
  // Not collapsible: a drag leaves it where it is.
  focus(note);
  p.Press(from);
  frames(1);
  p.Move(from + Vec2{0, 200});
  p.Release(from + Vec2{0, 200});
  frames(1);
  EXPECT_EQ(kb().slide(), 0);
}

}  // namespace
}  // namespace lumi

namespace lumi {
namespace {

TEST_F(TextEntryTest, WithoutItsDataFilesTheKeyboardStillTypesTheNearestKey) {
  test::TempDir empty;
  const auto before = Resources::Root();
  Resources::SetRoot(empty.path());
  focus(note);
  // Touches a little off the key centres: the nearest key each time.
  for (const char* k : {"q", "z", "p", "m"}) pressAt(keyAt(k) + Vec2{6, -5});
  press("shift");
  press("A");
  press("delete");
  press("numbers");
  press("7");
  Resources::SetRoot(before);
  EXPECT_EQ(text(note), "qzpm7");
  EXPECT_EQ(kb().rootCharNode->NodeCount(), 1U);
  EXPECT_TRUE(kb().emojiKeyboard->emojis.empty());
}

}  // namespace
}  // namespace lumi
