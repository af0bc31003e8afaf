#pragma once
// The scene graph: named objects in a hierarchy with a local transform and
// components. Objects are owned by their parent (roots by the scene); code
// holds them by raw pointer for the moment or by Handle across frames.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Math.h"

namespace lumi {

class SceneObject;

class Component {
 public:
  virtual ~Component() = default;
  SceneObject* object() const { return object_; }
  bool enabled = true;

  // A copy for a cloned object; the copy is attached to the clone afterwards.
  virtual std::unique_ptr<Component> Clone() const = 0;

  // Called when the component is attached to an object (also on clones).
  virtual void Awake() {}
  // Called once, on the first frame the component is active, before Update.
  virtual void Start() {}
  virtual void Update(float /*dt*/) {}
  virtual void LateUpdate(float /*dt*/) {}
  // Called when the object is destroyed (at the end of the frame).
  virtual void OnDestroy() {}

  bool started() const { return started_; }

 protected:
  Component() = default;
  Component(const Component& other) : enabled(other.enabled) {}
  Component& operator=(const Component&) = delete;

 private:
  friend class SceneObject;
  friend class FrameLoop;
  SceneObject* object_ = nullptr;
  bool started_ = false;
};

// Gives a component its Clone from its copy constructor.
template <typename T>
class ComponentOf : public Component {
 public:
  std::unique_ptr<Component> Clone() const override { return std::make_unique<T>(static_cast<const T&>(*this)); }
};

class SceneObject : public std::enable_shared_from_this<SceneObject> {
 public:
  // A detached object (a template, or a root before it is added to a scene).
  static std::shared_ptr<SceneObject> Create(std::string name);
  explicit SceneObject(std::string name);
  ~SceneObject();
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;

  std::string name;
  // Objects that survive scene loads (roots only).
  bool persistent = false;

  // Hierarchy.
  SceneObject* parent() const { return parent_; }
  const std::vector<std::shared_ptr<SceneObject>>& children() const { return children_; }
  SceneObject* AddChild(std::string childName);
  // Moves a detached object (or one owned elsewhere) under this object.
  SceneObject* Adopt(std::shared_ptr<SceneObject> child);
  // Moves this object under another parent; keepWorld keeps its world position.
  void SetParent(SceneObject* newParent, bool keepWorld = false);
  // Detaches the object from its parent and returns the owning pointer.
  std::shared_ptr<SceneObject> Detach();
  // A descendant by slash-separated path of names ("Seat1/Cards/Card0").
  SceneObject* Find(std::string_view path) const;
  // The first descendant with this name, depth first.
  SceneObject* FindDeep(std::string_view childName) const;
  SceneObject* child(size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }
  int SiblingIndex() const;
  void SetSiblingIndex(int index);
  SceneObject* Root();

  // Activity.
  bool activeSelf() const { return active_; }
  void SetActive(bool active) { active_ = active; }
  bool ActiveInHierarchy() const;

  // Transform. localEulerAngles are degrees.
  Vec3 localPosition;
  Vec3 localEulerAngles;
  Vec3 localScale = Vec3::one();
  Mat4 LocalMatrix() const { return Mat4::TRS(localPosition, localEulerAngles, localScale); }
  Mat4 WorldMatrix() const;
  Vec3 WorldPosition() const;
  void SetWorldPosition(Vec3 world);
  // The product of the local scales up the chain (exact without rotations).
  Vec3 LossyScale() const;

  // Components.
  template <typename T, typename... Args>
  T* Add(Args&&... args) {
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = component.get();
    attach(std::move(component));
    return raw;
  }
  template <typename T>
  T* Get() const {
    for (const auto& c : components_) {
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    }
    return nullptr;
  }
  template <typename T>
  T* GetOrAdd() {
    if (T* t = Get<T>()) return t;
    return Add<T>();
  }
  template <typename T>
  T* GetInChildren() const {
    if (T* t = Get<T>()) return t;
    for (const auto& child : children_) {
      if (T* t = child->GetInChildren<T>()) return t;
    }
    return nullptr;
  }
  template <typename T>
  T* GetInParents() const {
    for (const SceneObject* o = this; o != nullptr; o = o->parent_) {
      if (T* t = o->Get<T>()) return t;
    }
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  void RemoveComponent(Component* component);

  // A deep copy: names, activity, transforms and every component. The copy is
  // detached; put it somewhere with Adopt or Scenes::AddRoot.
  std::shared_ptr<SceneObject> Clone() const;

  // Marks the object and its descendants destroyed; they leave the scene at
  // the end of the frame, and their delayed steps are dropped.
  static void Destroy(SceneObject* object);
  bool destroyed() const { return destroyed_; }
  // Unique for the life of the process; what delayed steps are keyed by.
  uint64_t id() const { return id_; }

  // Runs OnDestroy on every component, children first, and removes the object from its parent.
  void FinishDestroy();

 private:
  void attach(std::unique_ptr<Component> component);
  void markDestroyed();

  uint64_t id_;
  SceneObject* parent_ = nullptr;
  std::vector<std::shared_ptr<SceneObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  bool active_ = true;
  bool destroyed_ = false;
  bool finished_ = false;
};

// A handle that notices when its object is gone.
class Handle {
 public:
  Handle() = default;
  Handle(SceneObject* object);  // NOLINT: implicit by design
  SceneObject* get() const;
  SceneObject* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }

 private:
  std::weak_ptr<SceneObject> weak_;
};

}  // namespace lumi
