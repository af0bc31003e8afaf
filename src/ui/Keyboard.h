#pragma once
// The game's own keyboard. A touch picks the key it meant by distance and
// by how likely each letter is to come next (CharNode); input of every kind
// is queued and applied at the next frame, one character at a time, to the
// active text box at the cursor. Three layouts, shift, a delete key that
// repeats while held, accents on a long press, word and sentence deletion
// with undo, and text typed on a hardware keyboard.
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Components.h"
#include "platform/Keys.h"
#include "ui/CharNode.h"

namespace lumi {

class TextEntryBox;
class Cursor;
class EmojiKeyboard;

class Keyboard : public Component, public TextReceiver {
 public:
  Keyboard() = default;
  // There is one keyboard.
  std::unique_ptr<Component> Clone() const override;
  static Keyboard*& singleton();
  static SceneObject*& returnKey();
  static TextLabel*& returnKeyImage();
  static float& highlightRelativeScale();
  static constexpr float tabletReductionScale = 0.8f;
  static constexpr int numRows = 4;
  // How long a touch must stay on a key to open its accents.
  static constexpr float HOLD_SECONDS = 0.75f;
  // What a deletion at the edge of the text returns: no character is this.
  static constexpr char32_t NOTHING_DELETED = 0xFFFFFFFF;
  static constexpr char32_t BACKSPACE = 8;
  static constexpr char32_t UP = 0xF700, DOWN = 0xF701, LEFT = 0xF702, RIGHT = 0xF703;

  struct Key {
    std::string name;   // the label of a text key, the name of a special key
    bool special = false;
    Vec2 centre;        // in the keyboard's units: x from its middle, y up from its bottom
    SceneObject* object = nullptr;
    TextLabel* label = nullptr;  // the text key's label or the special key's icon
  };

  float keyHeight = 90;
  TextEntryBox* textEntryBox = nullptr;
  SceneObject* deleteWordButton = nullptr;
  SceneObject* undoDeleteButton = nullptr;
  EmojiKeyboard* emojiKeyboard = nullptr;
  Cursor* cursor = nullptr;
  std::string keys1[3] = {"qwertyuiop", "1234567890", "#=&+|$%[]~"};
  std::string keys2[3] = {"asdfghjkl", "><\\/()-_^", "{}\u00b4`\u00bb\u00ab\u00b7\u00f8\u00b0"};
  std::string keys3[3] = {"\u2b06zxcvbnm\u2b05", ",'\":;*?!\u2b05", "\u00a3\u00a5\u00a2\u00bf\u00a1\u00df\u00a9\u00ae\u2b05"};
  std::string keys4[3] = {"\U0001F642\U0001F522     .\u21a9", "\U0001F521\U0001F523     @\u21a9",
                          "\U0001F521\u00af\u00ac\u00a7\u00e6\u00b6\u00a8\u00b3\u21a9"};
  TextLabel* textToEdit = nullptr;
  bool capsOn = false;
  std::vector<Key> textBasedKeys, spriteBasedKeys;
  std::map<std::string, Key*> buttonsForKey;
  std::u32string charsToProcessFromMobileKeyboard;
  std::mutex charLock;
  std::vector<std::u32string> deletedStrings;
  bool undeletePressed = false;
  bool deleteButtonDown = false;
  int deleteFrameDelay = 30;
  std::vector<SceneObject*> accentButtons;
  SceneObject* accentsBackground = nullptr;
  SceneObject* accentsSelection = nullptr;
  std::u32string accentsString;
  Key* triggeringKey = nullptr;
  int deleteDownFrameCount = 0;
  SceneObject* spacebar = nullptr;
  std::map<std::u32string, std::u32string> accents;
  bool accentsShown = false;
  std::string lastBestKey;
  std::unique_ptr<CharNode> rootCharNode;
  int layout = 0;
  bool slideableDown = false;

  // The keyboard, built in the interface's persistent root on first use.
  static Keyboard& Get();
  ~Keyboard() override;
  void Awake() override;
  void Start() override;
  void Update(float dt) override;

  void DisplayStandardKeyboard(int keyboardNum);
  // A touch at a point in the keyboard's units begins and ends.
  void PointerDown(Vec2 at);
  void PointerUp();
  void PointerHeld(const std::string& key);
  void PointerReleased(const std::string& key);
  void AccentEntered(char32_t accent);
  void AccentExited();
  void ShiftAction();
  void ReturnAction();
  char32_t DeleteAction(bool rememberDelete);
  char32_t DeleteAction() { return DeleteAction(true); }
  char32_t DeleteForwardAction(char32_t charToStopAt);
  void DeleteWordAction();
  void DeleteSentenceAction();
  void UndeleteAction();
  void AddString(const std::u32string& s);
  void AddStringFromMobileKeyboard(const std::string& utf8);
  void AddStringFromMobileKeyboard(const std::u32string& s);
  void SetTextForActiveBoxAndMoveCursorToEnd(const std::string& text);
  void SetSlideableDown(bool value) { slideableDown = value; }
  // Where the keyboard stands: 0 fully up, minus its height fully down.
  void SetSlide(float offset);
  float slide() const { return slideOffset_; }
  bool beingSlid() const { return beingSlid_; }
  // The box whose bottom edge rides on the keyboard's top edge, if any.
  TextEntryBox* ridingBox = nullptr;
  static void CreateKeyHighlight(SceneObject* parent, Vec2 position);
  // The return key all but hidden for a single-line box.
  static void DimReturnKey(bool singleLine);
  void clearUndoDelete();
  // Forgets input not yet applied (the box it was meant for has gone).
  void DropPendingInput();

  // Which key a touch at a point in the keyboard's units means (null when
  // there are no keys).
  const Key* ChooseKey(Vec2 at) const;
  const Key* FindKey(const std::string& name) const;
  // The entered text of the active box (without the end marker).
  std::u32string EnteredText() const;
  bool ActiveBoxIsSingleLine() const;

  // Hardware keyboard (the text focus).
  void OnTextInput(const std::string& utf8) override;
  void OnEditingKey(lumi::Key key) override;
  void OnFocusLost() override {}

 private:
  void setEntered(const std::u32string& text);
  void applyChar(char32_t c);
  void clearKeys();
  void updateHold(float dt);
  void updateAccentSlide();
  void showDeleteControls(bool show);
  std::u32string hardwareText_;
  float holdTime_ = 0;
  const Key* downKey_ = nullptr;
  int accentSlot_ = -1;
  float undeleteTimer_ = 0;
  float slideOffset_ = 0;
  Vec2 builtFor_;
  bool beingSlid_ = false;
};

}  // namespace lumi
