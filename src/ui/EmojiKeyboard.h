#pragma once
// The emoji keyboard: a bar of category buttons (button 0 the recently used
// emoji, button k category k - 1 of "emoji_catalog"), a skin-tone menu on
// button 2, and a scrolling grid of emoji, three to a column, made by the
// on-demand scroller. A chosen emoji goes into the text as its private-use
// character through the letter keyboard's queue.
#include <map>
#include <string>
#include <vector>

#include "platform/Components.h"
#include "util/Message.h"
#include "ui/CustomScroller.h"

namespace lumi {

class Keyboard;
class EmojiKeyboard;

class EmojiScrollerContent : public CustomScrollerContent {
 public:
  static constexpr int numInRow = 8, numInColumn = 3;
  EmojiKeyboard* emojiKeyboard = nullptr;
  int activeCategoryNum = 0;
  std::map<SceneObject*, std::vector<TextLabel*>> emojisInCell;

  int ReturnNumberOfCells() override;
  float ReturnSizeForCell(int cellNum) override;
  void CreateContent(SceneObject* cell, int cellNum) override;
  void UpdateContent(SceneObject* cell, int cellNum) override;
  bool HasDivider() override { return false; }
  std::vector<std::string> EmojisToShow() const;
  void SetActiveCategoryNum(int categoryNum);
  void EmojiClicked(const std::string& emojiString, const std::string& unicodeString, SceneObject* o);

 private:
  void fill(SceneObject* cell, int cellNum, bool reused);
};

class EmojiKeyboard : public ComponentOf<EmojiKeyboard> {
 public:
  static constexpr int RECENT_MAX = 100;
  static constexpr const char* RECENT_LIST = "recent_emoji5";
  static constexpr const char* TONE_KEY = "SELECTED_TONE";
  static float& emojiSize();
  static int& selectedTone();
  static std::vector<std::string>& recentEmojiCache();
  static bool& recentLoaded();

  Keyboard* keyboard = nullptr;
  std::vector<SceneObject*> emojiCatImageButtons;
  std::vector<SceneObject*> toneImageButtons;
  SceneObject* skinToneBackground = nullptr;
  SceneObject* skinToneSelection = nullptr;
  EmojiScrollerContent* emojiScrollerContent = nullptr;
  CustomScroller* grid = nullptr;
  std::map<int, std::vector<std::string>> emojis;
  std::map<int, std::string> catNames;
  bool catsCreated = false;
  bool slideable = true;

  // Built beside the letter keyboard, hidden.
  static EmojiKeyboard* Create(SceneObject* parent, Keyboard* keyboard);
  // Reads "emoji_catalog"; a damaged file ends the reading with a log line
  // and keeps the categories read so far.
  void LoadCatalog();
  // Reads the "emoji_catalog" bytes into the categories; what comes before
  // damage is kept.
  void ReadCatalog(Bytes bytes);
  void Open();
  void Close() { CloseEmojiKeyboard(); }
  void CloseEmojiKeyboard();
  void CatClicked(int categoryNum);
  static void RememberClickedEmoji(const std::string& emoji);
  static std::vector<std::string> RecentEmojis();
  void ShowToneMenu();
  void HideToneMenu();
  void ToneEntered(int n);
  void ToneExited(int n);
  bool shown() const;

 private:
  void showEmojiCats();
};

}  // namespace lumi
