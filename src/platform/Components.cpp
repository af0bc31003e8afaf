/*
 * Lays out text labels, places interface rectangles and passes pointer events to their handlers. A
 * label's layout first settles the font size, shrinking it by trial layouts if asked, then breaks
 * the text into lines and positions each character using the session's measurer. Rectangles work
 * out their size on demand by walking up through their parents to the canvas, while their position
 * is stored in the object's localPosition. Code that changes anchors, pivot or a parent's size
 * must therefore set the position again.
 */
#include "platform/Components.h"

#include <algorithm>
#include <mutex>

#include "platform/Session.h"
#include "util/Utf8.h"

namespace lumi {
namespace {

// The session's measurer, the built-in estimate until the front end has fonts.
struct MeasurerState {
  static constexpr int TEARDOWN = Session::SERVICES;
  std::mutex mutex;
  std::shared_ptr<TextMeasurer> measurer = std::make_shared<TextMeasurer>();
};

// Decodes UTF-8; a broken sequence yields U+FFFD for its first byte.
std::vector<uint32_t> codePoints(const std::string& s) {
  const std::u32string cps = Utf8ToCodePoints(s);
  return std::vector<uint32_t>(cps.begin(), cps.end());
}

}  // namespace

// Widths are fractions of the font size: a bold 'A' at 20 is 20 * 0.68 * 1.05 = 14.28. M and W
// must be tested before the general range of capitals.
float TextMeasurer::Advance(uint32_t cp, float fontSize, bool bold) const {
  float em = 0.55f;
  if (cp == ' ') em = 0.3f;
  else if (cp == 'i' || cp == 'l' || cp == '.' || cp == ',' || cp == '\'' || cp == '!' || cp == '|') em = 0.28f;
  else if (cp == 'm' || cp == 'w' || cp == 'M' || cp == 'W') em = 0.85f;
  else if (cp >= 'A' && cp <= 'Z') em = 0.68f;
  else if (cp >= 0xE000 && cp <= 0xF8FF) em = 1.1f;  // emoji stored in the private-use range
  else if (cp >= 0x1F000) em = 1.1f;
  return fontSize * em * (bold ? 1.05f : 1.0f);
}

const TextMeasurer& TextMeasurer::Current() {
  MeasurerState& s = Session::Current().state<MeasurerState>();
  std::lock_guard<std::mutex> lock(s.mutex);
  return *s.measurer;
}

void TextMeasurer::Set(std::shared_ptr<TextMeasurer> m) {
  MeasurerState& s = Session::Current().state<MeasurerState>();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.measurer = m ? std::move(m) : std::make_shared<TextMeasurer>();
}

Vec2 TextLabel::BoxSize() const {
  if (object() != nullptr) {
    if (const auto* rect = object()->Get<RectTransform>()) return rect->Size();
  }
  return box;
}

// Gives fontSize unless shrinking is on and there is text. Trial layouts are costly, so the result
// is cached until one of the compared inputs differs.
float TextLabel::DrawnFontSize() const {
  if (!shrinkToFit || text.empty()) return fontSize;
  const TextMeasurer* m = &TextMeasurer::Current();
  const Vec2 size = BoxSize();
  // The label's fields are public and nothing announces a change, so the inputs are compared here.
  // Alignment and colour are left out because they do not affect the fit.
  if (fit_.text == text && fit_.fontSize == fontSize && fit_.width == size.x && fit_.height == size.y &&
      fit_.bold == bold && fit_.wrap == wrap && fit_.measurer == m && fit_.mask == maskCharacter) {
    return fit_.fitted;
  }
  // The largest size that fits, in steps of 4%, no smaller than the floor.
  const float floor = SmallestFit();
  float fitted = fontSize;
  while (fitted > floor && !layoutAt(fitted).fits) fitted *= 0.96f;
  // The last 4% step can land below the floor. At the floor the text may still not fit; it is
  // drawn there anyway.
  fitted = std::max(fitted, floor);
  fit_ = FitCache{text, fontSize, size.x, size.y, bold, wrap, m, maskCharacter, fitted};
  return fitted;
}

// On a canvas, size 40 may shrink to 18 (45%), size 24 only to 17.6, and size 12 not at all, being
// below the legible size already.
float TextLabel::SmallestFit() const {
  const bool onCanvas = object() != nullptr && object()->Get<RectTransform>() != nullptr;
  const float legible = onCanvas ? MIN_CANVAS_SIZE : MIN_WORLD_SIZE;
  return std::max(fontSize * MIN_FIT_SCALE, std::min(fontSize, legible));
}

TextLabel::Layout TextLabel::ComputeLayout() const { return layoutAt(DrawnFontSize()); }

// Must take its size as a parameter: DrawnFontSize calls this while searching, so asking it here
// would recurse.
TextLabel::Layout TextLabel::layoutAt(float pointSize) const {
  const TextMeasurer& m = TextMeasurer::Current();
  const Vec2 size = BoxSize();
  const float lineHeight = m.LineHeight(pointSize);
  const float ascent = m.Ascent(pointSize);
  std::vector<uint32_t> cps = codePoints(text);
  // Masked before measuring, so widths and line breaks follow the mask character. Spaces and line
  // breaks stay, to keep the places where lines can break.
  if (maskCharacter != 0) {
    for (uint32_t& c : cps) {
      if (c != ' ' && c != '\n') c = maskCharacter;
    }
  }

  // Break into lines: hard breaks at '\n' (which stays with its line), soft
  // breaks after the last space that fits when wrapping.
  std::vector<std::pair<size_t, size_t>> ranges;  // [first, end) into cps
  size_t lineStart = 0;
  float width = 0;
  size_t lastSpace = SIZE_MAX;
  for (size_t i = 0; i < cps.size(); ++i) {
    if (cps[i] == '\n') {
      ranges.emplace_back(lineStart, i + 1);
      lineStart = i + 1;
      width = 0;
      lastSpace = SIZE_MAX;
      continue;
    }
    const float adv = m.Advance(cps[i], pointSize, bold);
    // A line takes at least one character, even in a box narrower than that character; otherwise
    // empty lines would be added.
    if (wrap && size.x > 0 && width + adv > size.x && i > lineStart) {
      // The space stays at the end of the line it closes. A word with no space before it on the
      // line is split at the character that overflows.
      const size_t breakAt = lastSpace != SIZE_MAX ? lastSpace + 1 : i;
      ranges.emplace_back(lineStart, breakAt);
      lineStart = breakAt;
      width = 0;
      // Characters after the break were already passed by the loop; their width is carried to the
      // new line.
      for (size_t k = lineStart; k < i; ++k) width += m.Advance(cps[k], pointSize, bold);
      lastSpace = SIZE_MAX;
    }
    if (cps[i] == ' ') lastSpace = i;
    width += adv;
  }
  // Also runs for empty text or after a final line break, giving an empty last line that still
  // counts in the height.
  ranges.emplace_back(lineStart, cps.size());

  const float total = lineHeight * static_cast<float>(ranges.size());
  Layout layout;
  layout.fontSize = pointSize;
  // A little slack: a text measured to the box's exact width fits.
  const float slack = 1e-3f * std::max(1.0f, size.x);
  layout.fits = size.y <= 0 || total <= size.y + slack;
  // The y of the block's upper edge, with 0 at the box's centre. For a box 100 high and text 40
  // high: 50 at the top, 20 in the middle, -10 at the bottom.
  float top = valign == TextVAlign::Top ? size.y / 2 : valign == TextVAlign::Bottom ? -size.y / 2 + total : total / 2;
  for (size_t l = 0; l < ranges.size(); ++l) {
    const auto [first, end] = ranges[l];
    float lineWidth = 0;
    for (size_t k = first; k < end; ++k) {
      if (cps[k] != '\n') lineWidth += m.Advance(cps[k], pointSize, bold);
    }
    if (size.x > 0 && lineWidth > size.x + slack) layout.fits = false;
    float x = align == TextAlign::Left ? -size.x / 2 : align == TextAlign::Right ? size.x / 2 - lineWidth : -lineWidth / 2;
    LineInfo line;
    line.baseline = top - lineHeight * static_cast<float>(l) - ascent;
    line.height = lineHeight;
    line.firstChar = static_cast<int>(first);
    line.charCount = static_cast<int>(end - first);
    layout.lines.push_back(line);
    for (size_t k = first; k < end; ++k) {
      CharInfo ch;
      ch.codePoint = cps[k];
      ch.origin = {x, line.baseline};
      // A line break keeps an entry of zero width, so indexes into chars match the code points and
      // firstChar stays valid.
      ch.advance = cps[k] == '\n' ? 0 : m.Advance(cps[k], pointSize, bold);
      ch.line = static_cast<int>(l);
      x += ch.advance;
      layout.chars.push_back(ch);
    }
  }
  return layout;
}

// A parent's rectangle wins over its canvas. With neither the size is zero, so anchors add nothing
// and sizeDelta alone counts.
Vec2 RectTransform::parentSize() const {
  const SceneObject* p = object() != nullptr ? object()->parent() : nullptr;
  if (p == nullptr) return {0, 0};
  if (const auto* rect = p->Get<RectTransform>()) return rect->Size();
  if (const auto* canvas = p->Get<Canvas>()) return canvas->Size();
  return {0, 0};
}

Vec2 RectTransform::parentPivot() const {
  const SceneObject* p = object() != nullptr ? object()->parent() : nullptr;
  if (p != nullptr) {
    if (const auto* rect = p->Get<RectTransform>()) return rect->pivot;
  }
  return {0.5f, 0.5f};
}

// Equal anchors give sizeDelta itself. Anchors 0 to 1 in a parent 720 wide with a sizeDelta of -40
// give 680.
Vec2 RectTransform::Size() const {
  const Vec2 ps = parentSize();
  return {ps.x * (anchorMax.x - anchorMin.x) + sizeDelta.x, ps.y * (anchorMax.y - anchorMin.y) + sizeDelta.y};
}

RectTransform::Rect RectTransform::LocalRect() const {
  const Vec2 s = Size();
  return {-pivot.x * s.x, -pivot.y * s.y, s.x, s.y};
}

// The point between the anchors, in the parent's units from its pivot, that the own pivot is
// measured against. In a centred parent 720 wide, both anchors at 1 give x = 360.
Vec2 RectTransform::anchorReference() const {
  const Vec2 ps = parentSize();
  const Vec2 pp = parentPivot();
  const Vec2 lowerLeft{-pp.x * ps.x, -pp.y * ps.y};
  const Vec2 min{lowerLeft.x + anchorMin.x * ps.x, lowerLeft.y + anchorMin.y * ps.y};
  const Vec2 max{lowerLeft.x + anchorMax.x * ps.x, lowerLeft.y + anchorMax.y * ps.y};
  return {min.x + (max.x - min.x) * pivot.x, min.y + (max.y - min.y) * pivot.y};
}

Vec2 RectTransform::AnchoredPosition() const {
  const Vec3 p = object() != nullptr ? object()->localPosition : Vec3{};
  const Vec2 ref = anchorReference();
  return {p.x - ref.x, p.y - ref.y};
}

void RectTransform::SetAnchoredPosition(Vec2 position) {
  if (object() == nullptr) return;
  const Vec2 ref = anchorReference();
  object()->localPosition.x = ref.x + position.x;
  object()->localPosition.y = ref.y + position.y;
}

// With margins 10 left and 30 right in a centred parent 720 wide, the width is 680 and a centred
// pivot lands at x = -10. Without an object only the anchors and size are set.
void RectTransform::Stretch(float left, float bottom, float right, float top) {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  sizeDelta = {-(left + right), -(bottom + top)};
  if (object() == nullptr) return;
  const Vec2 ps = parentSize();
  const Vec2 pp = parentPivot();
  const Vec2 min{-pp.x * ps.x + left, -pp.y * ps.y + bottom};
  const Vec2 s = Size();
  object()->localPosition.x = min.x + pivot.x * s.x;
  object()->localPosition.y = min.y + pivot.y * s.y;
}

void PointerHandlers::Dispatch(const PointerEvent& event) const {
  auto it = handlers_.find(event.type);
  if (it == handlers_.end()) return;
  // A handler may add handlers or destroy the object; work on a copy.
  const std::vector<Handler> copy = it->second;
  // Handlers added meanwhile wait for the next event, and clearing the handlers does not stop the
  // rest of this round.
  for (const auto& h : copy) h(event);
}

}  // namespace lumi
