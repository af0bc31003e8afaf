#include "ui/EmojiKeyboard.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/FileUtil0.h"
#include "platform/Prefs.h"
#include "platform/Session.h"
#include "platform/Util.h"
#include "ui/CharNode.h"
#include "ui/Emojify.h"
#include "ui/Keyboard.h"
#include "ui/ScrollView.h"
#include "ui/Widgets.h"
#include "util/StringUtils.h"

namespace lumi {

namespace {
struct EmojiKeyboardState {
  float emojiSize = 52;
  int selectedTone = -1;
  std::vector<std::string> recentEmojiCache;
  bool recentLoaded = false;
};

EmojiKeyboardState& emojiKeyboardStateOf() { return Session::Current().state<EmojiKeyboardState>(); }
}  // namespace

float& EmojiKeyboard::emojiSize() { return emojiKeyboardStateOf().emojiSize; }
int& EmojiKeyboard::selectedTone() { return emojiKeyboardStateOf().selectedTone; }
std::vector<std::string>& EmojiKeyboard::recentEmojiCache() { return emojiKeyboardStateOf().recentEmojiCache; }
bool& EmojiKeyboard::recentLoaded() { return emojiKeyboardStateOf().recentLoaded; }

namespace {
constexpr float BAR_HEIGHT = 64;
constexpr Color BACKGROUND{0.16f, 0.17f, 0.2f, 0.98f};
// The bar's icons: the recent emoji, then one per catalogue category.
const char* const CATEGORY_ICONS[] = {"\U0001F552", "\U0001F600", "\U0001F44B", "\U0001F43B", "\U0001F354",
                                      "\U0001F697", "\u26BD",     "\U0001F4A1", "\U0001F523", "\U0001F3C1"};
// The tone menu: the hand in its own colour, then the five skin tones.
const char* const TONE_ICONS[] = {"\u270B", "\u270B\U0001F3FB", "\u270B\U0001F3FC", "\u270B\U0001F3FD",
                                  "\u270B\U0001F3FE", "\u270B\U0001F3FF"};

std::string asShown(const std::string& text) { return StringUtils::DecodeUTF8(Emojify::emojify(text)); }

// The position is measured from the parent's lower left corner, since both anchors are set to 0,
// 0.
SceneObject* iconButton(SceneObject* parent, const std::string& name, Vec2 at, Vec2 size, const std::string& icon,
                        float fontSize) {
  SceneObject* b = parent->AddChild(name);
  auto* rect = b->Add<RectTransform>();
  rect->anchorMin = rect->anchorMax = {0, 0};
  rect->sizeDelta = size;
  rect->SetAnchoredPosition(at);
  auto* s = b->Add<Sprite>();
  s->drawBlank = true;
  s->color = {1, 1, 1, 0.08f};
  SceneObject* l = b->AddChild("Label");
  l->Add<RectTransform>()->Stretch();
  auto* label = l->Add<TextLabel>(icon, fontSize);
  label->color = {1, 1, 1, 1};
  return b;
}
}  // namespace

int EmojiScrollerContent::ReturnNumberOfCells() {
  const size_t n = EmojisToShow().size();
  // Rounds up so that a partly filled last column is counted: with three in a column, 10 entries
  // give (10 + 2) / 3 = 4.
  return static_cast<int>((n + numInColumn - 1) / numInColumn);
}

float EmojiScrollerContent::ReturnSizeForCell(int /*cellNum*/) {
  const auto* rect = object()->Get<RectTransform>();
  // Eight columns fill the viewport's width; 720 gives 90, the same as the fallback.
  return rect != nullptr ? 0.125f * rect->Size().x : 90.0f;
}

std::vector<std::string> EmojiScrollerContent::EmojisToShow() const {
  if (activeCategoryNum == -1) return EmojiKeyboard::RecentEmojis();
  if (emojiKeyboard == nullptr) return {};
  // Uses find because operator[] would add an empty category for an unknown number.
  auto it = emojiKeyboard->emojis.find(activeCategoryNum);
  return it == emojiKeyboard->emojis.end() ? std::vector<std::string>() : it->second;
}

// The label lists are keyed by cell address, and the refresh destroys those cells. They are
// cleared first so that no entry is left pointing at labels that are gone.
void EmojiScrollerContent::SetActiveCategoryNum(int categoryNum) {
  activeCategoryNum = categoryNum;
  // Every cell is made anew.
  emojisInCell.clear();
  UpdateScrollerContent();
}

void EmojiScrollerContent::CreateContent(SceneObject* cell, int cellNum) { fill(cell, cellNum, false); }
void EmojiScrollerContent::UpdateContent(SceneObject* cell, int cellNum) { fill(cell, cellNum, true); }

void EmojiScrollerContent::fill(SceneObject* cell, int cellNum, bool reused) {
  const std::vector<std::string> entries = EmojisToShow();
  if (entries.empty()) return;
  const Vec2 area = object()->Get<RectTransform>()->Size();
  const float H = area.y;
  std::vector<TextLabel*>& labels = emojisInCell[cell];
  // A new cell may sit where a destroyed one was: its labels are not ours.
  if (!reused) labels.clear();
  for (int i = 0; i < numInColumn; ++i) {
    if (!reused || static_cast<int>(labels.size()) <= i) {
      SceneObject* o = cell->AddChild("Emoji" + std::to_string(i));
      auto* rect = o->Add<RectTransform>();
      rect->anchorMin = rect->anchorMax = {0.5f, 0};
      rect->sizeDelta = {1.2f * EmojiKeyboard::emojiSize(), 1.6f * EmojiKeyboard::emojiSize()};
      auto* label = o->Add<TextLabel>("", std::floor(EmojiKeyboard::emojiSize()));
      label->color = {1, 1, 1, 1};
      o->Add<PointerHandlers>();
      labels.push_back(label);
    }
    TextLabel* label = labels[static_cast<size_t>(i)];
    SceneObject* o = label->object();
    o->Get<RectTransform>()->SetAnchoredPosition({0, H - H / 3 * (static_cast<float>(i) + 0.55f)});
    const size_t n = static_cast<size_t>(3 * cellNum + i);
    auto* handlers = o->Get<PointerHandlers>();
    handlers->Clear();
    if (n >= entries.size()) {
      label->text.clear();
      o->SetActive(false);
      continue;
    }
    o->SetActive(true);
    const std::vector<std::string> forms = StringUtils::splitBySpace(entries[n]);
    std::string key = forms.empty() ? std::string() : forms[0];
    const int tone = EmojiKeyboard::selectedTone();
    if (tone >= 0 && static_cast<size_t>(tone) < forms.size()) key = forms[static_cast<size_t>(tone)];
    const std::string emojiString = "\\u" + Emojify::ReturnFalseUnicodeHex(key);
    label->text = StringUtils::DecodeUTF8(emojiString);
    const std::string character = label->text;
    handlers->Add(PointerEventType::Click, [this, emojiString, character, o](const PointerEvent&) {
      EmojiClicked(emojiString, character, o);
    });
  }
}

void EmojiScrollerContent::EmojiClicked(const std::string& emojiString, const std::string& unicodeString, SceneObject* o) {
  if (emojiKeyboard != nullptr && emojiKeyboard->keyboard != nullptr) {
    emojiKeyboard->keyboard->AddStringFromMobileKeyboard(unicodeString);
  }
  EmojiKeyboard::RememberClickedEmoji(emojiString);
  // The highlight is placed under the emoji's parent, the cell, as localPosition is given in that
  // cell's units.
  if (o != nullptr && o->parent() != nullptr) Keyboard::CreateKeyHighlight(o->parent(), o->localPosition.xy());
}

EmojiKeyboard* EmojiKeyboard::Create(SceneObject* parent, Keyboard* keyboard) {
  SceneObject* o = parent->AddChild("EmojiKeyboard");
  auto* rect = o->Add<RectTransform>();
  rect->anchorMin = {0, 0};
  rect->anchorMax = {1, 0};
  rect->pivot = {0.5f, 0};
  const float height = keyboard != nullptr ? keyboard->keyHeight * Keyboard::numRows : 360;
  rect->sizeDelta = {0, height};
  rect->SetAnchoredPosition({0, 0});
  auto* back = o->Add<Sprite>();
  back->drawBlank = true;
  back->color = BACKGROUND;
  auto* e = o->Add<EmojiKeyboard>();
  e->keyboard = keyboard;
  if (Util::UsingWideDeviceLikeTablet()) emojiSize() = 47;

  // The grid above the category bar: columns of three, eight across.
  CustomScroller* grid = CustomScroller::Create(o, "Grid", {0.5f, 1}, {0, -(height - BAR_HEIGHT) / 2},
                                                {720, height - BAR_HEIGHT}, true);
  grid->object()->Get<RectTransform>()->anchorMin = {0, 1};
  grid->object()->Get<RectTransform>()->anchorMax = {1, 1};
  grid->object()->Get<RectTransform>()->sizeDelta = {0, height - BAR_HEIGHT};
  grid->object()->Get<RectTransform>()->SetAnchoredPosition({0, -(height - BAR_HEIGHT) / 2});
  grid->object()->Get<ScrollView>()->clamped = false;
  auto* content = grid->object()->Add<EmojiScrollerContent>();
  content->emojiKeyboard = e;
  e->grid = grid;
  e->emojiScrollerContent = content;
  e->LoadCatalog();
  o->SetActive(false);
  return e;
}

void EmojiKeyboard::LoadCatalog() {
  emojis.clear();
  catNames.clear();
  auto bytes = Util::LoadResourceBytes("emoji_catalog");
  if (!bytes) {
    Util::Log("EmojiKeyboard: no emoji_catalog");
    return;
  }
  ReadCatalog(std::move(*bytes));
}

void EmojiKeyboard::ReadCatalog(Bytes bytes) {
  Message m(std::move(bytes));
  int category = -1;
  // Reading past the end gives zeros, which would pass for empty texts.
  auto readText = [&m]() {
    if (!m.available(2)) throw std::out_of_range("a text is cut off at byte " + std::to_string(m.index));
    return m.readString();
  };
  try {
    while (m.available(1)) {
      const int a = m.readByte();
      if (a == 0) {
        const std::string name = readText();
        ++category;
        catNames[category] = name;
        emojis[category];
        continue;
      }
      std::string entry;
      for (int i = 0; i < a; ++i) {
        if (i > 0) entry += ' ';
        entry += readText();
      }
      if (category >= 0) emojis[category].push_back(entry);
    }
  } catch (const std::exception& ex) {
    Util::Log(std::string("EmojiKeyboard: emoji_catalog is damaged: ") + ex.what());
  }
}

bool EmojiKeyboard::shown() const { return object()->activeSelf(); }

// The bar is built at the first opening, and only then is button 1 selected, the first catalogue
// category. Later openings keep the category that was last chosen. The buttons must exist before
// CatClicked, which dims all but the chosen one.
void EmojiKeyboard::Open() {
  object()->SetActive(true);
  if (!catsCreated) {
    showEmojiCats();
    catsCreated = true;
    CatClicked(1);
  }
}

// Besides hiding the panel, it puts the letter keyboard's group back to fully visible and able to
// receive touches.
void EmojiKeyboard::CloseEmojiKeyboard() {
  object()->SetActive(false);
  HideToneMenu();
  if (keyboard != nullptr) {
    if (auto* group = keyboard->object()->Get<CanvasGroup>()) {
      group->alpha = 1;
      group->blocksRaycasts = true;
    }
  }
}

void EmojiKeyboard::showEmojiCats() {
  const float W = object()->Get<RectTransform>()->Size().x;
  const int N = static_cast<int>(std::size(CATEGORY_ICONS));
  const float w = W / (static_cast<float>(N) + 3.5f);
  for (int i = 0; i < N; ++i) {
    const float x = w * (static_cast<float>(i) + 0.5f) + (W - w * static_cast<float>(N)) / 2;
    SceneObject* b = iconButton(object(), "Category" + std::to_string(i), {x, 32},
                                {0.85f * emojiSize(), 1.1f * emojiSize()}, CATEGORY_ICONS[i], emojiSize() * 0.6f);
    Util::AddEventTriggerListener(b, PointerEventType::Click, [this, i] { CatClicked(i); });
    if (i == 2) {
      auto* handlers = b->Get<PointerHandlers>();
      handlers->Add(PointerEventType::Down, [this](const PointerEvent&) { ShowToneMenu(); });
      handlers->Add(PointerEventType::Up, [this](const PointerEvent&) { HideToneMenu(); });
      skinToneBackground = iconButton(object(), "ToneBackground", {x - 0.55f * emojiSize(), 0.55f * emojiSize() + 30},
                                      {1.1f * emojiSize(), 6.75f * emojiSize()}, "", 1);
      auto* backRect = skinToneBackground->Get<RectTransform>();
      backRect->pivot = {0, 0};
      backRect->SetAnchoredPosition({x - 0.55f * emojiSize(), 0.55f * emojiSize() + 30});
      skinToneBackground->Get<Sprite>()->color = {0.3f, 0.32f, 0.38f, 0.97f};
      skinToneBackground->Get<Sprite>()->raycastTarget = false;
      skinToneBackground->SetActive(false);
      skinToneSelection = iconButton(object(), "ToneSelection", {x, 0}, {emojiSize(), emojiSize()}, "", 1);
      skinToneSelection->Get<Sprite>()->color = {1, 0.86f, 0.42f, 0.6f};
      skinToneSelection->Get<Sprite>()->raycastTarget = false;
      skinToneSelection->SetActive(false);
      for (int t = 0; t < static_cast<int>(std::size(TONE_ICONS)); ++t) {
        SceneObject* tb = iconButton(object(), "Tone" + std::to_string(t),
                                     {x, (static_cast<float>(t) + 1.1f) * 1.1f * emojiSize() + 30}, {emojiSize(), emojiSize()},
                                     asShown(TONE_ICONS[t]), emojiSize() * 0.7f);
        auto* th = tb->Add<PointerHandlers>();
        th->Add(PointerEventType::Enter, [this, t](const PointerEvent&) { ToneEntered(t); });
        th->Add(PointerEventType::Exit, [this, t](const PointerEvent&) { ToneExited(t); });
        tb->SetActive(false);
        toneImageButtons.push_back(tb);
      }
    }
    emojiCatImageButtons.push_back(b);
  }
  SceneObject* letters = iconButton(object(), "Letters", {W - w * 0.9f, 32}, {w * 1.5f, 1.1f * emojiSize()}, "abc", 26);
  Util::AddEventTriggerListener(letters, PointerEventType::Click, [this] { CloseEmojiKeyboard(); });
  SceneObject* del = iconButton(object(), "Delete", {w * 0.9f, 32}, {w * 1.5f, 1.1f * emojiSize()}, "\u232b", 30);
  Util::AddEventTriggerListener(del, PointerEventType::Click, [this] {
    if (keyboard != nullptr) keyboard->AddStringFromMobileKeyboard(std::u32string(1, Keyboard::BACKSPACE));
  });
}

void EmojiKeyboard::CatClicked(int categoryNum) {
  for (size_t i = 0; i < emojiCatImageButtons.size(); ++i) {
    Util::SetAlpha(emojiCatImageButtons[i]->Find("Label")->Get<TextLabel>(), static_cast<int>(i) == categoryNum ? 1.0f : 0.5f);
  }
  // Button numbers are one ahead of catalogue numbers, so button 0 gives -1, which EmojisToShow
  // takes as the recent list.
  emojiScrollerContent->SetActiveCategoryNum(categoryNum - 1);
}

std::vector<std::string> EmojiKeyboard::RecentEmojis() {
  if (!recentLoaded()) {
    recentEmojiCache() = PersistentList::ReturnList(RECENT_LIST);
    recentLoaded() = true;
  }
  return recentEmojiCache();
}

void EmojiKeyboard::RememberClickedEmoji(const std::string& emoji) {
  RecentEmojis();
  const std::string hex = emoji.size() > 2 ? emoji.substr(2) : emoji;
  recentEmojiCache().erase(std::remove(recentEmojiCache().begin(), recentEmojiCache().end(), hex), recentEmojiCache().end());
  recentEmojiCache().insert(recentEmojiCache().begin(), hex);
  while (recentEmojiCache().size() > static_cast<size_t>(RECENT_MAX)) recentEmojiCache().pop_back();
  PersistentList::SaveList(RECENT_LIST, recentEmojiCache());
}

void EmojiKeyboard::ShowToneMenu() {
  slideable = false;
  selectedTone() = Prefs::Current().GetInt(TONE_KEY, -1);
  for (SceneObject* t : toneImageButtons) t->SetActive(true);
  if (skinToneBackground != nullptr) skinToneBackground->SetActive(true);
}

void EmojiKeyboard::ToneEntered(int n) {
  if (n < 0 || n >= static_cast<int>(toneImageButtons.size()) || skinToneSelection == nullptr) return;
  SceneObject* tone = toneImageButtons[static_cast<size_t>(n)];
  skinToneSelection->Get<RectTransform>()->sizeDelta = tone->Get<RectTransform>()->sizeDelta * 1.1f;
  skinToneSelection->localPosition = tone->localPosition;
  skinToneSelection->SetActive(true);
  // Under the tone buttons, over the background.
  skinToneSelection->SetSiblingIndex(skinToneBackground->SiblingIndex() + 1);
  selectedTone() = n;
  CatClicked(2);
}

void EmojiKeyboard::ToneExited(int /*n*/) {
  if (skinToneSelection != nullptr) skinToneSelection->SetActive(false);
  selectedTone() = -1;
}

void EmojiKeyboard::HideToneMenu() {
  if (toneImageButtons.empty()) return;
  slideable = true;
  for (SceneObject* t : toneImageButtons) t->SetActive(false);
  if (skinToneBackground != nullptr) skinToneBackground->SetActive(false);
  if (skinToneSelection != nullptr) skinToneSelection->SetActive(false);
  Prefs::Current().SetInt(TONE_KEY, selectedTone());
  Prefs::Current().Save();
}

}  // namespace lumi
