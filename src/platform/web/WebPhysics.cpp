// The physics of the browser build, where Bullet is not available: boxes
// with mass fall, bounce and tumble against boxes fixed in place, by
// impulses at the corners that reach into a fixed box, until they come to
// rest on a face. Good enough for dice; the result is read from the bodies'
// orientation exactly as with Bullet.
#include <algorithm>
#include <cmath>
#include <map>

#include "platform/Physics.h"
#include "platform/ProcessState.h"

namespace lumi {
namespace {

constexpr Vec3 DEFAULT_GRAVITY{0, -9.81f, 0};
constexpr float MAX_FRAME = 0.25f;
// Rounds of impulses per step: corners touching at once settle together.
constexpr int ITERATIONS = 4;
// Slower than this into a surface, a contact does not bounce (resting contact).
constexpr float BOUNCE_SPEED = 0.6f;
// A body touching something and slower than this is put to rest.
constexpr float SLEEP_SPEED = 0.04f;

float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float length(Vec3 a) { return std::sqrt(dot(a, a)); }
Vec3 normalised(Vec3 a) {
  const float l = length(a);
  return l > 1e-12f ? a * (1 / l) : Vec3{1, 0, 0};
}

// A rotation as its three columns: the body's axes in world coordinates.
struct Rot {
  Vec3 c[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  Vec3 apply(Vec3 v) const { return c[0] * v.x + c[1] * v.y + c[2] * v.z; }
  Vec3 applyInverse(Vec3 v) const { return {dot(c[0], v), dot(c[1], v), dot(c[2], v)}; }
  // Keeps the axes square and of unit length after many small turns.
  void orthonormalise() {
    c[0] = normalised(c[0]);
    c[1] = normalised(c[1] - c[0] * dot(c[0], c[1]));
    c[2] = cross(c[0], c[1]);
  }
};

Rot rotation(Vec3 eulerDegrees) {
  const Mat4 m = Mat4::TRS({0, 0, 0}, eulerDegrees, Vec3::one());
  Rot r;
  for (int col = 0; col < 3; ++col) r.c[col] = {m.at(0, col), m.at(1, col), m.at(2, col)};
  return r;
}

std::unique_ptr<Physics>& mainWorld() {
  static std::unique_ptr<Physics> world;
  return world;
}

const bool resetRegistered = ProcessState::Register(ProcessState::STATE, [] { mainWorld().reset(); });

}  // namespace

struct Physics::World {
  struct Body {
    Box box;
    Rot rot;
    Vec3 v, w;
    Vec3 inverseInertia;  // in the body's own axes
    float inverseMass = 0;
    bool touching = false;
  };
  std::map<BodyId, Body> bodies;
  BodyId next = 1;
  float leftover = 0;
  Vec3 gravity = DEFAULT_GRAVITY;

  Body* find(BodyId id) {
    auto it = bodies.find(id);
    return it == bodies.end() ? nullptr : &it->second;
  }
  const Body* find(BodyId id) const {
    auto it = bodies.find(id);
    return it == bodies.end() ? nullptr : &it->second;
  }

  static Vec3 inverseInertiaTimes(const Body& b, Vec3 v) {
    const Vec3 local = b.rot.applyInverse(v);
    return b.rot.apply({local.x * b.inverseInertia.x, local.y * b.inverseInertia.y, local.z * b.inverseInertia.z});
  }

  // One impulse for a corner of a moving body inside a fixed box.
  static void resolve(Body& b, const Body& fixed, Vec3 corner) {
    const Vec3 local = fixed.rot.applyInverse(corner - fixed.box.position);
    const Vec3 h = fixed.box.halfExtents;
    const float pen[3] = {h.x - std::fabs(local.x), h.y - std::fabs(local.y), h.z - std::fabs(local.z)};
    if (pen[0] <= 0 || pen[1] <= 0 || pen[2] <= 0) return;
    // Out through the nearest face.
    int axis = 0;
    if (pen[1] < pen[axis]) axis = 1;
    if (pen[2] < pen[axis]) axis = 2;
    const float coord[3] = {local.x, local.y, local.z};
    const Vec3 n = fixed.rot.c[axis] * (coord[axis] >= 0 ? 1.0f : -1.0f);
    b.touching = true;
    b.box.position += n * (pen[axis] * 0.8f);
    const Vec3 r = corner - b.box.position;
    const Vec3 vr = b.v + cross(b.w, r);
    const float vn = dot(vr, n);
    if (vn >= 0) return;
    const Vec3 rn = cross(r, n);
    const float kn = b.inverseMass + dot(cross(inverseInertiaTimes(b, rn), r), n);
    const float e = -vn > BOUNCE_SPEED ? std::min(b.box.restitution, fixed.box.restitution) * 2 : 0;
    const float jn = -(1 + std::min(e, 0.9f)) * vn / kn;
    Vec3 impulse = n * jn;
    // Friction along the sliding direction, at most mu times the push.
    const Vec3 vt = vr - n * vn;
    const float speedT = length(vt);
    if (speedT > 1e-6f) {
      const Vec3 t = vt * (1 / speedT);
      const Vec3 rt = cross(r, t);
      const float kt = b.inverseMass + dot(cross(inverseInertiaTimes(b, rt), r), t);
      const float mu = std::sqrt(b.box.friction * fixed.box.friction);
      const float jt = std::min(speedT / kt, mu * jn);
      impulse = impulse - t * jt;
    }
    b.v += impulse * b.inverseMass;
    b.w += inverseInertiaTimes(b, cross(r, impulse));
  }

  void step(float dt) {
    for (auto& [id, b] : bodies) {
      if (b.inverseMass == 0) continue;
      b.v += gravity * dt;
      b.v = b.v * (1 - 0.05f * dt);
      b.w = b.w * (1 - 0.1f * dt);
      b.box.position += b.v * dt;
      // The axes turn with the spin: each column gains w x column.
      for (Vec3& col : b.rot.c) col += cross(b.w, col) * dt;
      b.rot.orthonormalise();
      b.touching = false;
      for (int round = 0; round < ITERATIONS; ++round) {
        for (const auto& [otherId, fixed] : bodies) {
          if (otherId == id || fixed.inverseMass != 0) continue;
          const Vec3 e = b.box.halfExtents;
          for (int k = 0; k < 8; ++k) {
            const Vec3 corner = b.box.position + b.rot.apply({k & 1 ? e.x : -e.x, k & 2 ? e.y : -e.y, k & 4 ? e.z : -e.z});
            resolve(b, fixed, corner);
          }
        }
      }
      const float spin = length(b.w);
      if (spin > MAX_ANGULAR_SPEED) b.w = b.w * (MAX_ANGULAR_SPEED / spin);
      if (b.touching && length(b.v) < SLEEP_SPEED && length(b.w) < SLEEP_SPEED) b.v = b.w = Vec3{};
    }
  }
};

Physics::Physics() : world_(std::make_unique<World>()) {}
Physics::~Physics() = default;

Physics& Physics::Main() {
  if (!mainWorld()) mainWorld() = std::make_unique<Physics>();
  return *mainWorld();
}

void Physics::StepMain(float dt) {
  if (mainWorld() && mainWorld()->BodyCount() > 0) mainWorld()->Step(dt);
}

void Physics::SetGravity(Vec3 gravity) { world_->gravity = gravity; }
Vec3 Physics::gravity() const { return world_->gravity; }

Physics::BodyId Physics::AddBox(const Box& box) {
  World::Body b;
  b.box = box;
  b.rot = rotation(box.eulerDegrees);
  if (box.mass > 0) {
    b.inverseMass = 1 / box.mass;
    const Vec3 s{4 * box.halfExtents.x * box.halfExtents.x, 4 * box.halfExtents.y * box.halfExtents.y,
                 4 * box.halfExtents.z * box.halfExtents.z};
    b.inverseInertia = {12 / (box.mass * (s.y + s.z)), 12 / (box.mass * (s.x + s.z)), 12 / (box.mass * (s.x + s.y))};
  }
  const BodyId id = world_->next++;
  world_->bodies.emplace(id, b);
  return id;
}

void Physics::Remove(BodyId body) { world_->bodies.erase(body); }
bool Physics::Has(BodyId body) const { return world_->find(body) != nullptr; }
size_t Physics::BodyCount() const { return world_->bodies.size(); }

Vec3 Physics::Position(BodyId body) const {
  const World::Body* b = world_->find(body);
  return b ? b->box.position : Vec3{};
}

Vec3 Physics::ToWorld(BodyId body, Vec3 local) const {
  const World::Body* b = world_->find(body);
  return b ? b->box.position + b->rot.apply(local) : Vec3{};
}

Vec3 Physics::LinearVelocity(BodyId body) const {
  const World::Body* b = world_->find(body);
  return b ? b->v : Vec3{};
}

Vec3 Physics::AngularVelocity(BodyId body) const {
  const World::Body* b = world_->find(body);
  return b ? b->w : Vec3{};
}

void Physics::SetLinearVelocity(BodyId body, Vec3 v) {
  if (World::Body* b = world_->find(body); b && b->inverseMass > 0) b->v = v;
}

void Physics::SetAngularVelocity(BodyId body, Vec3 w) {
  if (World::Body* b = world_->find(body); b && b->inverseMass > 0) b->w = w;
}

void Physics::ApplyTorque(BodyId body, Vec3 torque) {
  World::Body* b = world_->find(body);
  if (b == nullptr || b->inverseMass == 0) return;
  b->w += World::inverseInertiaTimes(*b, torque * FIXED_STEP);
  const float spin = length(b->w);
  if (spin > MAX_ANGULAR_SPEED) b->w = b->w * (MAX_ANGULAR_SPEED / spin);
}

void Physics::Step(float dt) {
  World& w = *world_;
  w.leftover += std::clamp(dt, 0.0f, MAX_FRAME);
  while (w.leftover >= FIXED_STEP) {
    w.leftover -= FIXED_STEP;
    w.step(FIXED_STEP);
  }
}

void Physics::Clear() {
  world_->bodies.clear();
  world_->leftover = 0;
  world_->gravity = DEFAULT_GRAVITY;
}

}  // namespace lumi
