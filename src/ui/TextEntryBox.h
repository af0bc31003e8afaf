#pragma once
// A field typed into with the game's keyboard: a box holding a scroll area,
// in it a content container that grows with the text (ResizeToText), in
// that the text label. At most one box has the focus (activeBox).
#include <string>

#include "platform/Components.h"

namespace lumi {

class ScrollView;

class TextEntryBox : public ComponentOf<TextEntryBox> {
 public:
  static TextEntryBox*& activeBox();
  static int& nextIndexNum();

  int indexNum = -1;
  bool bottomEdgeLinkedToKeyboard = false;
  bool hasCollapsableKeyboard = false;
  bool isSingleLine = false;
  // 0 means no limit.
  int maxLength = 0;
  bool isInAlert = false;
  bool hasInitialFocus = false;
  bool isPassword = false;

  ScrollView* scrollArea = nullptr;
  RectTransform* content = nullptr;
  TextLabel* text = nullptr;

  struct Options {
    bool singleLine = false;
    int maxLength = 0;
    bool password = false;
    bool inAlert = false;
    bool initialFocus = false;
    float fontSize = 30;
  };
  // A box of the given size under parent, centred at an offset from an anchor.
  static TextEntryBox* Create(SceneObject* parent, const std::string& name, Vec2 anchor, Vec2 at, Vec2 size,
                              const Options& options);

  ~TextEntryBox() override;
  void Start() override;
  void OnDestroy() override;

  void GainFocus();
  void GainFocusFromClick(Vec2 canvasPoint);
  void DelayedGainFocus(bool moveToEndOfText);
  void ObjectMoved();
  // The entered text, without the end marker.
  std::string EnteredText() const;
  // Replaces the text (cut to maxLength); the end marker follows when focused.
  void SetText(const std::string& utf8);

 private:
  // The focus and the keyboard go when the box does.
  void letGo();
};

class ResizeToText : public ComponentOf<ResizeToText> {
 public:
  TextLabel* text = nullptr;
  RectTransform* rt = nullptr;
  int lastLineCount = 0;
  float lastHeight = 0;
  float spaceWidth = 0;
  void LateUpdate(float dt) override;
};

// Marks what rides above the keyboard; no behaviour of its own.
class MoveAboveKeyboard : public ComponentOf<MoveAboveKeyboard> {};

// Keeps at most maxLength characters of a text, never splitting one.
std::string CutToLength(const std::string& utf8, int maxLength);

}  // namespace lumi
