#include "ui/RedCloseBox.h"

#include <algorithm>
#include <vector>

#include "platform/Session.h"
#include "platform/Util.h"
#include "ui/Iris.h"
#include "ui/PersistentSound.h"
#include "ui/SceneStack.h"
#include "ui/Widgets.h"

namespace lumi {
namespace {

// Every close box alive; which of them count is read off their objects, so
// a box hidden with its screen stops counting without telling anyone.
struct BoxList {
  std::vector<RedCloseBox*> boxes;
  int numCloseBoxesEnabled = 0;
};

BoxList& boxList() { return Session::Current().state<BoxList>(); }
std::vector<RedCloseBox*>& everyBox() { return boxList().boxes; }

}  // namespace

int& RedCloseBox::numCloseBoxesEnabled() { return boxList().numCloseBoxesEnabled; }

RedCloseBox::RedCloseBox(const RedCloseBox& other) : ComponentOf<RedCloseBox>(other) {}

RedCloseBox::~RedCloseBox() { std::erase(everyBox(), this); }

void RedCloseBox::enlist() {
  if (std::find(everyBox().begin(), everyBox().end(), this) == everyBox().end()) everyBox().push_back(this);
}

void RedCloseBox::Awake() {
  enlist();
  auto* handlers = object()->GetOrAdd<PointerHandlers>();
  handlers->Add(PointerEventType::Down, [](const PointerEvent&) { PressSound(); });
  handlers->Add(PointerEventType::Up, [](const PointerEvent&) { ReleaseSound(); });
  handlers->Add(PointerEventType::Click, [this](const PointerEvent&) { Close(); });
}

void RedCloseBox::Close() {
  // The alert is over the screen; its own close box answers first.
  if (Iris::alertVisible()) return;
  SceneStack::PopTopScene();
}

void RedCloseBox::PressSound() { PersistentSound::ClickPress(); }
void RedCloseBox::ReleaseSound() { PersistentSound::ClickRelease(); }

bool RedCloseBox::windowIsOpen() {
  int n = 0;
  for (const RedCloseBox* box : everyBox()) {
    if (box->enabled && box->object() != nullptr && !box->object()->destroyed() && box->object()->ActiveInHierarchy()) ++n;
  }
  numCloseBoxesEnabled() = n;
  return n > 0;
}

RedCloseBox* RedCloseBox::Make(SceneObject* parent, Vec2 anchor, Vec2 at, float size) {
  SceneObject* o = widgets::Element(parent, "RedCloseBox", anchor, at, {size, size});
  o->Add<Sprite>("buttons/button_close");
  return o->Add<RedCloseBox>();
}

}  // namespace lumi
