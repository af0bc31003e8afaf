/*
 * Follows emoji from the text a user writes to the character a label shows. Emojify swaps a known
 * sequence for the six-character escape of one private use code, labels hold the decoded
 * character, and the recent list stores bare hex digits such as e000. The early tests need just
 * that conversion and the shipped maps. The keyboard tests focus a text box, open the emoji from
 * the letter keyboard and run frames between steps so that cells and labels catch up. The last
 * test feeds the catalogue loader a file cut short.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "TextEntryFixture.h"
#include "platform/FileUtil0.h"
#include "platform/FrameLoop.h"
#include "platform/Scenes.h"
#include "platform/Resources.h"
#include "platform/Util.h"
#include "ui/EmojiKeyboard.h"
#include "ui/Emojify.h"
#include "util/Files.h"
#include "util/StringUtils.h"

namespace lumi {
namespace {

using test::TextEntryTest;

class EmojifyTest : public test::WorldTest {};

TEST_F(EmojifyTest, EmojiBecomeTheirPrivateUseEscapes) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"", ""},
      {"plain ascii, 100% ~", "plain ascii, 100% ~"},
      {"\u2b06zxcvbnm\u2b05", "\\ue988zxcvbnm\\ue987"},
      {"\U0001F642\U0001F522     .\u21a9", "\\ue876\\ue7f6     .\\ue98c"},
      {"caf\u00e9 \u20ac", "caf\u00e9 \u20ac"},  // below 256, or not an emoji: unchanged
  };
  for (const Case& c : cases) EXPECT_EQ(Emojify::emojify(c.in), c.out) << c.in;
  // A base with its tone is one emoji; with a selector it is the same emoji.
  const std::string wave = Emojify::emojify("\U0001F44B");
  const std::string toned = Emojify::emojify("\U0001F44B\U0001F3FD");
  // Six characters are the backslash, the u and four hex digits, so each input came out as a
  // single code.
  ASSERT_EQ(wave.size(), 6U);
  ASSERT_EQ(toned.size(), 6U);
  EXPECT_NE(wave, toned);
  EXPECT_EQ(Emojify::emojify("\u2764\ufe0f"), Emojify::emojify("\u2764"));
  // Three people joined by U+200D make one emoji: 1 for a, 6 for the escape, 1 for b. Converting
  // the people one by one would give more than 8.
  EXPECT_EQ(Emojify::emojify("a\U0001F468\u200d\U0001F469\u200d\U0001F467b").size(), 8U);
  EXPECT_EQ(Emojify::ReturnFalseUnicodeHex("1f642"), "e876");
  // A sequence the map doesn't know comes back as it went in.
  EXPECT_EQ(Emojify::ReturnFalseUnicodeHex("12345"), "12345");
  EXPECT_EQ(Emojify::SequenceFor(0xE876), "\U0001F642");
  // On a label, when it starts.
  SceneObject* o = Scenes::CreateRoot("Label");
  o->Add<TextLabel>("Ace \U0001F642");
  o->Add<Emojify>();
  FrameLoop::Main().RunFrame(0.02f);
  // The label ends up with the private use character itself, three bytes in UTF-8, not the
  // six-character escape.
  EXPECT_EQ(o->Get<TextLabel>()->text, "Ace \ue876");
}

TEST_F(EmojifyTest, TheShippedMapGivesEveryPrivateUseCodeOneEmoji) {
  // Both sets span the three files, so a code or key repeated in another file is caught as well.
  std::set<int> codes;
  std::set<std::string> keys;
  for (int f = 0; f < 3; ++f) {
    auto bytes = Util::LoadResourceBytes("emoji-" + std::to_string(f));
    ASSERT_TRUE(bytes) << f;
    Message m(std::move(*bytes));
    // Each file is a four-byte count followed by that many pairs of code and key.
    const int n = m.read4Bytes();
    for (int i = 0; i < n; ++i) {
      const int code = m.read4Bytes();
      const std::string key = m.readString();
      EXPECT_TRUE(codes.insert(code).second) << "code twice: " << code;
      EXPECT_TRUE(keys.insert(key).second) << "key twice: " << key;
    }
  }
  // 0xEA69 - 0xE000 + 1 is 2666. With no duplicates, that size together with the lowest and
  // highest code leaves no room for a gap in the range.
  EXPECT_EQ(codes.size(), 0xEA69U - 0xE000U + 1);
  EXPECT_EQ(*codes.begin(), 0xE000);
  EXPECT_EQ(*codes.rbegin(), 0xEA69);
}

TEST_F(TextEntryTest, TheEmojiKeyboardPutsEmojiIntoTheText) {
  focus(note);
  type("hi ");
  press("emoji");
  frames(2);
  EmojiKeyboard* emoji = kb().emojiKeyboard;
  ASSERT_TRUE(emoji->shown());
  // The letters are hidden by setting their group's alpha to 0; the Letters key brings it back to
  // 1 below.
  EXPECT_EQ(kb().object()->Get<CanvasGroup>()->alpha, 0);
  EXPECT_EQ(emoji->catNames.at(0), "Smileys & Emotion");
  // Categories count from 0, but button 0 is the recent list, so category n belongs to button n +
  // 1.
  EXPECT_EQ(emoji->emojiScrollerContent->activeCategoryNum, 0);
  // The first emoji of the first category, tapped where it is drawn.
  SceneObject* first = emoji->grid->currentCells.at(0)->Find("Emoji0");
  ASSERT_NE(first, nullptr);
  const std::string shownText = first->Get<TextLabel>()->text;
  EXPECT_EQ(Utf8ToCodePoints(shownText).size(), 1U);
  EXPECT_TRUE(Emojify::IsEmojiCode(Utf8ToCodePoints(shownText)[0]));
  ASSERT_TRUE(tap(first));
  frames(1);
  EXPECT_EQ(text(note), "hi " + shownText);
  // The list keeps the code without the backslash and the u.
  EXPECT_EQ(PersistentList::ReturnList(EmojiKeyboard::RECENT_LIST).at(0), "e000");
  // The recent emoji are button 0.
  emoji->CatClicked(0);
  frames(1);
  EXPECT_EQ(emoji->emojiScrollerContent->EmojisToShow(), std::vector<std::string>{"e000"});
  ASSERT_TRUE(tap(emoji->object()->Find("Letters")));
  frames(1);
  EXPECT_FALSE(emoji->shown());
  EXPECT_EQ(kb().object()->Get<CanvasGroup>()->alpha, 1);
}

TEST_F(TextEntryTest, RecentEmojiMoveToTheFrontAndKeepAHundred) {
  // The 101 different codes, 0 to 100, overflow the list by one; the prefix is cut off before
  // storing.
  for (int i = 0; i < 101; ++i) EmojiKeyboard::RememberClickedEmoji("\\u" + StringUtils::NumericAbbreviation(i));
  std::vector<std::string> recent = EmojiKeyboard::RecentEmojis();
  ASSERT_EQ(recent.size(), 100U);
  EXPECT_EQ(recent.front(), "100");
  EXPECT_EQ(recent.back(), "1") << "the first one went";
  // 50 is in the list already, so it must move: the size stays 100 and its count stays 1.
  EmojiKeyboard::RememberClickedEmoji("\\u50");
  recent = PersistentList::ReturnList(EmojiKeyboard::RECENT_LIST);
  EXPECT_EQ(recent.size(), 100U);
  EXPECT_EQ(recent.front(), "50");
  EXPECT_EQ(std::count(recent.begin(), recent.end(), "50"), 1);
}

TEST_F(TextEntryTest, TheToneMenuPicksTheFormsShownAndRemembersTheTone) {
  focus(note);
  press("emoji");
  frames(2);
  EmojiKeyboard* emoji = kb().emojiKeyboard;
  EmojiScrollerContent* grid = emoji->emojiScrollerContent;
  // Seven entries give three cells, the last with one emoji.
  grid->emojiKeyboard->emojis[1] = {"1f44b 1f44b-1f3fb 1f44b-1f3fc 1f44b-1f3fd 1f44b-1f3fe 1f44b-1f3ff", "1f600", "1f601",
                                    "1f602", "1f603", "1f604", "1f605"};
  // Button 2 shows emojis[1], the category just replaced, and the click makes the grid build its
  // cells from the new entries.
  emoji->CatClicked(2);
  frames(1);
  EXPECT_EQ(grid->ReturnNumberOfCells(), 3);
  ASSERT_EQ(emoji->grid->currentCells.size(), 3U);
  SceneObject* last = emoji->grid->currentCells[2];
  EXPECT_TRUE(last->Find("Emoji0")->activeSelf());
  EXPECT_FALSE(last->Find("Emoji1")->activeSelf());
  EXPECT_FALSE(last->Find("Emoji2")->activeSelf());
  const std::string own = emoji->grid->currentCells[0]->Find("Emoji0")->Get<TextLabel>()->text;

  // Press the people button, slide onto tone 3, let go there.
  PointerInput& p = PointerInput::Main();
  const Vec2 button = p.ScreenPositionOf(emoji->emojiCatImageButtons[2]);
  p.Press(button);
  frames(1);
  // The press brings up the tone buttons, so tone 3 is located after this frame and not before.
  ASSERT_TRUE(emoji->toneImageButtons[3]->activeSelf());
  const Vec2 tone3 = p.ScreenPositionOf(emoji->toneImageButtons[3]);
  p.Move(tone3);
  frames(1);
  // The choice takes effect while the finger is still down. The entry lists its own form at 0 and
  // the tones from 1, so tone 3 is 1f44b-1f3fd.
  EXPECT_EQ(EmojiKeyboard::selectedTone(), 3);
  const std::string toned = emoji->grid->currentCells[0]->Find("Emoji0")->Get<TextLabel>()->text;
  EXPECT_EQ(toned, StringUtils::DecodeUTF8(Emojify::emojify("\U0001F44B\U0001F3FD")));
  EXPECT_NE(toned, own);
  // Entries without that many forms show their own.
  EXPECT_EQ(emoji->grid->currentCells[0]->Find("Emoji1")->Get<TextLabel>()->text,
            StringUtils::DecodeUTF8(Emojify::emojify("\U0001F600")));
  p.Release(tone3);
  frames(1);
  // The default of -9 tells a tone that was not saved from -1, the saved value for no tone.
  EXPECT_EQ(prefs->GetInt(EmojiKeyboard::TONE_KEY, -9), 3);
  EXPECT_FALSE(emoji->toneImageButtons[3]->activeSelf());

  // Let go outside every tone: no tone.
  p.Press(button);
  frames(1);
  // Going over tone 3 first means the -1 below comes from leaving the buttons, not from missing
  // them altogether.
  p.Move(tone3);
  p.Move({button.x + 200, button.y - 200});
  frames(1);
  p.Release({button.x + 200, button.y - 200});
  frames(1);
  EXPECT_EQ(prefs->GetInt(EmojiKeyboard::TONE_KEY, -9), -1);
}

TEST_F(TextEntryTest, ADamagedCatalogueKeepsWhatWasRead) {
  auto bytes = Util::LoadResourceBytes("emoji_catalog");
  ASSERT_TRUE(bytes);
  // Cut inside the third category's first entry.
  Message m{Bytes(*bytes)};
  int headers = 0;
  size_t cut = 0;
  // In the catalogue a zero byte announces a category name, and another value is the number of
  // strings in one entry. The walk skips whole entries until it meets the third name.
  while (m.available(1)) {
    const int a = m.readByte();
    if (a == 0) {
      if (++headers == 3) {
        m.readString();
        // Three bytes beyond the name leave the entry's count and the start of its first string,
        // so the name is whole and the entry is not.
        cut = static_cast<size_t>(m.index) + 3;
        break;
      }
      m.readString();
      continue;
    }
    for (int i = 0; i < a; ++i) m.readString();
  }
  ASSERT_GT(cut, 0U);
  test::TempDir res;
  Bytes damaged(bytes->begin(), bytes->begin() + static_cast<long>(cut));
  files::replaceAtomically(res.path() / "emoji_catalog.bytes", damaged.data(), damaged.size());
  const auto before = Resources::Root();
  Resources::SetRoot(res.path());
  Util::forceLog() = true;
  test::LogCapture log;
  EmojiKeyboard probe;
  probe.LoadCatalog();
  Util::forceLog() = false;
  // The log switch and the resource root are put back before the checks, since a failed ASSERT
  // leaves the test at once and would pass the temporary folder on to later tests.
  Resources::SetRoot(before);
  EXPECT_TRUE(log.contains("emoji_catalog is damaged")) << "a log line";
  ASSERT_EQ(probe.catNames.size(), 3U);
  EXPECT_GT(probe.emojis[0].size(), 100U);
  EXPECT_GT(probe.emojis[1].size(), 100U);
  // The half-read entry is dropped, yet its category keeps its name.
  EXPECT_TRUE(probe.emojis[2].empty());
}

}  // namespace
}  // namespace lumi
