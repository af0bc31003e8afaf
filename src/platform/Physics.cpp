/*
 * Wraps a Bullet dynamics world so that callers deal in integer ids and plain vectors, with no
 * Bullet pointers. AddBox builds a shape, a motion state and a rigid body, registers the body with
 * Bullet and keeps all three in a map under a new id; later calls look the id up there. Step turns
 * uneven frame times into whole fixed steps, carries the remainder in leftover and clips spin
 * after each step. The main world lives in the session's state and is made on demand.
 */
#include "platform/Physics.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/Session.h"

namespace lumi {
namespace {

constexpr Vec3 DEFAULT_GRAVITY{0, -9.81f, 0};
// A frame longer than this is played as if it were this long, so one stall
// does not cost a burst of steps.
constexpr float MAX_FRAME = 0.25f;

btVector3 bt(Vec3 v) { return {v.x, v.y, v.z}; }
Vec3 lumiVec(const btVector3& v) { return {static_cast<float>(v.x()), static_cast<float>(v.y()), static_cast<float>(v.z())}; }

// The scene's Euler order: R = Ry * Rx * Rz.
btMatrix3x3 rotation(Vec3 eulerDegrees) {
  const Mat4 m = Mat4::TRS({0, 0, 0}, eulerDegrees, Vec3::one());
  // With zero translation and unit scale the upper 3x3 block holds rotation alone; btMatrix3x3
  // takes it row by row.
  return {m.at(0, 0), m.at(0, 1), m.at(0, 2), m.at(1, 0), m.at(1, 1), m.at(1, 2), m.at(2, 0), m.at(2, 1), m.at(2, 2)};
}

struct PhysicsState {
  std::unique_ptr<Physics> world;
};

std::unique_ptr<Physics>& mainWorld() { return Session::Current().state<PhysicsState>().world; }

}  // namespace

struct Physics::World {
  // Members are destroyed in reverse order, so the rigid body goes before the motion state and the
  // shape it points to. Keep body last.
  struct Body {
    std::unique_ptr<btBoxShape> shape;
    std::unique_ptr<btDefaultMotionState> motion;
    std::unique_ptr<btRigidBody> body;
  };
  // Declaration order matters: the dispatcher points to the configuration and the world to all
  // four, so each must be built before its users and destroyed after them.
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher{&configuration};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
  std::map<BodyId, Body> bodies;
  // Neither Remove nor Clear turns the counter back, so a stale id finds nothing instead of a
  // newer body.
  BodyId next = 1;
  float leftover = 0;

  // The map is declared after the world and so dies first; the bodies must leave Bullet here,
  // while both still exist.
  ~World() {
    for (auto& [id, b] : bodies) world.removeRigidBody(b.body.get());
  }
  btRigidBody* find(BodyId id) const {
    auto it = bodies.find(id);
    return it == bodies.end() ? nullptr : it->second.body.get();
  }
};

Physics::Physics() : world_(std::make_unique<World>()) { SetGravity(DEFAULT_GRAVITY); }
Physics::~Physics() = default;

Physics& Physics::Main() {
  if (!mainWorld()) mainWorld() = std::make_unique<Physics>();
  return *mainWorld();
}

void Physics::StepMain(float dt) {
  // Tests the pointer instead of calling Main(), which would create the world.
  if (mainWorld() && mainWorld()->BodyCount() > 0) mainWorld()->Step(dt);
}

void Physics::SetGravity(Vec3 gravity) {
  world_->world.setGravity(bt(gravity));
  // Resting bodies wake to the new pull.
  for (auto& [id, b] : world_->bodies) {
    // Bullet's own setGravity passes the new value only to active bodies, so sleeping ones would
    // keep the old pull. Inverse mass 0 marks a fixed box.
    if (b.body->getInvMass() > 0) {
      b.body->setGravity(bt(gravity));
      b.body->activate(true);
    }
  }
}

Vec3 Physics::gravity() const { return lumiVec(world_->world.getGravity()); }

Physics::BodyId Physics::AddBox(const Box& box) {
  World::Body b;
  b.shape = std::make_unique<btBoxShape>(bt(box.halfExtents));
  // Edges sharp enough that a die settles flat rather than rolling on a margin.
  b.shape->setMargin(0.01f);
  btVector3 inertia(0, 0, 0);
  if (box.mass > 0) b.shape->calculateLocalInertia(box.mass, inertia);
  btTransform start(rotation(box.eulerDegrees), bt(box.position));
  b.motion = std::make_unique<btDefaultMotionState>(start);
  btRigidBody::btRigidBodyConstructionInfo info(box.mass, b.motion.get(), b.shape.get(), inertia);
  info.m_friction = box.friction;
  info.m_restitution = box.restitution;
  info.m_rollingFriction = box.mass > 0 ? 0.01f : 0;
  info.m_linearDamping = box.mass > 0 ? 0.05f : 0;
  info.m_angularDamping = box.mass > 0 ? 0.1f : 0;
  b.body = std::make_unique<btRigidBody>(info);
  if (box.mass > 0) {
    // A fast die must not pass through a thin wall between two steps.
    b.body->setCcdMotionThreshold(box.halfExtents.x * 0.5f);
    b.body->setCcdSweptSphereRadius(box.halfExtents.x * 0.4f);
  }
  world_->world.addRigidBody(b.body.get());
  const BodyId id = world_->next++;
  world_->bodies.emplace(id, std::move(b));
  return id;
}

void Physics::Remove(BodyId body) {
  auto it = world_->bodies.find(body);
  if (it == world_->bodies.end()) return;
  // Bullet holds a raw pointer to the body, so it must let go before erase destroys it.
  world_->world.removeRigidBody(it->second.body.get());
  world_->bodies.erase(it);
  // What leaned on it falls.
  for (auto& [id, b] : world_->bodies) b.body->activate(true);
}

bool Physics::Has(BodyId body) const { return world_->find(body) != nullptr; }
size_t Physics::BodyCount() const { return world_->bodies.size(); }

Vec3 Physics::Position(BodyId body) const {
  const btRigidBody* b = world_->find(body);
  return b ? lumiVec(b->getCenterOfMassPosition()) : Vec3{};
}

Vec3 Physics::ToWorld(BodyId body, Vec3 local) const {
  const btRigidBody* b = world_->find(body);
  return b ? lumiVec(b->getCenterOfMassTransform() * bt(local)) : Vec3{};
}

Vec3 Physics::LinearVelocity(BodyId body) const {
  const btRigidBody* b = world_->find(body);
  return b ? lumiVec(b->getLinearVelocity()) : Vec3{};
}

Vec3 Physics::AngularVelocity(BodyId body) const {
  const btRigidBody* b = world_->find(body);
  return b ? lumiVec(b->getAngularVelocity()) : Vec3{};
}

void Physics::SetLinearVelocity(BodyId body, Vec3 v) {
  if (btRigidBody* b = world_->find(body)) {
    b->setLinearVelocity(bt(v));
    b->activate(true);
  }
}

void Physics::SetAngularVelocity(BodyId body, Vec3 w) {
  if (btRigidBody* b = world_->find(body)) {
    b->setAngularVelocity(bt(w));
    b->activate(true);
  }
}

void Physics::ApplyTorque(BodyId body, Vec3 torque) {
  btRigidBody* b = world_->find(body);
  if (b == nullptr || b->getInvMass() == 0) return;
  // An impulse is torque times time: a torque of 12 over 1/120 s adds 0.1.
  b->applyTorqueImpulse(bt(torque) * FIXED_STEP);
  btVector3 w = b->getAngularVelocity();
  // Scaling the whole vector keeps the axis: a spin of length 60 is halved to 30.
  if (w.length() > MAX_ANGULAR_SPEED) b->setAngularVelocity(w * (MAX_ANGULAR_SPEED / w.length()));
  b->activate(true);
}

void Physics::Step(float dt) {
  World& w = *world_;
  // Negative time counts as zero. A call with 0.02 s and no leftover runs two steps and keeps
  // about 0.0033 s.
  w.leftover += std::clamp(dt, 0.0f, MAX_FRAME);
  while (w.leftover >= FIXED_STEP) {
    w.leftover -= FIXED_STEP;
    // A sub-step limit of 0 makes Bullet run one step of the full time given, so leftover is the
    // only time account.
    w.world.stepSimulation(FIXED_STEP, 0, FIXED_STEP);
    for (auto& [id, b] : w.bodies) {
      btVector3 spin = b.body->getAngularVelocity();
      if (spin.length() > MAX_ANGULAR_SPEED) b.body->setAngularVelocity(spin * (MAX_ANGULAR_SPEED / spin.length()));
    }
  }
}

void Physics::Clear() {
  for (auto& [id, b] : world_->bodies) world_->world.removeRigidBody(b.body.get());
  world_->bodies.clear();
  world_->leftover = 0;
  SetGravity(DEFAULT_GRAVITY);
}

}  // namespace lumi
