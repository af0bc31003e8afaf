#include "ui/Cursor.h"

#include <algorithm>
#include <cmath>

#include "platform/Device.h"
#include "platform/FrameLoop.h"
#include "platform/PointerInput.h"
#include "platform/Session.h"
#include "platform/Util.h"
#include "ui/Iris.h"
#include "ui/Keyboard.h"
#include "ui/ScrollView.h"
#include "ui/TextEntryBox.h"

namespace lumi {

namespace {
struct CursorState {
  bool alertShowingCursor = false;
  Cursor* singleton = nullptr;
  Vec3 dropletOffset;
  bool mouseWasDragged = false;
  Vec2 lastMouseDownPosition;
  bool reprocessLastMouseDownPosition = false;
};

CursorState& cursorStateOf() { return Session::Current().state<CursorState>(); }
}  // namespace

bool& Cursor::alertShowingCursor() { return cursorStateOf().alertShowingCursor; }
Cursor*& Cursor::singleton() { return cursorStateOf().singleton; }
Vec3& Cursor::dropletOffset() { return cursorStateOf().dropletOffset; }
bool& Cursor::mouseWasDragged() { return cursorStateOf().mouseWasDragged; }
Vec2& Cursor::lastMouseDownPosition() { return cursorStateOf().lastMouseDownPosition; }
bool& Cursor::reprocessLastMouseDownPosition() { return cursorStateOf().reprocessLastMouseDownPosition; }

namespace {
constexpr float BAR_WIDTH = 3;

// Layout positions are centred on the label's rectangle; the label's own
// units start at its pivot.
Vec2 layoutToLocal(const TextLabel* label, Vec2 p) {
  // For a label 200 wide whose rectangle starts at x = 0, a layout x of -100 becomes -100 + 0 +
  // 100 = 0, its left edge.
  if (const auto* rect = label->object()->Get<RectTransform>()) {
    const auto r = rect->LocalRect();
    return {p.x + r.x + r.width / 2, p.y + r.y + r.height / 2};
  }
  return p;
}

bool insideRect(const SceneObject* o, Vec2 local) {
  const auto* rect = o != nullptr ? o->Get<RectTransform>() : nullptr;
  return rect != nullptr && rect->LocalRect().Contains(local);
}
}  // namespace

Cursor::~Cursor() {
  if (singleton() == this) singleton() = nullptr;
}

void Cursor::Awake() {
  if (singleton() != nullptr && singleton() != this) {
    object()->SetActive(false);
    return;
  }
  singleton() = this;
  dragThreshold = DragThresholdFor(Device::Density() * 160);
}

// A density of 2 gives 320 dots per inch, and 320 / 100 * 5 = 16. A tie such as 12.5, from 250,
// becomes 12 in the default rounding mode.
float Cursor::DragThresholdFor(float dotsPerInch) { return std::nearbyint(dotsPerInch / 100 * 5); }

TextLabel* Cursor::label() const { return keyboard != nullptr ? keyboard->textToEdit : nullptr; }

int Cursor::EnteredLength() const {
  return keyboard != nullptr ? static_cast<int>(keyboard->EnteredText().size()) : 0;
}

// Makes the bar and the handle as children of the edited label, and makes them again when another
// label is being edited. Positions taken from PositionOf can then be used directly as their local
// positions.
void Cursor::ensureBar() {
  TextLabel* l = label();
  if (l == nullptr) return;
  if (bar_ && barParent_.get() == l->object()) return;
  if (bar_) SceneObject::Destroy(bar_.get());
  SceneObject* b = l->object()->AddChild("CursorBar");
  auto* rect = b->Add<RectTransform>();
  rect->sizeDelta = {BAR_WIDTH, l->fontSize * 1.1f};
  auto* s = b->Add<Sprite>();
  s->drawBlank = true;
  // Alpha starts at 0, so a new bar stays unseen until Update turns its opacity up.
  s->color = {0.15f, 0.45f, 0.95f, 0};
  s->raycastTarget = false;
  bar_ = Handle(b);
  barParent_ = Handle(l->object());

  SceneObject* d = l->object()->AddChild("Droplet");
  auto* drect = d->Add<RectTransform>();
  drect->sizeDelta = {28, 28};
  auto* ds = d->Add<Sprite>();
  ds->drawBlank = true;
  ds->color = {0.15f, 0.45f, 0.95f, 0.9f};
  droplet = d->Add<Droplet>();
  droplet->keyboard = keyboard;
  d->SetActive(false);
}

void Cursor::setOpacity(float a) {
  if (!bar_) return;
  bar_->Get<Sprite>()->color.a = a;
}

float Cursor::Opacity() const { return bar_ ? bar_->Get<Sprite>()->color.a : 0; }

Vec2 Cursor::PositionOf(int index) const {
  TextLabel* l = label();
  if (l == nullptr) return {};
  const TextLabel::Layout layout = l->ComputeLayout();
  if (layout.chars.empty()) return {};
  // A negative index counts as 0 and one past the layout as its last character, so the lookup
  // stays in range once the empty layout has been ruled out.
  const size_t i = std::min<size_t>(static_cast<size_t>(std::max(index, 0)), layout.chars.size() - 1);
  const auto& ch = layout.chars[i];
  const auto& line = layout.lines[static_cast<size_t>(ch.line)];
  // The bar's centre goes a third of the line's height above the baseline. FindCharIndex uses the
  // same point, and the two must agree or a position would not lead back to its index.
  return layoutToLocal(l, {ch.origin.x, line.baseline + 0.33f * line.height});
}

int Cursor::FindCharIndex(Vec2 position) const {
  TextLabel* l = label();
  if (l == nullptr) return 0;
  const TextLabel::Layout layout = l->ComputeLayout();
  // The index equal to EnteredLength is allowed: it is the first character of END_HACK, which
  // marks the place after the last entered one. An empty layout makes this -1, the loop is skipped
  // and 0 is returned.
  const int last = std::min(EnteredLength(), static_cast<int>(layout.chars.size()) - 1);
  int best = 0;
  float bestDistance = 1e30f;
  for (int i = 0; i <= last; ++i) {
    const auto& ch = layout.chars[static_cast<size_t>(i)];
    const auto& line = layout.lines[static_cast<size_t>(ch.line)];
    const Vec2 p = layoutToLocal(l, {ch.origin.x, line.baseline + 0.33f * line.height});
    // Height differences weigh 100 times more, so the nearest line wins before the nearest
    // character. Being 30 off sideways scores 900, while being 20 off in height scores 2000 * 2000
    // = 4000000.
    const float dx = p.x - position.x, dy = 100 * (p.y - position.y);
    const float d = dx * dx + dy * dy;
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return best;
}

void Cursor::placeHandle() {
  if (droplet == nullptr || !bar_) return;
  droplet->object()->localPosition = bar_->localPosition + dropletOffset();
}

void Cursor::MoveToLastCharIndex(bool adjustToFitCursor, bool canMoveVertically) {
  TextLabel* l = label();
  if (l == nullptr) return;
  ensureBar();
  const TextLabel::Layout layout = l->ComputeLayout();
  if (lastCharIndex < 0 || lastCharIndex >= static_cast<int>(layout.chars.size())) return;
  const Vec2 p = PositionOf(lastCharIndex);
  Vec3& at = bar_->localPosition;
  if (canMoveVertically) {
    lastMovementWasHorizontal = false;
    at = {p.x + BAR_WIDTH / 2, p.y, 0};
  } else if (lastMovementWasHorizontal) {
    at.x = p.x + BAR_WIDTH / 2;
  } else {
    at = {p.x + BAR_WIDTH / 2, p.y, 0};
  }
  TextEntryBox* box = keyboard != nullptr ? keyboard->textEntryBox : nullptr;
  if (box == nullptr) {
    HideCursor();
    return;
  }
  ScrollView* area = box->scrollArea;
  if (area == nullptr) return;
  const bool onHandle = droplet != nullptr && droplet->object()->activeSelf() && insideRect(droplet->object(), PointerInLocal(droplet->object()));
  const Vec2 inArea = LocalToLocal(bar_.get(), area->object(), {0, 0});
  const auto r = area->object()->Get<RectTransform>()->LocalRect();
  const bool outside = !r.Contains(inArea) || inArea.y < r.y + 10 || inArea.y > r.y + r.height - 10;
  if (adjustToFitCursor && !PointerInput::Main().pressed() && (!mouseWasDragged() || onHandle) && outside &&
      lastCharIndex != lastAutoMoveCharIndex) {
    if (auto* resize = box->content != nullptr ? box->content->object()->Get<ResizeToText>() : nullptr) resize->LateUpdate(0);
    float dx = 0, dy = 0;
    if (inArea.x < r.x) dx = r.x - inArea.x;
    if (inArea.x > r.x + r.width) dx = r.x + r.width - inArea.x;
    if (inArea.y < r.y + 10) dy = r.y + 10 - inArea.y;
    if (inArea.y > r.y + r.height - 10) dy = r.y + r.height - 10 - inArea.y;
    const bool wasClamped = area->clamped;
    area->clamped = true;
    area->ScrollBy({dx, dy});
    area->clamped = wasClamped;
    ForceShowCursor();
    MoveToLastCharIndex(false);
    lastAutoMoveCharIndex = lastCharIndex;
  } else {
    lastAutoMoveCharIndex = -1;
  }
}

void Cursor::MoveCursorHorizontally(int deltaX, bool canMoveVertically) {
  // The index stays within the entered text: from 3, a step of 5 in a text of length 6 gives 6.
  lastCharIndex = std::clamp(lastCharIndex + deltaX, 0, EnteredLength());
  lastMovementWasHorizontal = true;
  MoveToLastCharIndex(true, canMoveVertically);
  ForceShowCursor();
  placeHandle();
}

void Cursor::MoveCursorVertically(int direction) {
  TextLabel* l = label();
  if (l == nullptr) return;
  const int length = EnteredLength();
  // At the end of the entered text there is nothing further down to go to.
  if (direction < 0 && lastCharIndex >= length) return;
  const TextLabel::Layout layout = l->ComputeLayout();
  if (layout.lines.empty()) return;
  Vec2 p = PositionOf(lastCharIndex);
  // y grows upwards, so direction 1 adds a line height. The first line's height is the step for
  // every line, and FindCharIndex then picks the closest character on the nearest line.
  p.y += static_cast<float>(direction) * layout.lines[0].height;
  lastCharIndex = FindCharIndex(p);
  lastMovementWasHorizontal = false;
  MoveToLastCharIndex(false);
  ForceShowCursor();
  placeHandle();
}

// isHidden keeps later blinks from showing the bar until ShowCursor or TapAt clears it.
void Cursor::HideCursor() {
  setOpacity(0);
  if (droplet != nullptr) droplet->object()->SetActive(false);
  isHidden = true;
}

void Cursor::ShowCursor() { isHidden = false; }

// Restarts the blink rather than showing the bar itself: with lastTime at 0 the next blink check
// in Update passes at once and flips cursorShown to true, unless isHidden is set. During a handle
// drag it does nothing, as Update keeps the bar opaque then.
void Cursor::ForceShowCursor() {
  if (droplet != nullptr && droplet->isBeingDragged) return;
  cursorShown = false;
  lastTime = 0;
  setOpacity(0);
}

void Cursor::TapAt(Vec2 labelPoint) {
  isHidden = false;
  if (keyboard != nullptr && keyboard->undeletePressed) return;
  lastCharIndex = FindCharIndex(labelPoint);
  lastMovementWasHorizontal = false;
  MoveToLastCharIndex(false);
  if (droplet != nullptr) {
    TextEntryBox* box = keyboard->textEntryBox;
    const bool inArea = box != nullptr && box->scrollArea != nullptr &&
                        insideRect(box->scrollArea->object(), PointerInLocal(box->scrollArea->object()));
    droplet->object()->SetActive(inArea);
  }
  placeHandle();
  ForceShowCursor();
  if (keyboard != nullptr) keyboard->clearUndoDelete();
}

void Cursor::Update(float /*dt*/) {
  TextLabel* l = label();
  if (TextEntryBox::activeBox() == nullptr || l == nullptr) {
    setOpacity(0);
    return;
  }
  if (Iris::alertVisible() && !alertShowingCursor()) return;
  if (!endChecked) {
    if (l->text.size() < END_HACK.size() || l->text.compare(l->text.size() - END_HACK.size(), END_HACK.size(), END_HACK) != 0) {
      l->text += END_HACK;
    }
    endChecked = true;
  }
  ensureBar();
  const Vec2 barSize = bar_->Get<RectTransform>()->sizeDelta;
  dropletOffset() = {-0.25f * barSize.x, -barSize.y, -5};
  const int64_t now = Util::now();
  if (static_cast<double>(now - lastTime) > blinkSeconds * 1000.0) {
    lastTime = now;
    cursorShown = !cursorShown && !isHidden;
    if (isHidden && droplet != nullptr) droplet->object()->SetActive(false);
    MoveToLastCharIndex(true);
    setOpacity(cursorShown ? 1 : 0);
  }
  if (droplet != nullptr && droplet->isBeingDragged) {
    setOpacity(1);
    droplet->object()->SetActive(true);
    MoveToLastCharIndex(false, true);
  }
  PointerInput& pointer = PointerInput::Main();
  const bool down = pointer.pressed();
  if (down) lastMouseDownPosition() = pointer.position();
  if (down && !mouseWasDown) {
    mouseDownPos = pointer.position();
    mouseWasDragged() = false;
    initialMouseDownInKeyboard = keyboard != nullptr && insideRect(keyboard->object(), PointerInLocal(keyboard->object()));
  }
  if (mouseWasDown && down) {
    const Vec2 d = pointer.position() - mouseDownPos;
    if (std::hypot(d.x, d.y) > dragThreshold && !initialMouseDownInKeyboard) mouseWasDragged() = true;
  }
  mouseWasDown = down;
}

Droplet::~Droplet() {
  if (Cursor::singleton() != nullptr && Cursor::singleton()->droplet == this) Cursor::singleton()->droplet = nullptr;
}

void Droplet::Awake() {
  auto* handlers = object()->GetOrAdd<PointerHandlers>();
  // A drag is reported once past the threshold; it began where the press was.
  handlers->Add(PointerEventType::BeginDrag, [this](const PointerEvent& e) { BeginDrag(e.worldPosition - e.delta); });
  handlers->Add(PointerEventType::Drag, [this](const PointerEvent& e) { Drag(e.worldPosition); });
  handlers->Add(PointerEventType::EndDrag, [this](const PointerEvent&) { EndDrag(); });
}

// The press is stored in the parent's units, the same as localPosition, so Drag can add the
// difference directly.
void Droplet::BeginDrag(Vec2 canvasPoint) {
  initialLocation = object()->localPosition;
  mouse0 = CanvasToLocal(object()->parent(), canvasPoint);
  isBeingDragged = true;
}

void Droplet::Drag(Vec2 canvasPoint) {
  if (!object()->activeSelf() || Cursor::singleton() == nullptr) return;
  const Vec2 p = CanvasToLocal(object()->parent(), canvasPoint);
  object()->localPosition = initialLocation + Vec3{p.x - mouse0.x, p.y - mouse0.y, 0};
  const Vec3 target = object()->localPosition - Cursor::dropletOffset() * 0.5f;
  Cursor::singleton()->lastCharIndex = Cursor::singleton()->FindCharIndex(target.xy());
}

void Droplet::EndDrag() {
  isBeingDragged = false;
  if (Cursor::singleton() != nullptr) Cursor::singleton()->placeHandle();
}

}  // namespace lumi
