/*
 * Keeps the tree of scene objects: ownership, lookup, transforms, components and teardown. A
 * parent owns its children by shared_ptr while parent_ is a plain back pointer, so Adopt and
 * Detach change both sides together. World values are computed on demand by walking up parent_,
 * with nothing cached. Destruction has two phases: Destroy marks the whole subtree and queues it,
 * and FinishDestroy later runs OnDestroy and unlinks the object.
 */
#include "platform/SceneObject.h"

#include <algorithm>
#include <atomic>

#include "platform/FrameLoop.h"
#include "platform/Scenes.h"

namespace lumi {
namespace {
// Starts at 1, so no object has id 0.
std::atomic<uint64_t> nextId{1};
}

std::shared_ptr<SceneObject> SceneObject::Create(std::string name) { return std::make_shared<SceneObject>(std::move(name)); }

SceneObject::SceneObject(std::string objectName) : name(std::move(objectName)), id_(nextId.fetch_add(1)) {}

// A child may outlive its parent if other code holds its shared_ptr, so its back pointer is
// cleared to keep it from dangling.
SceneObject::~SceneObject() {
  // Children die with their parent; their components get no OnDestroy here
  // unless FinishDestroy ran (scene unloads call it).
  for (auto& child : children_) child->parent_ = nullptr;
}

SceneObject* SceneObject::AddChild(std::string childName) { return Adopt(Create(std::move(childName))); }

// Takes the child from its old parent or the scene roots first, so it has one place in the
// hierarchy. It becomes the last sibling, even when it was already under this object.
SceneObject* SceneObject::Adopt(std::shared_ptr<SceneObject> child) {
  if (!child) return nullptr;
  if (child->parent_ != nullptr) {
    child = child->Detach();
  } else {
    Scenes::RemoveRoot(child.get());
  }
  child->parent_ = this;
  children_.push_back(child);
  return child.get();
}

std::shared_ptr<SceneObject> SceneObject::Detach() {
  if (parent_ == nullptr) {
    auto self = shared_from_this();
    Scenes::RemoveRoot(this);
    return self;
  }
  auto& siblings = parent_->children_;
  auto it = std::find_if(siblings.begin(), siblings.end(), [this](const auto& c) { return c.get() == this; });
  // Copied before the erase, which could otherwise release the last owner and delete this object
  // while it is still running.
  std::shared_ptr<SceneObject> self = *it;
  siblings.erase(it);
  parent_ = nullptr;
  return self;
}

void SceneObject::SetParent(SceneObject* newParent, bool keepWorld) {
  if (newParent == parent_) return;
  // Measured before Detach, since without a parent WorldPosition is just localPosition. Only the
  // position is restored; local rotation and scale stay, so their world values may change.
  const Vec3 world = WorldPosition();
  std::shared_ptr<SceneObject> self = Detach();
  if (newParent != nullptr) {
    newParent->Adopt(self);
  } else {
    Scenes::AddRoot(self);
  }
  if (keepWorld) SetWorldPosition(world);
}

// Takes the first child matching each part and does not go back to try a namesake: with two
// children "A", "A/B" searches only the first. An empty path returns this object.
SceneObject* SceneObject::Find(std::string_view path) const {
  const SceneObject* current = this;
  while (!path.empty() && current != nullptr) {
    const size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    const SceneObject* next = nullptr;
    for (const auto& child : current->children_) {
      if (child->name == part) {
        next = child.get();
        break;
      }
    }
    current = next;
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  return const_cast<SceneObject*>(current);
}

// Searches a child's whole subtree before its next sibling, so a deep match can win over a
// shallower one. This object's own name is not tested.
SceneObject* SceneObject::FindDeep(std::string_view childName) const {
  for (const auto& child : children_) {
    if (child->name == childName) return child.get();
    if (SceneObject* found = child->FindDeep(childName)) return found;
  }
  return nullptr;
}

int SceneObject::SiblingIndex() const {
  if (parent_ == nullptr) return 0;
  const auto& siblings = parent_->children_;
  for (size_t i = 0; i < siblings.size(); ++i) {
    if (siblings[i].get() == this) return static_cast<int>(i);
  }
  return 0;
}

void SceneObject::SetSiblingIndex(int index) {
  if (parent_ == nullptr) return;
  auto& siblings = parent_->children_;
  auto it = std::find_if(siblings.begin(), siblings.end(), [this](const auto& c) { return c.get() == this; });
  std::shared_ptr<SceneObject> self = *it;
  siblings.erase(it);
  // The index counts positions after removal: in A B C D, moving A to 2 gives B C A D. Values out
  // of range go to the nearest end.
  index = std::clamp(index, 0, static_cast<int>(siblings.size()));
  siblings.insert(siblings.begin() + index, self);
}

SceneObject* SceneObject::Root() {
  SceneObject* o = this;
  while (o->parent_ != nullptr) o = o->parent_;
  return o;
}

bool SceneObject::ActiveInHierarchy() const {
  for (const SceneObject* o = this; o != nullptr; o = o->parent_) {
    // A destroyed mark counts as inactive at once, before the object leaves the tree.
    if (!o->active_ || o->destroyed_) return false;
  }
  return true;
}

Mat4 SceneObject::WorldMatrix() const {
  Mat4 m = LocalMatrix();
  // Each ancestor multiplies from the left, so a point passes through the local transform first
  // and the root's last.
  for (const SceneObject* o = parent_; o != nullptr; o = o->parent_) m = o->LocalMatrix() * m;
  return m;
}

Vec3 SceneObject::WorldPosition() const {
  if (parent_ == nullptr) return localPosition;
  return parent_->WorldMatrix().transformPoint(localPosition);
}

void SceneObject::SetWorldPosition(Vec3 world) {
  if (parent_ == nullptr) {
    localPosition = world;
    return;
  }
  localPosition = parent_->WorldMatrix().inverseAffine().transformPoint(world);
}

Vec3 SceneObject::LossyScale() const {
  Vec3 s = localScale;
  for (const SceneObject* o = parent_; o != nullptr; o = o->parent_) {
    s = {s.x * o->localScale.x, s.y * o->localScale.y, s.z * o->localScale.z};
  }
  return s;
}

void SceneObject::attach(std::unique_ptr<Component> component) {
  component->object_ = this;
  Component* raw = component.get();
  // Linked and stored before Awake, so Awake can use object() and find this component with Get.
  // The raw pointer stays valid if Awake adds more components.
  components_.push_back(std::move(component));
  raw->Awake();
}

void SceneObject::RemoveComponent(Component* component) {
  auto it = std::find_if(components_.begin(), components_.end(), [component](const auto& c) { return c.get() == component; });
  if (it == components_.end()) return;
  (*it)->OnDestroy();
  components_.erase(it);
}

// Awake runs on the copied components before the copy has children or a parent. The copy gets its
// own id, is not persistent, and omits children already marked destroyed.
std::shared_ptr<SceneObject> SceneObject::Clone() const {
  auto copy = Create(name);
  copy->active_ = active_;
  copy->localPosition = localPosition;
  copy->localEulerAngles = localEulerAngles;
  copy->localScale = localScale;
  for (const auto& c : components_) copy->attach(c->Clone());
  for (const auto& child : children_) {
    if (!child->destroyed_) copy->Adopt(child->Clone());
  }
  return copy;
}

void SceneObject::markDestroyed() {
  destroyed_ = true;
  for (auto& child : children_) child->markDestroyed();
}

// Handles to the object or its descendants read null from this moment, while the queued shared_ptr
// keeps the memory alive. A repeated call, or one on a descendant, does nothing.
void SceneObject::Destroy(SceneObject* object) {
  if (object == nullptr || object->destroyed_) return;
  object->markDestroyed();
  FrameLoop::Main().QueueDestroy(object->shared_from_this());
}

void SceneObject::FinishDestroy() {
  if (finished_) return;
  finished_ = true;
  destroyed_ = true;
  // Iterates over a copy so an OnDestroy that changes the child list cannot invalidate the loop.
  // Children finish first, while this object's components still exist.
  for (auto& child : std::vector<std::shared_ptr<SceneObject>>(children_)) child->FinishDestroy();
  for (auto& c : components_) c->OnDestroy();
  FrameLoop::Main().CancelInvokes(this);
  // Detach or RemoveRoot may drop the last owning pointer, so this one holds the object until the
  // function returns.
  std::shared_ptr<SceneObject> keepAlive = shared_from_this();
  // Under a parent that is itself finishing, the child stays in its list and is released with it.
  if (parent_ != nullptr && !parent_->finished_) {
    Detach();
  } else if (parent_ == nullptr) {
    Scenes::RemoveRoot(this);
  }
}

Handle::Handle(SceneObject* object) {
  if (object != nullptr) weak_ = object->weak_from_this();
}

SceneObject* Handle::get() const {
  auto locked = weak_.lock();
  // An object waiting for the end of the frame still locks, so the destroyed mark is checked as
  // well.
  if (!locked || locked->destroyed()) return nullptr;
  return locked.get();
}

}  // namespace lumi
