/*
 * Builds the common shell of a review screen and takes it down again. MakeFrame collects the
 * active roots before it creates its own, so the new root never hides itself, and leaves their
 * handles in an Overlay on that root. Close looks for that Overlay to choose between destroying
 * the root and popping the scene stack; destroying it runs OnDestroy, which shows the hidden roots
 * again.
 */
#include "review/ScreenFrame.h"

#include "platform/Keys.h"
#include "platform/Scenes.h"
#include "platform/Util.h"
#include "table/TablePictures.h"
#include "ui/SceneStack.h"
#include "ui/Widgets.h"

namespace lumi::review {

void Overlay::OnDestroy() {
  for (Handle& h : hidden) {
    if (SceneObject* o = h.get()) o->SetActive(true);
  }
  hidden.clear();
}

Frame MakeFrame(const std::string& name, const std::string& title, bool overOthers, bool camera) {
  std::vector<Handle> hide;
  if (overOthers) {
    // Roots that are already inactive are left out, because OnDestroy switches on whatever is
    // listed and would otherwise wake a root that was off before.
    for (SceneObject* r : Scenes::Roots()) {
      if (!r->persistent && r->activeSelf() && !r->destroyed()) hide.push_back(r);
    }
  }
  Frame f;
  f.root = Scenes::CreateRoot(name);
  if (overOthers) {
    auto* overlay = f.root->Add<Overlay>();
    overlay->hidden = hide;
    for (Handle& h : hide) h->SetActive(false);
  }
  if (camera) f.root->AddChild("Camera")->Add<Camera>()->background = BACKDROP;
  f.canvas = f.root->AddChild("Canvas");
  f.canvas->Add<Canvas>();
  using namespace widgets;
  if (!title.empty()) f.title = Label(f.canvas, "Title", {0.5f, 1}, {0, -60}, {420, 64}, title, 40, GOLD, true);
  f.back = Button(f.canvas, "Back", TablePictures::Button("button_plain"), {0, 1}, {82, -60}, {132, 60}, "BACK", 24);
  SceneObject* root = f.root;
  Util::AddEventTriggerListener(f.back, PointerEventType::Click, [root] { Close(root); });
  KeyMap::Map(Key::Escape, BACK_KEY);
  KeyActions::Bind(BACK_KEY, f.root, [root] { Close(root); });
  return f;
}

void Close(SceneObject* root) {
  if (root == nullptr || root->destroyed()) return;
  if (root->Get<Overlay>() != nullptr) {
    SceneObject::Destroy(root);
  } else {
    SceneStack::PopTopScene();
  }
}

}  // namespace lumi::review
