#pragma once
// The 3D rigid-body world the game engine offers (Bullet underneath): boxes
// with mass or fixed in place, one gravity for the world, fixed time steps.
// The frame loop steps the main world once per frame, before the updates,
// when it holds any body; code then reads where the bodies have got to.
#include <cstddef>
#include <memory>

#include "platform/Math.h"

namespace lumi {

class Physics {
 public:
  // The engine's fixed step; a frame runs as many as its time covers.
  static constexpr float FIXED_STEP = 1.0f / 120;
  // Spin beyond this is clipped, as in the usual game engines.
  static constexpr float MAX_ANGULAR_SPEED = 30;

  using BodyId = int;
  struct Box {
    Vec3 halfExtents{0.5f, 0.5f, 0.5f};
    float mass = 0;  // 0: fixed in place
    Vec3 position;
    Vec3 eulerDegrees;  // applied z, then x, then y
    float friction = 0.5f;
    float restitution = 0.3f;
  };

  Physics();
  ~Physics();
  Physics(const Physics&) = delete;
  Physics& operator=(const Physics&) = delete;

  // The world the frame loop steps; made on first use.
  static Physics& Main();
  // Steps the main world by a frame's time, if it exists and holds a body.
  static void StepMain(float dt);

  void SetGravity(Vec3 gravity);
  Vec3 gravity() const;

  BodyId AddBox(const Box& box);
  void Remove(BodyId body);
  bool Has(BodyId body) const;
  size_t BodyCount() const;

  Vec3 Position(BodyId body) const;
  // A point given in the body's own frame, in world coordinates.
  Vec3 ToWorld(BodyId body, Vec3 local) const;
  Vec3 LinearVelocity(BodyId body) const;
  Vec3 AngularVelocity(BodyId body) const;
  void SetLinearVelocity(BodyId body, Vec3 v);
  void SetAngularVelocity(BodyId body, Vec3 w);
  // A torque acting for one fixed step.
  void ApplyTorque(BodyId body, Vec3 torque);

  // Runs whole fixed steps for the time given plus what was left over.
  void Step(float dt);
  // Forgets every body and the leftover time; gravity back to (0, -9.81, 0).
  void Clear();

 private:
  struct World;
  std::unique_ptr<World> world_;
};

}  // namespace lumi
