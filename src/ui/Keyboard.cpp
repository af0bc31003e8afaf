/*
 * Draws the on-screen keyboard and turns both its key presses and the hardware keyboard's input
 * into edits of the text box that has the focus. A touch is matched to a key by distance and by
 * how likely each letter is to come next, and the key's characters are queued; hardware text and
 * editing keys go to a second queue. Update empties both queues once a frame and applies them at
 * the cursor. The box's text carries a trailing marker, which EnteredText strips and setEntered
 * puts back, and the cursor index counts code points of the text without it. Building a layout
 * destroys the old keys, so the pointers into the key lists are dropped first.
 */
#include "ui/Keyboard.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/FrameLoop.h"
#include "platform/Keys.h"
#include "platform/PointerInput.h"
#include "platform/Scenes.h"
#include "platform/Session.h"
#include "platform/Util.h"
#include "ui/Cursor.h"
#include "ui/EmojiKeyboard.h"
#include "ui/Emojify.h"
#include "ui/Iris.h"
#include "ui/ScrollView.h"
#include "ui/TextEntryBox.h"
#include "ui/Widgets.h"
#include "util/StringUtils.h"

namespace lumi {

namespace {
// Held by the session rather than in plain statics, so the static accessors below follow whichever
// session is current.
struct KeyboardState {
  Keyboard* singleton = nullptr;
  SceneObject* returnKey = nullptr;
  TextLabel* returnKeyImage = nullptr;
  float highlightRelativeScale = 1;
};

KeyboardState& keyboardStateOf() { return Session::Current().state<KeyboardState>(); }
}  // namespace

Keyboard*& Keyboard::singleton() { return keyboardStateOf().singleton; }
SceneObject*& Keyboard::returnKey() { return keyboardStateOf().returnKey; }
TextLabel*& Keyboard::returnKeyImage() { return keyboardStateOf().returnKeyImage; }
float& Keyboard::highlightRelativeScale() { return keyboardStateOf().highlightRelativeScale; }

namespace {

constexpr Color BACKGROUND{0.16f, 0.17f, 0.2f, 0.98f};
constexpr Color KEY_FILL{1, 1, 1, 0.22f};
// DimReturnKey writes this same alpha back when it undims the return key, so the two values must
// change together.
constexpr Color SPECIAL_FILL{1, 1, 1, 0.13725491f};
constexpr Color SHIFT_ON_FILL{1, 0.86f, 0.42f, 0.8f};
// Private-use code points that stand for editing keys, so that commands can travel in the same
// queue as text and keep their order with it.
constexpr char32_t FORWARD_DELETE = 0xF728, HOME = 0xF729, END = 0xF72B;

// The special keys: the symbol in a row, its name and the icon shown.
struct Special {
  char32_t symbol;
  int code;
  const char* name;
  const char* icon;
};
constexpr Special SPECIALS[] = {
    {0x2B06, 0xE988, "shift", "\u21e7"},      {0x2B05, 0xE987, "delete", "\u232b"},
    {0x1F522, 0xE7F6, "numbers", "123"},      {0x1F521, 0xE7F5, "letters", "abc"},
    {0x1F523, 0xE7F7, "symbols", "#+="},      {0x1F642, 0xE876, "emoji", "\U0001F642"},
    {0x21A9, 0xE98C, "return", "\u21b5"},
};

const Special* specialForEscape(std::string_view s) {
  if (s.size() < 6 || s[0] != '\\' || s[1] != 'u') return nullptr;
  const int code = static_cast<int>(std::strtol(std::string(s.substr(2, 4)).c_str(), nullptr, 16));
  for (const Special& sp : SPECIALS) {
    if (sp.code == code) return &sp;
  }
  return nullptr;
}

// Covers ASCII and the accented Latin-1 letters, whose cases lie 32 apart: 0xE9 becomes 0xC9. 0xF7
// is the division sign inside that range, and 0xFF has its capital elsewhere, so both stay as they
// are.
char32_t upper(char32_t c) {
  if (c >= 'a' && c <= 'z') return c - 32;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
  return c;
}
// The mirror of upper: 0xD7, the multiplication sign, is left out, and 0xDF has no capital 32
// below it to pair with.
char32_t lower(char32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
  return c;
}
// Works on code points, since changing the bytes of a UTF-8 accented letter one by one would break
// it. The number of characters never changes.
std::string caseOf(const std::string& label, bool up) {
  std::u32string cps = Utf8ToCodePoints(label);
  for (char32_t& c : cps) c = up ? upper(c) : lower(c);
  return CodePointsToUtf8(cps);
}

bool isWordStop(char32_t c) { return c == '\t' || c == '\n' || c == ' ' || c == ',' || c == '.'; }
bool isSentenceStop(char32_t c) { return c == '\n' || c == '!' || c == '.'; }

// Fades a key flash out and removes it.
class Flash : public ComponentOf<Flash> {
 public:
  // In seconds. The alpha falls in a straight line from 0.5 to 0, so it is 0.25 at 0.125 seconds.
  float life = 0.25f, age = 0;
  void Update(float dt) override {
    age += dt;
    if (auto* s = object()->Get<Sprite>()) s->color.a = 0.5f * std::max(0.0f, 1 - age / life);
    if (age >= life) SceneObject::Destroy(object());
  }
};

// The anchor is the middle of the keyboard's bottom edge: x runs left and right of the centre and
// y runs up from the bottom. Key centres are kept in these same coordinates, which is what lets
// ChooseKey compare them with a touch.
SceneObject* keyBack(SceneObject* parent, const std::string& name, Vec2 centre, Vec2 size, Color fill) {
  SceneObject* o = parent->AddChild(name);
  auto* rect = o->Add<RectTransform>();
  rect->anchorMin = rect->anchorMax = {0.5f, 0};
  rect->sizeDelta = size;
  o->localPosition = {centre.x, centre.y, 0};
  auto* s = o->Add<Sprite>();
  s->drawBlank = true;
  s->color = fill;
  // The touch has to reach the keyboard object itself, where ChooseKey picks between keys,
  // including for touches that fall in the gaps.
  s->raycastTarget = false;
  return o;
}

TextLabel* keyLabel(SceneObject* key, const std::string& text, float fontSize) {
  SceneObject* l = key->AddChild("Label");
  l->Add<RectTransform>()->Stretch();
  auto* label = l->Add<TextLabel>(text, fontSize);
  label->color = {1, 1, 1, 1};
  return label;
}

// The button hangs from the keyboard's top edge; the 30 is half its height, so bottom is the
// distance from that edge to the button's lower side.
SceneObject* controlButton(SceneObject* parent, const std::string& name, const std::string& text, float x, float bottom) {
  SceneObject* b = widgets::Element(parent, name, {0.5f, 1}, {x, bottom + 30}, {160, 60});
  auto* s = b->Add<Sprite>();
  s->drawBlank = true;
  s->color = {0.2f, 0.24f, 0.3f, 0.95f};
  widgets::Label(b, "Label", {0.5f, 0.5f}, {0, 0}, {156, 56}, text, 21, widgets::WHITE, true);
  // The press stops here: the keyboard beneath must not take it for a key.
  b->Add<PointerHandlers>()->Add(PointerEventType::Down, [](const PointerEvent&) {});
  // Hidden until a deletion calls showDeleteControls.
  b->SetActive(false);
  return b;
}

}  // namespace

Keyboard::~Keyboard() {
  // A duplicate that Awake switched off can be destroyed while the real keyboard lives on, and it
  // must not clear the shared pointers.
  if (singleton() == this) {
    singleton() = nullptr;
    returnKey() = nullptr;
    returnKeyImage() = nullptr;
  }
  TextFocus::Release(this);
}

std::unique_ptr<Component> Keyboard::Clone() const { throw std::logic_error("the keyboard cannot be cloned"); }

// Builds the whole typing layer on the first call: keyboard, delete controls, accent pop-up,
// cursor and emoji keyboard. It does not set singleton() itself; Awake does that. The keys come
// later, from Start.
Keyboard& Keyboard::Get() {
  if (singleton() != nullptr) return *singleton();
  Iris& iris = Iris::Get();
  SceneObject* root = iris.metaUI;
  SceneObject* typing = root->AddChild("Typing");
  typing->Add<RectTransform>()->Stretch();
  iris.typing = typing;

  SceneObject* kbObject = typing->AddChild("Keyboard");
  auto* rect = kbObject->Add<RectTransform>();
  rect->anchorMin = {0, 0};
  rect->anchorMax = {1, 0};
  rect->pivot = {0.5f, 0};
  auto* back = kbObject->Add<Sprite>();
  back->drawBlank = true;
  back->color = BACKGROUND;
  kbObject->Add<CanvasGroup>();
  auto* kb = kbObject->Add<Keyboard>();
  // A first height only; Start sets it again with the tablet reduction applied.
  rect->sizeDelta = {0, kb->keyHeight * numRows};
  rect->SetAnchoredPosition({0, 0});
  auto* handlers = kbObject->Add<PointerHandlers>();
  // The touch is converted to the keyboard's own space before a key is chosen. The handlers keep a
  // bare kb pointer, which works because they sit on the same object as the keyboard.
  handlers->Add(PointerEventType::Down, [kb](const PointerEvent& e) { kb->PointerDown(CanvasToLocal(kb->object(), e.worldPosition)); });
  handlers->Add(PointerEventType::Up, [kb](const PointerEvent&) { kb->PointerUp(); });
  // A collapsible keyboard slides down under a downward drag.
  handlers->Add(PointerEventType::BeginDrag, [kb](const PointerEvent&) {
    // While an emoji keyboard that cannot slide is showing, the drag is ignored, since SetSlide
    // moves both keyboards together.
    const bool emojiHolds = kb->emojiKeyboard != nullptr && kb->emojiKeyboard->shown() && !kb->emojiKeyboard->slideable;
    if (!kb->slideableDown || emojiHolds) return;
    kb->beingSlid_ = true;
    // The press has become a drag, so the repeating delete stops and an open accent pop-up closes.
    kb->deleteButtonDown = false;
    if (kb->triggeringKey != nullptr) kb->PointerReleased(kb->triggeringKey->name);
  });
  handlers->Add(PointerEventType::Drag, [kb](const PointerEvent& e) {
    if (kb->beingSlid_) kb->SetSlide(kb->slideOffset_ + e.delta.y);
  });
  handlers->Add(PointerEventType::EndDrag, [kb](const PointerEvent&) {
    if (!kb->beingSlid_) return;
    kb->beingSlid_ = false;
    const float height = kb->object()->Get<RectTransform>()->Size().y;
    // Snaps to one end on release: past a third of the way down it goes fully out of view,
    // otherwise back up. With a height of 360, an offset of -130 ends at -360 and one of -100 at
    // 0.
    kb->SetSlide(kb->slideOffset_ < -height / 3 ? -height : 0);
  });

  kb->deleteWordButton = controlButton(kbObject, "DeleteWord", "Delete word", 110, 0);
  kb->undoDeleteButton = controlButton(kbObject, "UndoDelete", "Undo", 280, 0);
  Util::AddEventTriggerListener(kb->deleteWordButton, PointerEventType::Click, [kb] { kb->DeleteWordAction(); });
  Util::AddEventTriggerListener(kb->deleteWordButton, PointerEventType::Hold, [kb] { kb->DeleteSentenceAction(); });
  Util::AddEventTriggerListener(kb->undoDeleteButton, PointerEventType::Click, [kb] { kb->UndeleteAction(); });

  // The pop-up's background and selection are made once and reused by every layout. They are not
  // in the key lists, so clearKeys leaves them alone, and their size and place here are replaced
  // each time they are shown.
  SceneObject* accentsBack = keyBack(kbObject, "AccentsBackground", {0, 0}, {72, 90}, {0.3f, 0.32f, 0.38f, 0.97f});
  accentsBack->SetActive(false);
  kb->accentsBackground = accentsBack;
  SceneObject* selection = keyBack(kbObject, "AccentsSelection", {0, 0}, {72, 90}, {1, 0.86f, 0.42f, 0.6f});
  selection->SetActive(false);
  kb->accentsSelection = selection;

  SceneObject* cursorObject = typing->AddChild("Cursor");
  auto* cursor = cursorObject->Add<Cursor>();
  cursor->keyboard = kb;
  kb->cursor = cursor;

  // A sibling of the keyboard, not a child, so that it stays visible when PointerUp sets the
  // keyboard's alpha to 0.
  kb->emojiKeyboard = EmojiKeyboard::Create(typing, kb);
  typing->SetActive(false);
  return *kb;
}

// The first keyboard to wake wins; a later one switches itself off, and Start does nothing for it.
void Keyboard::Awake() {
  if (singleton() != nullptr && singleton() != this) {
    object()->SetActive(false);
    return;
  }
  singleton() = this;
}

void Keyboard::Start() {
  if (singleton() != this) return;
  rootCharNode = std::make_unique<CharNode>();
  rootCharNode->readExpectationsFromFile("char_nodes_exp");
  float height = keyHeight * numRows;
  if (Util::UsingWideDeviceLikeTablet()) height *= tabletReductionScale;
  if (auto* rect = object()->Get<RectTransform>()) rect->sizeDelta.y = height;
  for (SceneObject* b : {deleteWordButton, undoDeleteButton}) {
    if (b != nullptr) b->Get<RectTransform>()->SetAnchoredPosition({b->Get<RectTransform>()->AnchoredPosition().x, 30});
  }
  // A row 90 units high gives 0.75, from which CreateKeyHighlight makes a flash 67.5 units high:
  // three quarters of the row.
  highlightRelativeScale() = height / numRows / 90 * 0.75f;
  // Each list begins with the plain letter, so slot 0 of the pop-up is the key itself and sliding
  // back to it restores that letter. Capitals have entries of their own because PointerHeld looks
  // the letter up in the current case.
  accents = {{U"a", U"a\u00e1\u00e2\u00e4\u00e0\u00e3"}, {U"A", U"A\u00c1\u00c2\u00c4\u00c0\u00c3"},
             {U"e", U"e\u00e9\u00ea\u00eb\u00e8"},       {U"E", U"E\u00c9\u00ca\u00cb\u00c8"},
             {U"i", U"i\u00ed\u00ee\u00ef\u00ec"},       {U"I", U"I\u00cd\u00ce\u00cf\u00cc"},
             {U"o", U"o\u00f3\u00f4\u00f6\u00f2\u00f5"}, {U"O", U"O\u00d3\u00d4\u00d6\u00d2\u00d5"},
             {U"u", U"u\u00fa\u00fb\u00fc\u00f9"},       {U"U", U"U\u00da\u00db\u00dc\u00d9"},
             {U"y", U"y\u00fd"},                         {U"Y", U"Y\u00dd"},
             {U"n", U"n\u00f1"},                         {U"N", U"N\u00d1"},
             {U"c", U"c\u00e7"},                         {U"C", U"C\u00c7"}};
  // Must follow the accents table, which decides the keys that go into buttonsForKey.
  DisplayStandardKeyboard(0);
  if (cursor != nullptr && cursor->droplet != nullptr) cursor->droplet->object()->SetActive(false);
}

// Closes the pop-up first, because triggeringKey points into the lists emptied below.
// buttonsForKey and downKey_ point there too, and returnKey and returnKeyImage refer to objects
// being destroyed. The space bar is in neither list and survives.
void Keyboard::clearKeys() {
  if (triggeringKey != nullptr) PointerReleased(triggeringKey->name);
  buttonsForKey.clear();
  downKey_ = nullptr;
  for (auto* list : {&textBasedKeys, &spriteBasedKeys}) {
    for (Key& k : *list) SceneObject::Destroy(k.object);
    list->clear();
  }
  returnKey() = nullptr;
  returnKeyImage() = nullptr;
}

// Builds layout 0 (letters), 1 (numbers) or 2 (symbols), clamping other values. Every Key pointer
// obtained before the call is invalid after it.
void Keyboard::DisplayStandardKeyboard(int keyboardNum) {
  keyboardNum = std::clamp(keyboardNum, 0, 2);
  layout = keyboardNum;
  clearKeys();
  const Vec2 size = object()->Get<RectTransform>()->Size();
  // Update compares this with the current size and rebuilds the keys when the two differ.
  builtFor_ = size;
  const float W = size.x, H = size.y, rowHeight = H / numRows;
  const bool tablet = Util::UsingWideDeviceLikeTablet();
  const std::string* rows[numRows] = {keys1, keys2, keys3, keys4};
  // Lists are filled before any pointer into them is kept.
  textBasedKeys.reserve(40);
  spriteBasedKeys.reserve(12);
  for (int r = 0; r < numRows; ++r) {
    std::string row = rows[r][keyboardNum];
    if (r > 0) row = Emojify::emojify(row);
    // The pitch depends on the row: a keyboard 900 wide has keys 90 apart in the first row and 100
    // apart in the others.
    const int count = r == 0 ? 10 : 9;
    const float kw = W / static_cast<float>(count);
    std::string_view rest(row);
    for (int i = 0; i < count && !rest.empty(); ++i) {
      // Measured from the middle: with nine keys at a pitch of 100, the first is at 50 - 450 =
      // -400 and the fifth at 0.
      const float x = kw * (static_cast<float>(i) + 0.5f) - kw * static_cast<float>(count) / 2;
      if (const Special* sp = specialForEscape(rest)) {
        // Rows count from the top while y runs up from the bottom. With H at 400 the last row lies
        // at 400 - 3.485 x 100 = 51.5.
        const Vec2 centre{x, H - (static_cast<float>(r) + 0.485f) * rowHeight};
        Key k;
        k.name = sp->name;
        k.special = true;
        k.centre = centre;
        // Every layout starts with lower-case labels and the shift key off
        // (capsOn itself stays as it was).
        // On a tablet a special key is made 1.25 times as wide and then
        // drawn at 0.7 of that across: a little narrower than a letter's
        // pitch, so it keeps a gap to the letter beside it.
        k.object = keyBack(object(), k.name, centre, {kw * (tablet ? 1.25f * 0.7f : 1) - 8, rowHeight - 12}, SPECIAL_FILL);
        // The size is in bytes of UTF-8: the arrows and "123" take three, so only the four-byte
        // emoji icon gets the smaller font.
        k.label = keyLabel(k.object, sp->icon, rowHeight * (std::string_view(sp->icon).size() > 3 ? 0.34f : 0.45f));
        if (k.name == "return") {
          returnKey() = k.object;
          returnKeyImage() = k.label;
        }
        spriteBasedKeys.push_back(k);
        rest.remove_prefix(6);
        continue;
      }
      std::string text;
      if (rest.size() >= 6 && rest[0] == '\\' && rest[1] == 'u') {
        text = StringUtils::DecodeUTF8(rest.substr(0, 6));
        rest.remove_prefix(6);
      } else {
        // A UTF-8 character takes at most four bytes, so four are enough to hold the next one;
        // whatever else they contain is ignored, and only the bytes of the first character are
        // consumed.
        const std::u32string first = Utf8ToCodePoints(rest.substr(0, std::min<size_t>(4, rest.size())));
        text = CodePointsToUtf8(first.substr(0, 1));
        rest.remove_prefix(text.size());
      }
      // The fifth cell of the bottom row is where the drawn space bar is made: one shape five
      // cells wide, centred on that cell. The keys that type a space are separate, transparent
      // cells on top of it.
      if (r == 3 && i == 4) {
        if (spacebar == nullptr || spacebar->destroyed()) {
          spacebar = keyBack(object(), "Spacebar", {kw * 4.5f - kw * static_cast<float>(count) / 2,
                                                    H - (static_cast<float>(r) + 0.485f) * rowHeight},
                             {kw * 5 - 8, rowHeight - 12}, KEY_FILL);
          // Placed first among the children so that the keys draw over it.
          spacebar->SetSiblingIndex(0);
        }
        spacebar->SetActive(keyboardNum != 2);
      }
      Key k;
      k.name = text;
      k.centre = {x, H - (static_cast<float>(r) + 0.5f) * rowHeight};
      k.object = keyBack(object(), text == " " ? "space" : text, k.centre, {kw - 8, rowHeight - 12},
                         text == " " ? Color{0, 0, 0, 0} : KEY_FILL);
      k.label = keyLabel(k.object, text, (tablet ? 0.6f : 0.57f) * rowHeight);
      textBasedKeys.push_back(k);
    }
  }
  for (Key& k : textBasedKeys) {
    // The name keeps the row's own case while shift changes only the label, so this lookup holds
    // whatever the shift state.
    if (accents.count(Utf8ToCodePoints(k.name)) != 0) buttonsForKey[k.name] = &k;
  }
  // The new keys were added as the last children, so the pop-up's parts have to be moved behind
  // them in the list to draw on top.
  if (accentsBackground != nullptr) accentsBackground->SetSiblingIndex(static_cast<int>(object()->children().size()) - 1);
  if (accentsSelection != nullptr) accentsSelection->SetSiblingIndex(static_cast<int>(object()->children().size()) - 1);
  // The new return key starts at full strength, so the dimming for a single-line box has to be
  // applied again.
  if (TextEntryBox::activeBox() != nullptr) DimReturnKey(TextEntryBox::activeBox()->isSingleLine);
}

// Both alphas fall by the same factor: 0.0206 is 0.15 of the normal fill, and the icon goes from 1
// to 0.15.
void Keyboard::DimReturnKey(bool singleLine) {
  if (returnKey() == nullptr || returnKeyImage() == nullptr) return;
  returnKey()->Get<Sprite>()->color.a = singleLine ? 0.020588238f : 0.13725491f;
  returnKeyImage()->color.a = singleLine ? 0.15f : 1;
}

// Matches the fixed name or the label as shown, so with shift on both "a" and "A" find the same
// key. The pointer lasts until the next clearKeys.
const Keyboard::Key* Keyboard::FindKey(const std::string& name) const {
  for (const auto* list : {&textBasedKeys, &spriteBasedKeys}) {
    for (const Key& k : *list) {
      if (k.name == name || (k.label != nullptr && k.label->text == name)) return &k;
    }
  }
  return nullptr;
}

// Returns code points, not bytes, so the cursor's index can be used on the result directly.
std::u32string Keyboard::EnteredText() const {
  if (textToEdit == nullptr) return {};
  return Utf8ToCodePoints(Iris::RemoveEndHack(textToEdit->text));
}

// Edits store their text through here so that the end marker is always back in place, with the
// cursor told that it is.
void Keyboard::setEntered(const std::u32string& text) {
  if (textToEdit == nullptr) return;
  textToEdit->text = CodePointsToUtf8(text) + Cursor::END_HACK;
  if (cursor != nullptr) cursor->endChecked = true;
}

bool Keyboard::ActiveBoxIsSingleLine() const { return textEntryBox != nullptr && textEntryBox->isSingleLine; }

// Weighs nearness against likelihood. The nearest special key sets a limit, and only text keys
// closer than it compete, each scoring likelihood cubed times (100 - distance) squared. A key 30
// away with likelihood 2 scores 8 x 4900 = 39200 and loses to one 50 away with likelihood 3, at 27
// x 2500 = 67500.
const Keyboard::Key* Keyboard::ChooseKey(Vec2 at) const {
  const Key* best = nullptr;
  float dS = 1e30f;
  for (const Key& k : spriteBasedKeys) {
    const float d = std::hypot(k.centre.x - at.x, k.centre.y - at.y);
    if (d < dS) {
      dS = d;
      best = &k;
    }
  }
  std::u32string text = EnteredText();
  for (char32_t& c : text) c = lower(c);
  // The prediction uses the text up to the cursor; the clamp covers an index that lies beyond the
  // end of the text.
  const int end = cursor != nullptr ? std::min<int>(cursor->lastCharIndex, static_cast<int>(text.size())) : static_cast<int>(text.size());
  CharNode::Scores E{};
  if (rootCharNode) E = rootCharNode->nextCharExpectations(std::u32string_view(text), end);
  const bool noKnowledge = std::all_of(E.begin(), E.end(), [](double v) { return v == 0; });
  const Key* winner = nullptr;
  double top = 0;
  const Key* nearestText = nullptr;
  float dT = 1e30f;
  for (const Key& k : textBasedKeys) {
    const float d = std::hypot(k.centre.x - at.x, k.centre.y - at.y);
    if (d < dT) {
      dT = d;
      nearestText = &k;
    }
    if (d >= dS) continue;
    const std::u32string cps = Utf8ToCodePoints(k.name);
    const double e = cps.empty() ? 0 : E[static_cast<size_t>(CharNode::IndexOf(cps[0]))];
    // A key 100 units away or more scores nothing, however likely it is. Without the floor,
    // squaring would make distant keys score high again.
    const double closeness = std::max(0.0, 100.0 - d);
    const double score = e * e * e * closeness * closeness;
    if (score > top) {
      top = score;
      winner = &k;
    }
  }
  if (winner != nullptr) return winner;
  // Without a prediction tree every score is 0: the nearest key of all.
  if (noKnowledge && nearestText != nullptr && dT < dS) return nearestText;
  return best;
}

// Acts when the finger lands, not when it lifts: the key flashes and its character is queued for
// Update. Only the emoji key waits for PointerUp, which finds it in lastBestKey.
void Keyboard::PointerDown(Vec2 at) {
  if (TextEntryBox::activeBox() == nullptr || textToEdit == nullptr) return;
  // An alert over the box holds the input.
  if (Iris::alertVisible() && !Cursor::alertShowingCursor()) return;
  const Key* k = ChooseKey(at);
  downKey_ = k;
  holdTime_ = 0;
  if (k == nullptr) return;
  // Return does nothing in a single-line box, so it gives no flash there; applyChar drops the
  // queued newline.
  if (!(k->name == "return" && ActiveBoxIsSingleLine())) CreateKeyHighlight(object(), k->centre);
  if (!k->special) {
    // The label, not the name, because the label carries the shift state.
    AddStringFromMobileKeyboard(k->label->text);
    return;
  }
  lastBestKey = k->name;
  if (k->name == "shift") {
    ShiftAction();
  } else if (k->name == "return") {
    AddStringFromMobileKeyboard(std::u32string(U"\n"));
  } else if (k->name == "delete") {
    AddStringFromMobileKeyboard(std::u32string(1, BACKSPACE));
    // The first deletion is queued at once; this flag makes Update repeat it while the key stays
    // down.
    deleteButtonDown = true;
  } else if (k->name == "letters") {
    // The rebuild destroys the key that k points to, so k must not be read after this call.
    DisplayStandardKeyboard(0);
    downKey_ = nullptr;
  } else if (k->name == "numbers") {
    DisplayStandardKeyboard(1);
    downKey_ = nullptr;
  } else if (k->name == "symbols") {
    DisplayStandardKeyboard(2);
    downKey_ = nullptr;
  }
}

void Keyboard::PointerUp() {
  if (triggeringKey != nullptr) PointerReleased(triggeringKey->name);
  accentsShown = false;
  deleteButtonDown = false;
  // The next held delete again waits 30 frames before it repeats; Update shortens the delay to 5
  // after the first repeat.
  deleteFrameDelay = 30;
  downKey_ = nullptr;
  if (lastBestKey == "emoji") {
    lastBestKey.clear();
    if (emojiKeyboard != nullptr) {
      emojiKeyboard->Open();
      // The keyboard is made transparent and lets touches through, but its object stays active
      // behind the emoji keyboard.
      object()->Get<CanvasGroup>()->alpha = 0;
      object()->Get<CanvasGroup>()->blocksRaycasts = false;
    }
  }
  lastBestKey.clear();
}

// Offset 0 is fully up and -height fully down. The emoji keyboard takes the same offset, and the
// riding box stays on the top edge: with a height of 360 and an offset of -100 it sits at 260.
void Keyboard::SetSlide(float offset) {
  auto* rect = object()->Get<RectTransform>();
  const float height = rect->Size().y;
  slideOffset_ = std::clamp(offset, -height, 0.0f);
  rect->SetAnchoredPosition({rect->AnchoredPosition().x, slideOffset_});
  if (emojiKeyboard != nullptr) {
    auto* e = emojiKeyboard->object()->Get<RectTransform>();
    e->SetAnchoredPosition({e->AnchoredPosition().x, slideOffset_});
  }
  if (ridingBox != nullptr && ridingBox->object() != nullptr) {
    auto* box = ridingBox->object()->Get<RectTransform>();
    box->SetAnchoredPosition({box->AnchoredPosition().x, height + slideOffset_});
  }
}

// Opens the column of accents above a held key. It does nothing for a letter without accents,
// during a slide, or if the pop-up has already opened in this press.
void Keyboard::PointerHeld(const std::string& key) {
  if (accentsShown || beingSlid_) return;
  const Key* k = FindKey(key);
  if (k == nullptr) return;
  std::u32string base = Utf8ToCodePoints(caseOf(key, false));
  if (capsOn) base = Utf8ToCodePoints(caseOf(key, true));
  auto it = accents.find(base);
  if (it == accents.end()) return;
  accentsShown = true;
  accentsString = it->second;
  triggeringKey = const_cast<Key*>(k);
  const float rowHeight = object()->Get<RectTransform>()->Size().y / numRows;
  const Vec2 keySize = k->object->Get<RectTransform>()->sizeDelta;
  // Accent i sits i rows above the key. Slot 0 covers the key itself and gets no fill, so the key
  // shows through.
  for (size_t i = 0; i < accentsString.size(); ++i) {
    const std::string ch = CodePointsToUtf8(accentsString.substr(i, 1));
    SceneObject* a = keyBack(object(), "Accent" + std::to_string(i), {k->centre.x, k->centre.y + static_cast<float>(i) * rowHeight},
                             keySize, i == 0 ? Color{0, 0, 0, 0} : KEY_FILL);
    keyLabel(a, ch, k->label->fontSize);
    accentButtons.push_back(a);
  }
  const float n = static_cast<float>(accentsString.size());
  // Slot 0 needs no background. With five slots and rows of 90, the centre is 225 above the key
  // and the height 360, so it spans 45 to 405: from the key's top edge to the top of the last
  // slot.
  accentsBackground->localPosition = {k->centre.x, k->centre.y + n / 2 * rowHeight, 0};
  accentsBackground->Get<RectTransform>()->sizeDelta = {keySize.x + 8, (n - 1) * rowHeight};
  accentsBackground->SetActive(true);
  // The pop-up draws over the keys, its letters over its background.
  accentsBackground->SetSiblingIndex(static_cast<int>(object()->children().size()) - 1);
  for (SceneObject* a : accentButtons) a->SetSiblingIndex(static_cast<int>(object()->children().size()) - 1);
  accentsSelection->SetSiblingIndex(static_cast<int>(object()->children().size()) - 1);
  // The plain letter was queued when the key went down, so the slide starts on slot 0 and nothing
  // is retyped until the finger reaches another slot.
  accentSlot_ = 0;
}

// Only one pop-up can be open, so the name is not needed. accentsShown is left set until
// PointerUp, which keeps a pop-up that was closed by sliding away from reopening in the same
// press.
void Keyboard::PointerReleased(const std::string& /*key*/) {
  for (SceneObject* a : accentButtons) SceneObject::Destroy(a);
  accentButtons.clear();
  if (accentsBackground != nullptr) accentsBackground->SetActive(false);
  if (accentsSelection != nullptr) accentsSelection->SetActive(false);
  triggeringKey = nullptr;
  accentSlot_ = -1;
}

// Replaces the character before the cursor with the chosen accent. The deletion happens at once
// and is not kept for undo; the accent is queued, and since updateAccentSlide runs before Update
// empties the queue, it appears in the same frame.
void Keyboard::AccentEntered(char32_t accent) {
  DeleteAction(false);
  AddStringFromMobileKeyboard(std::u32string(1, accent));
  const size_t slot = accentsString.find(accent);
  const size_t at = slot == std::u32string::npos ? 0 : slot;
  if (triggeringKey != nullptr && at < accentButtons.size()) {
    accentsSelection->localPosition = accentButtons[at]->localPosition;
    accentsSelection->Get<RectTransform>()->sizeDelta = accentButtons[at]->Get<RectTransform>()->sizeDelta;
    accentsSelection->SetActive(true);
  }
}

// Closes the pop-up once the pointer is outside its background.
void Keyboard::AccentExited() {
  const Vec2 p = PointerInLocal(object());
  const auto* rect = accentsBackground->Get<RectTransform>();
  const Vec2 c = accentsBackground->localPosition.xy();
  const Vec2 s = rect->sizeDelta;
  const bool inside = p.x >= c.x - s.x / 2 && p.x <= c.x + s.x / 2 && p.y >= c.y - s.y / 2 && p.y <= c.y + s.y / 2;
  if (!inside && triggeringKey != nullptr) PointerReleased(triggeringKey->name);
}

void Keyboard::updateAccentSlide() {
  if (triggeringKey == nullptr || !PointerInput::Main().pressed()) return;
  const Vec2 p = PointerInLocal(object());
  const float rowHeight = object()->Get<RectTransform>()->Size().y / numRows;
  // The 4 matches half of the 8 that PointerHeld adds to the background's width, so the slots are
  // exactly as wide as the background.
  const float halfWidth = triggeringKey->object->Get<RectTransform>()->sizeDelta.x / 2 + 4;
  int slot = -1;
  if (std::fabs(p.x - triggeringKey->centre.x) <= halfWidth) {
    // Rounds to the nearest row: 130 units above the key with rows of 90 is 1.44, so slot 1.
    const int s = static_cast<int>(std::lround((p.y - triggeringKey->centre.y) / rowHeight));
    if (s >= 0 && s < static_cast<int>(accentsString.size())) slot = s;
  }
  // Acts only on a change of slot; otherwise the character would be deleted and typed again in
  // every frame.
  if (slot == accentSlot_) return;
  accentSlot_ = slot;
  if (slot >= 0) {
    AccentEntered(accentsString[static_cast<size_t>(slot)]);
  } else {
    AccentExited();
  }
}

void Keyboard::updateHold(float dt) {
  if (downKey_ == nullptr || downKey_->special || accentsShown || !PointerInput::Main().pressed()) {
    holdTime_ = 0;
    return;
  }
  // Keys without accents never build up hold time.
  if (buttonsForKey.count(downKey_->name) == 0 && buttonsForKey.count(caseOf(downKey_->name, false)) == 0) return;
  // The touch must stay on the key.
  const Vec2 p = PointerInLocal(object());
  const Vec2 s = downKey_->object->Get<RectTransform>()->sizeDelta;
  // The 4 and 6 are half of the 8 and 12 trimmed from each letter key when it is drawn, so the
  // finger may move over the key's whole cell.
  if (std::fabs(p.x - downKey_->centre.x) > s.x / 2 + 4 || std::fabs(p.y - downKey_->centre.y) > s.y / 2 + 6) {
    holdTime_ = 0;
    downKey_ = nullptr;
    return;
  }
  holdTime_ += dt;
  if (holdTime_ > HOLD_SECONDS) PointerHeld(downKey_->name);
}

// Works as a lock: typing a letter does not switch it off. Only the labels change, since the names
// serve the accent and prediction lookups.
void Keyboard::ShiftAction() {
  capsOn = !capsOn;
  for (Key& k : spriteBasedKeys) {
    if (k.name == "shift") k.object->Get<Sprite>()->color = capsOn ? SHIFT_ON_FILL : SPECIAL_FILL;
  }
  for (Key& k : textBasedKeys) {
    k.label->text = caseOf(k.label->text, capsOn);
  }
}

void Keyboard::ReturnAction() { AddString(U"\n"); }

void Keyboard::showDeleteControls(bool show) {
  if (deleteWordButton != nullptr) deleteWordButton->SetActive(show);
  if (undoDeleteButton != nullptr) undoDeleteButton->SetActive(show);
}

// Deletes the character before the cursor and returns it, or NOTHING_DELETED at the start of the
// text, which is what ends the loops in the word and sentence deletions.
char32_t Keyboard::DeleteAction(bool rememberDelete) {
  if (cursor == nullptr || textToEdit == nullptr) return NOTHING_DELETED;
  std::u32string text = EnteredText();
  const int idx = std::min<int>(cursor->lastCharIndex, static_cast<int>(text.size()));
  if (idx <= 0) return NOTHING_DELETED;
  const char32_t c = text[static_cast<size_t>(idx - 1)];
  text.erase(static_cast<size_t>(idx - 1), 1);
  setEntered(text);
  if (rememberDelete) deletedStrings.push_back(std::u32string(1, c));
  // The text is already shorter, but the move counts from the old position, so the cursor ends up
  // at idx - 1.
  cursor->lastCharIndex = idx;
  cursor->MoveCursorHorizontally(-1, true);
  showDeleteControls(true);
  return c;
}

// Deletes the character after the cursor, except that a stop character is returned and left in
// place. Callers must test for it, or they would loop on it forever. A '.' selects the sentence
// stops, anything else the word stops.
char32_t Keyboard::DeleteForwardAction(char32_t charToStopAt) {
  if (cursor == nullptr || textToEdit == nullptr) return NOTHING_DELETED;
  std::u32string text = EnteredText();
  const int idx = cursor->lastCharIndex;
  if (idx < 0 || idx >= static_cast<int>(text.size())) return NOTHING_DELETED;
  const char32_t c = text[static_cast<size_t>(idx)];
  const bool stop = charToStopAt == '.' ? isSentenceStop(c) : isWordStop(c);
  if (stop) return c;
  text.erase(static_cast<size_t>(idx), 1);
  setEntered(text);
  cursor->MoveToLastCharIndex(false);
  showDeleteControls(true);
  return c;
}

// Deletes back through the stop before the word, then forward up to the stop after it. In "one two
// three" with the cursor after "tw", it removes " tw" and then "o", leaving "one three". The
// pieces form one undo entry.
void Keyboard::DeleteWordAction() {
  std::u32string collected;
  for (;;) {
    const char32_t c = DeleteAction(false);
    if (c == NOTHING_DELETED) break;
    collected.insert(collected.begin(), c);
    if (isWordStop(c)) break;
  }
  for (;;) {
    const char32_t c = DeleteForwardAction(' ');
    if (c == NOTHING_DELETED || isWordStop(c)) break;
    collected.push_back(c);
  }
  deletedStrings.push_back(collected);
}

// The stop before the sentence is deleted but not collected, while the one after it is collected
// but stays. In "A. Bc. D" with the cursor after B, the text becomes "A. D" and the entry " Bc.";
// the cursor then steps past the stop, so undoing gives the original text again.
void Keyboard::DeleteSentenceAction() {
  std::u32string collected;
  for (;;) {
    const char32_t c = DeleteAction(false);
    if (c == NOTHING_DELETED || isSentenceStop(c)) break;
    collected.insert(collected.begin(), c);
  }
  for (;;) {
    const char32_t c = DeleteForwardAction('.');
    if (c == NOTHING_DELETED) break;
    collected.push_back(c);
    if (isSentenceStop(c)) break;
  }
  if (cursor != nullptr) cursor->MoveCursorHorizontally(1);
  deletedStrings.push_back(collected);
}

void Keyboard::UndeleteAction() {
  undeletePressed = true;
  undeleteTimer_ = 0.1f;
  std::vector<std::u32string> entries;
  // Taken out first, because AddStringFromMobileKeyboard clears deletedStrings and would
  // invalidate the loop below.
  entries.swap(deletedStrings);
  // Newest first, as backspacing removes text from right to left: deleting "abc" stores c, b, a,
  // and the reverse order types a, b, c.
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) AddStringFromMobileKeyboard(*it);
  if (cursor != nullptr) cursor->ForceShowCursor();
  if (undoDeleteButton != nullptr) undoDeleteButton->SetActive(false);
}

// Used when a box goes away, so that what was typed for it does not land in the next one.
void Keyboard::DropPendingInput() {
  std::lock_guard<std::mutex> lock(charLock);
  charsToProcessFromMobileKeyboard.clear();
  hardwareText_.clear();
  deleteButtonDown = false;
}

// Called after other edits and cursor moves, since undo types at the current cursor, which may no
// longer be where the text was deleted.
void Keyboard::clearUndoDelete() {
  deletedStrings.clear();
  if (undoDeleteButton != nullptr) undoDeleteButton->SetActive(false);
}

void Keyboard::AddStringFromMobileKeyboard(const std::string& utf8) { AddStringFromMobileKeyboard(Utf8ToCodePoints(utf8)); }

// Only queues the text; the edit happens in Update. The inner block releases the lock before the
// scene objects are touched.
void Keyboard::AddStringFromMobileKeyboard(const std::u32string& s) {
  {
    std::lock_guard<std::mutex> lock(charLock);
    charsToProcessFromMobileKeyboard += s;
  }
  if (deleteWordButton != nullptr) deleteWordButton->SetActive(false);
  // A lone backspace keeps the undo list, because the deletion it causes adds to it. Any other
  // input ends the run of deletions.
  if (s != std::u32string(1, BACKSPACE)) clearUndoDelete();
}

// Inserts at the cursor immediately, without the queue. A maxLength of 0 means no limit.
void Keyboard::AddString(const std::u32string& s0) {
  if (cursor == nullptr || textToEdit == nullptr || s0.empty()) return;
  std::u32string text = EnteredText();
  std::u32string s = s0;
  const int maxLength = textEntryBox != nullptr ? textEntryBox->maxLength : 0;
  if (maxLength > 0) {
    if (static_cast<int>(text.size()) >= maxLength) return;
    // Cut at the maximum, whole characters only.
    s = s.substr(0, static_cast<size_t>(maxLength) - text.size());
  }
  if (textEntryBox != nullptr && textEntryBox->isPassword) std::replace(s.begin(), s.end(), U' ', U'_');
  const int idx = std::clamp(cursor->lastCharIndex, 0, static_cast<int>(text.size()));
  text.insert(static_cast<size_t>(idx), s);
  setEntered(text);
  cursor->lastCharIndex = idx;
  cursor->MoveCursorHorizontally(static_cast<int>(s.size()), s.find(U'\n') != std::u32string::npos);
  if (cursor->droplet != nullptr) cursor->droplet->object()->SetActive(false);
  cursor->ForceShowCursor();
}

// Replaces the whole text at once, bypassing the queue, and cuts it to the box's maximum so that
// the length limit holds here too.
void Keyboard::SetTextForActiveBoxAndMoveCursorToEnd(const std::string& text) {
  if (textToEdit == nullptr) return;
  const int maxLength = textEntryBox != nullptr ? textEntryBox->maxLength : 0;
  const std::string cut = CutToLength(text, maxLength);
  textToEdit->text = cut + Cursor::END_HACK;
  if (cursor != nullptr) {
    cursor->endChecked = true;
    cursor->lastCharIndex = static_cast<int>(Utf8ToCodePoints(cut).size());
    cursor->MoveToLastCharIndex(false);
    if (cursor->droplet != nullptr) cursor->droplet->object()->SetActive(false);
  }
}

void Keyboard::CreateKeyHighlight(SceneObject* parent, Vec2 position) {
  if (parent == nullptr) return;
  const float side = 90 * highlightRelativeScale();
  SceneObject* o = keyBack(parent, "Highlight", position, {side * (Util::UsingWideDeviceLikeTablet() ? 1.25f : 1), side},
                           {1, 1, 1, 0.5f});
  o->Add<Flash>();
}

// Carries out one queued code. Update calls it with a cursor and a text to edit, so the branches
// use the cursor without checking it. The order matters: newline and tab lie below 32 and must be
// tested before the control characters are discarded.
void Keyboard::applyChar(char32_t c) {
  if (c == '\n') {
    if (!ActiveBoxIsSingleLine()) {
      ReturnAction();
      clearUndoDelete();
    }
  } else if (c == '\t') {
    AddString(U"\t");
    clearUndoDelete();
  } else if (c == BACKSPACE) {
    // The undo list is not cleared here, so a run of backspaces can be undone together.
    DeleteAction(true);
  } else if (c < 32) {
    // Other control characters are not text.
  } else if (c == UP || c == DOWN) {
    cursor->MoveCursorVertically(c == UP ? 1 : -1);
    clearUndoDelete();
  } else if (c == LEFT || c == RIGHT) {
    cursor->MoveCursorHorizontally(c == LEFT ? -1 : 1, true);
    clearUndoDelete();
  } else if (c == FORWARD_DELETE) {
    std::u32string text = EnteredText();
    if (cursor->lastCharIndex < static_cast<int>(text.size())) {
      // The index stays the same, as the following text moves up to it. The character is not kept
      // for undo.
      text.erase(static_cast<size_t>(cursor->lastCharIndex), 1);
      setEntered(text);
      cursor->MoveToLastCharIndex(true, true);
    }
    clearUndoDelete();
  } else if (c == HOME || c == END) {
    cursor->lastCharIndex = c == HOME ? 0 : static_cast<int>(EnteredText().size());
    cursor->MoveToLastCharIndex(true, true);
    cursor->ForceShowCursor();
    clearUndoDelete();
  } else if ((c >= 32 && c <= 256) || Emojify::IsEmojiCode(c)) {
    AddString(std::u32string(1, c));
    clearUndoDelete();
  }
  // Anything else (a euro sign, an emoji not turned into its code) is dropped.
}

void Keyboard::Update(float dt) {
  // A box hidden with its panel (a form closed without being destroyed)
  // takes the keyboard with it, as a destroyed one does.
  if (textEntryBox != nullptr && !textEntryBox->object()->ActiveInHierarchy()) {
    // The shared pointers are cleared only if they still name this box, as another may have taken
    // over.
    if (TextEntryBox::activeBox() == textEntryBox) TextEntryBox::activeBox() = nullptr;
    if (ridingBox == textEntryBox) ridingBox = nullptr;
    textEntryBox = nullptr;
    textToEdit = nullptr;
    DropPendingInput();
    TextFocus::Release(this);
    // The parent is the typing layer, so the cursor and the emoji keyboard go with the keyboard.
    if (object()->parent() != nullptr) object()->parent()->SetActive(false);
    return;
  }
  if (undeleteTimer_ > 0) {
    undeleteTimer_ -= dt;
    if (undeleteTimer_ <= 0) undeletePressed = false;
  }
  // The window changed shape: the keys follow.
  if (!(object()->Get<RectTransform>()->Size() == builtFor_) && triggeringKey == nullptr) DisplayStandardKeyboard(layout);
  if (TextEntryBox::activeBox() == nullptr || textToEdit == nullptr || cursor == nullptr) return;
  if (Iris::alertVisible() && !Cursor::alertShowingCursor()) return;
  if (deleteButtonDown) {
    ++deleteDownFrameCount;
    // With the initial delay of 30, the repeats come on frames 30, 35, 40 and so on.
    if (deleteDownFrameCount % deleteFrameDelay == 0) {
      deleteFrameDelay = 5;
      AddStringFromMobileKeyboard(std::u32string(1, BACKSPACE));
    }
  } else {
    deleteDownFrameCount = 0;
  }
  // Both run before the queues are emptied, so an accent chosen now is typed in this frame.
  updateHold(dt);
  updateAccentSlide();
  std::u32string input;
  {
    std::lock_guard<std::mutex> lock(charLock);
    // Hardware input goes ahead of on-screen input from the same frame. The queues are copied and
    // the lock released before any edit runs, because the mutex is not recursive and the methods
    // that queue or drop input take it themselves.
    input = hardwareText_ + charsToProcessFromMobileKeyboard;
    hardwareText_.clear();
    charsToProcessFromMobileKeyboard.clear();
  }
  if (input.empty()) return;
  Cursor::mouseWasDragged() = false;
  // Runs of plain characters go in at once: the same text as one at a
  // time, without laying the whole text out again for each (a long paste).
  std::u32string run;
  auto flush = [&] {
    if (run.empty()) return;
    AddString(run);
    clearUndoDelete();
    run.clear();
  };
  for (char32_t c : input) {
    // An edit can end the focus; the rest of the input is then discarded.
    if (TextEntryBox::activeBox() == nullptr || textToEdit == nullptr) break;
    // Codes for editing keys must lie outside this test, or they would be inserted as text instead
    // of reaching applyChar.
    if ((c >= 32 && c <= 256) || Emojify::IsEmojiCode(c)) {
      run.push_back(c);
      continue;
    }
    // Waiting text goes in before the command so the order is kept: a, b, Left, c gives "acb".
    flush();
    applyChar(c);
  }
  if (TextEntryBox::activeBox() != nullptr && textToEdit != nullptr) flush();
}

void Keyboard::OnTextInput(const std::string& utf8) {
  // Typed emoji become their private-use characters; a typed backslash is
  // kept out of the way so that no typed "\u0041" is taken for an escape.
  constexpr char32_t STAND_IN = 0xF8FF;
  std::u32string cps = Utf8ToCodePoints(utf8);
  std::replace(cps.begin(), cps.end(), U'\\', STAND_IN);
  // emojify writes emoji as escapes and DecodeUTF8 turns those into characters, which is why the
  // typed backslashes had to be hidden first.
  cps = Utf8ToCodePoints(StringUtils::DecodeUTF8(Emojify::emojify(CodePointsToUtf8(cps))));
  std::replace(cps.begin(), cps.end(), STAND_IN, U'\\');
  std::lock_guard<std::mutex> lock(charLock);
  hardwareText_ += cps;
}

// Queues most keys as codes behind the text typed before them. Return in an alert's single-line
// box, Tab in the login alert and Esc act at once instead.
void Keyboard::OnEditingKey(lumi::Key key) {
  const bool inAlert = textEntryBox != nullptr && textEntryBox->isInAlert;
  char32_t c = 0;
  switch (key) {
    case lumi::Key::Backspace: c = BACKSPACE; break;
    case lumi::Key::Return:
      if (inAlert && ActiveBoxIsSingleLine()) {
        Iris::KeyAccept();
        return;
      }
      c = '\n';
      break;
    case lumi::Key::Tab:
      // Between the login alert's two fields.
      if (inAlert && Iris::type() == Iris::LOGIN && Iris::singleton() != nullptr) {
        Iris& a = *Iris::singleton();
        TextEntryBox* other = textEntryBox == a.defaultLoginTextBox ? a.loginBox1 : a.defaultLoginTextBox;
        // The focus moves first, so the cursor is then placed at the end of the newly chosen
        // field's text.
        other->GainFocus();
        cursor->lastCharIndex = cursor->EnteredLength();
        cursor->MoveToLastCharIndex(true, true);
        return;
      }
      c = '\t';
      break;
    case lumi::Key::Left: c = LEFT; break;
    case lumi::Key::Right: c = RIGHT; break;
    case lumi::Key::Up: c = UP; break;
    case lumi::Key::Down: c = DOWN; break;
    case lumi::Key::Delete: c = FORWARD_DELETE; break;
    case lumi::Key::Home: c = HOME; break;
    case lumi::Key::End: c = END; break;
    case lumi::Key::Escape:
      // In an alert Esc is its close box; in a screen's form it is the
      // screen's own Esc (the change-name screen closes).
      if (inAlert) {
        Iris::KeyDismiss();
      } else {
        KeyActions::TriggerNewest(KeyMap::ActionsFor(lumi::Key::Escape));
      }
      return;
    default: return;
  }
  std::lock_guard<std::mutex> lock(charLock);
  hardwareText_.push_back(c);
}

}  // namespace lumi
