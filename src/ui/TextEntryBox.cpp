/*
 * Builds text boxes and connects the one with focus to the shared keyboard and cursor. Create
 * assembles the objects; a tap then leads through GainFocusFromClick to GainFocus, which points
 * the keyboard at this box's label, adds the end marker and takes the text focus. While a box is
 * being edited its label holds that marker after the entered text, so code that reads or replaces
 * the text must take it off or put it back. ResizeToText follows the label each frame and enlarges
 * the scrolled content to fit.
 */
#include "ui/TextEntryBox.h"

#include <algorithm>

#include "platform/FrameLoop.h"
#include "platform/Keys.h"
#include "platform/Session.h"
#include "ui/CharNode.h"
#include "ui/Cursor.h"
#include "ui/EmojiKeyboard.h"
#include "ui/Iris.h"
#include "ui/Keyboard.h"
#include "ui/ScrollView.h"

namespace lumi {

namespace {
// The box that last gained focus, and the number the next started box receives.
struct TextEntryState {
  TextEntryBox* activeBox = nullptr;
  int nextIndexNum = 0;
};

TextEntryState& textEntryStateOf() { return Session::Current().state<TextEntryState>(); }
}  // namespace

TextEntryBox*& TextEntryBox::activeBox() { return textEntryStateOf().activeBox; }
int& TextEntryBox::nextIndexNum() { return textEntryStateOf().nextIndexNum; }

namespace {
constexpr float PADDING = 4;
}  // namespace

// The limit counts code points, not bytes, so a character is never cut in the middle: "né!" cut to
// 2 gives "né", which is three bytes. Zero or less means no limit.
std::string CutToLength(const std::string& utf8, int maxLength) {
  if (maxLength <= 0) return utf8;
  const std::u32string cps = Utf8ToCodePoints(utf8);
  if (static_cast<int>(cps.size()) <= maxLength) return utf8;
  return CodePointsToUtf8(std::u32string_view(cps).substr(0, static_cast<size_t>(maxLength)));
}

// The nesting is box, Scroll, Content, Text: Scroll clips, Content is what a drag moves, and Text
// carries the label. Content and Text hang from their parent's top left, the layout ScrollView's
// offsets count on.
TextEntryBox* TextEntryBox::Create(SceneObject* parent, const std::string& name, Vec2 anchor, Vec2 at, Vec2 size,
                                   const Options& options) {
  SceneObject* o = parent->AddChild(name);
  auto* rect = o->Add<RectTransform>();
  rect->anchorMin = rect->anchorMax = anchor;
  rect->sizeDelta = size;
  rect->SetAnchoredPosition(at);
  auto* back = o->Add<Sprite>();
  back->drawBlank = true;
  back->color = {1, 1, 1, 1};

  SceneObject* scroll = o->AddChild("Scroll");
  scroll->Add<RectTransform>()->Stretch(PADDING, PADDING, PADDING, PADDING);
  scroll->Add<RectMask>();
  auto* view = scroll->Add<ScrollView>();

  SceneObject* contentObject = scroll->AddChild("Content");
  auto* contentRect = contentObject->Add<RectTransform>();
  contentRect->anchorMin = contentRect->anchorMax = {0, 1};
  contentRect->pivot = {0, 1};
  contentRect->sizeDelta = {size.x - 2 * PADDING, size.y - 2 * PADDING};
  contentRect->SetAnchoredPosition({0, 0});
  view->content = contentRect;

  SceneObject* textObject = contentObject->AddChild("Text");
  auto* textRect = textObject->Add<RectTransform>();
  textRect->anchorMin = textRect->anchorMax = {0, 1};
  textRect->pivot = {0, 1};
  textRect->sizeDelta = {10, options.fontSize * 1.2f};
  textRect->SetAnchoredPosition({5, options.singleLine ? -(size.y - 2 * PADDING - options.fontSize * 1.2f) / 2 : -6});
  auto* label = textObject->Add<TextLabel>("", options.fontSize);
  label->align = TextAlign::Left;
  label->valign = TextVAlign::Top;
  label->wrap = false;
  label->color = {0.05f, 0.05f, 0.08f, 1};
  // A password is never shown: dots stand in for its characters.
  if (options.password) label->maskCharacter = 0x2022;

  // The label starts only 10 wide; this component gives it its real size from the laid-out text.
  auto* resize = contentObject->Add<ResizeToText>();
  resize->text = label;
  resize->rt = contentRect;

  auto* box = o->Add<TextEntryBox>();
  box->isSingleLine = options.singleLine;
  box->maxLength = options.maxLength;
  box->isPassword = options.password;
  box->isInAlert = options.inAlert;
  box->hasInitialFocus = options.initialFocus;
  box->scrollArea = view;
  box->content = contentRect;
  box->text = label;
  view->vertical = !options.singleLine;
  o->Add<PointerHandlers>()->Add(PointerEventType::Click,
                                 [box](const PointerEvent& e) { box->GainFocusFromClick(e.worldPosition); });
  return box;
}

void TextEntryBox::OnDestroy() { letGo(); }

// Runs from both OnDestroy and the destructor. The second run finds nothing to do, because the
// first has cleared each pointer that named this box.
void TextEntryBox::letGo() {
  if (activeBox() == this) activeBox() = nullptr;
  if (Keyboard::singleton() != nullptr && Keyboard::singleton()->ridingBox == this) Keyboard::singleton()->ridingBox = nullptr;
  if (Keyboard::singleton() != nullptr && Keyboard::singleton()->textEntryBox == this) {
    // The box went with its screen: so does the keyboard.
    Keyboard& kb = *Keyboard::singleton();
    kb.textEntryBox = nullptr;
    kb.textToEdit = nullptr;
    kb.DropPendingInput();
    TextFocus::Release(&kb);
    if (kb.object() != nullptr && kb.object()->parent() != nullptr) kb.object()->parent()->SetActive(false);
  }
}

TextEntryBox::~TextEntryBox() { letGo(); }

void TextEntryBox::Start() {
  indexNum = nextIndexNum()++;
  // Focus is taken a tenth of a second later, not during Start.
  if (hasInitialFocus) FrameLoop::Main().Invoke(object(), 0.1f, [this] { GainFocus(); });
}

std::string TextEntryBox::EnteredText() const { return text != nullptr ? Iris::RemoveEndHack(text->text) : std::string(); }

void TextEntryBox::SetText(const std::string& utf8) {
  if (text == nullptr) return;
  // Remembers whether the old text carried the end marker, so that replacing the text in the
  // middle of editing keeps it. The marker is added after the cut and does not count towards
  // maxLength.
  const bool marked = text->text.size() >= Cursor::END_HACK.size() && Iris::RemoveEndHack(text->text) != text->text;
  text->text = CutToLength(utf8, maxLength) + (marked ? Cursor::END_HACK : "");
  if (Cursor::singleton() != nullptr && activeBox() == this) {
    // A shorter text could leave the cursor past its end: at index 8, a new text of three
    // characters brings it back to 3.
    Cursor::singleton()->lastCharIndex = std::min(Cursor::singleton()->lastCharIndex, Cursor::singleton()->EnteredLength());
  }
}

void TextEntryBox::GainFocus() {
  // Set before the cursor is looked up, so the box counts as active even when the keyboard has no
  // cursor and the rest is skipped.
  activeBox() = this;
  Keyboard& kb = Keyboard::Get();
  if (Iris::singleton() != nullptr && Iris::singleton()->typing != nullptr) Iris::singleton()->typing->SetActive(true);
  Cursor* cursor = kb.cursor;
  if (cursor == nullptr) return;
  Keyboard::DimReturnKey(isSingleLine);
  if (scrollArea != nullptr) scrollArea->vertical = !isSingleLine;
  kb.textToEdit = text;
  kb.textEntryBox = this;
  // The marker goes on at once, so that the same tap can place the cursor.
  cursor->endChecked = false;
  if (Iris::RemoveEndHack(text->text) == text->text) text->text += Cursor::END_HACK;
  cursor->endChecked = true;
  // The cursor is shared between boxes, so its index may come from a longer text than this one.
  cursor->lastCharIndex = std::clamp(cursor->lastCharIndex, 0, cursor->EnteredLength());
  Cursor::alertShowingCursor() = isInAlert;
  cursor->MoveToLastCharIndex(false);
  if (cursor->droplet != nullptr) cursor->droplet->object()->SetActive(false);
  // Cleared first, so a box that rode on the keyboard earlier lets go even when this one does not
  // ride.
  kb.ridingBox = nullptr;
  if (bottomEdgeLinkedToKeyboard) {
    // The box's bottom edge sits on the keyboard's top edge.
    auto* rect = object()->Get<RectTransform>();
    rect->anchorMin.y = rect->anchorMax.y = 0;
    rect->pivot.y = 0;
    kb.ridingBox = this;
  }
  kb.SetSlideableDown(hasCollapsableKeyboard);
  // Fully up again, whatever slid before.
  kb.SetSlide(0);
  if (auto* group = kb.object()->Get<CanvasGroup>()) {
    group->alpha = 1;
    group->blocksRaycasts = true;
  }
  if (kb.emojiKeyboard != nullptr) kb.emojiKeyboard->Close();
  TextFocus::Take(&kb, object());
}

// Focus comes first because the tap is placed in the text the keyboard is editing; the point is
// converted to the label's own units.
void TextEntryBox::GainFocusFromClick(Vec2 canvasPoint) {
  GainFocus();
  if (Cursor::singleton() != nullptr && text != nullptr) {
    Cursor::singleton()->TapAt(CanvasToLocal(text->object(), canvasPoint));
  }
}

void TextEntryBox::DelayedGainFocus(bool moveToEndOfText) {
  FrameLoop::Main().Invoke(object(), 0.1f, [this, moveToEndOfText] {
    GainFocus();
    if (moveToEndOfText && Cursor::singleton() != nullptr) {
      // Counted in code points and without the end marker, which puts the cursor just after the
      // last entered character.
      Cursor::singleton()->lastCharIndex = static_cast<int>(Utf8ToCodePoints(EnteredText()).size());
      Cursor::singleton()->MoveToLastCharIndex(true, true);
    }
  });
}

void TextEntryBox::ObjectMoved() {
  Cursor* cursor = Cursor::singleton();
  if (cursor == nullptr) return;
  if (cursor->droplet != nullptr) cursor->droplet->object()->SetActive(false);
  cursor->MoveToLastCharIndex(true, true);
}

// Measures the label as laid out and enlarges the content around it. The content never shrinks
// here, so deleting text leaves its size as it was.
void ResizeToText::LateUpdate(float /*dt*/) {
  if (text == nullptr || rt == nullptr) return;
  const TextLabel::Layout layout = text->ComputeLayout();
  if (layout.lines.empty()) return;
  std::vector<float> widths(layout.lines.size(), 0);
  for (const auto& ch : layout.chars) widths[static_cast<size_t>(ch.line)] += ch.advance;
  if (spaceWidth < 10 && layout.lines.size() > 0) spaceWidth = widths.back() / 301;
  // Trailing spaces count in these widths already, so a cursor after them
  // stays inside.
  float widest = 0;
  const bool marked = Iris::RemoveEndHack(text->text) != text->text;
  // With several lines the last one holds the end marker, so its width is left out of the
  // content's; the label's own width further down still includes it.
  const size_t counted = marked && layout.lines.size() > 1 ? layout.lines.size() - 1 : layout.lines.size();
  for (size_t i = 0; i < counted; ++i) widest = std::max(widest, widths[i]);
  float allWidest = 0;
  for (float w : widths) allWidest = std::max(allWidest, w);
  const int lineCount = static_cast<int>(layout.lines.size());
  float height = static_cast<float>(lineCount) * layout.lines[0].height;
  // While the number of lines stays the same the height can only grow, so small changes in line
  // height do not make the text jump. A new line count starts afresh.
  if (lineCount == lastLineCount) {
    height = std::max(height, lastHeight);
    lastHeight = height;
  } else {
    lastLineCount = lineCount;
    lastHeight = height;
  }
  const Vec2 current = rt->sizeDelta;
  // The margins of 10 and 20 are taken off before comparing, or the content would grow every
  // frame. At 200 wide, a widest line of 150 leaves 200, and one of 230 gives 240.
  rt->sizeDelta = {std::max(widest, current.x - 10) + 10, std::max(height, current.y - 20) + 20};
  if (auto* labelRect = text->object()->Get<RectTransform>()) {
    // The position is read before the resize and written back after it, so the label stays where
    // it was.
    const Vec2 before = labelRect->AnchoredPosition();
    labelRect->sizeDelta = {allWidest, height};
    labelRect->SetAnchoredPosition(before);
  }
}

}  // namespace lumi
