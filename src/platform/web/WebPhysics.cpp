// The physics of the browser build, where Bullet is not available: boxes
// with mass fall, bounce and tumble against boxes fixed in place, by
// impulses at the corners that reach into a fixed box, until they come to
// rest on a face. Good enough for dice; the result is read from the bodies'
// orientation exactly as with Bullet.
#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "platform/Physics.h"
#include "platform/Session.h"

namespace lumi {
namespace {

constexpr Vec3 DEFAULT_GRAVITY{0, -9.81f, 0};
constexpr float MAX_FRAME = 0.25f;
// Rounds of impulses per step: corners touching at once settle together.
constexpr int ITERATIONS = 8;
// Overlap left in place so a resting contact stays a contact.
constexpr float SLOP = 0.004f;
constexpr float ROLLING_DAMPING = 1.5f;
constexpr float MAX_CORNER_TRAVEL = 0.02f;
// Slower than this on a surface, a body is turned flat (settle).
constexpr float SETTLE_SPEED = 0.5f;
constexpr float SETTLE_SPIN = 1.5f;
constexpr float FLAT_ANGLE = 0.02f;
// Slower than this into a surface, a contact does not bounce (resting contact).
constexpr float BOUNCE_SPEED = 1.0f;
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

struct PhysicsState {
  std::unique_ptr<Physics> world;
};

std::unique_ptr<Physics>& mainWorld() { return Session::Current().state<PhysicsState>().world; }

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

  struct Contact {
    Vec3 n, r;
    float pen = 0, target = 0, pushed = 0, mu = 0;
  };

  // Where a corner of a moving body reaches into a fixed box: out through
  // the nearest face.
  static bool touch(const Body& b, const Body& fixed, Vec3 corner, Contact* c) {
    const Vec3 local = fixed.rot.applyInverse(corner - fixed.box.position);
    const Vec3 h = fixed.box.halfExtents;
    const float pen[3] = {h.x - std::fabs(local.x), h.y - std::fabs(local.y), h.z - std::fabs(local.z)};
    if (pen[0] <= 0 || pen[1] <= 0 || pen[2] <= 0) return false;
    int axis = 0;
    if (pen[1] < pen[axis]) axis = 1;
    if (pen[2] < pen[axis]) axis = 2;
    const float coord[3] = {local.x, local.y, local.z};
    c->n = fixed.rot.c[axis] * (coord[axis] >= 0 ? 1.0f : -1.0f);
    c->pen = pen[axis];
    c->r = corner - b.box.position;
    c->mu = std::sqrt(b.box.friction * fixed.box.friction);
    const float vn = dot(b.v + cross(b.w, c->r), c->n);
    // Fast into the surface it bounces; slower it stays in contact.
    c->target = -vn > BOUNCE_SPEED ? -vn * std::min(b.box.restitution, fixed.box.restitution) : 0;
    return true;
  }

  static float effectiveMass(const Body& b, Vec3 r, Vec3 dir) {
    return b.inverseMass + dot(cross(inverseInertiaTimes(b, cross(r, dir)), r), dir);
  }

  static void push(Body& b, Vec3 r, Vec3 impulse) {
    b.v += impulse * b.inverseMass;
    b.w += inverseInertiaTimes(b, cross(r, impulse));
  }

  // Sequential impulses: every contact's push is refined over a few rounds,
  // its total never pulling, so corners touching together share the load.
  static void solve(Body& b, std::vector<Contact>& contacts) {
    for (int round = 0; round < ITERATIONS; ++round) {
      for (Contact& c : contacts) {
        const float vn = dot(b.v + cross(b.w, c.r), c.n);
        const float total = std::max(c.pushed + (c.target - vn) / effectiveMass(b, c.r, c.n), 0.0f);
        push(b, c.r, c.n * (total - c.pushed));
        c.pushed = total;
        // Friction against the sliding, at most mu times the push.
        const Vec3 vr = b.v + cross(b.w, c.r);
        const Vec3 vt = vr - c.n * dot(vr, c.n);
        const float slide = length(vt);
        if (slide > 1e-6f) {
          const Vec3 t = vt * (1 / slide);
          const float jt = std::min(slide / effectiveMass(b, c.r, t), c.mu * c.pushed);
          push(b, c.r, t * -jt);
        }
      }
    }
  }

  // Bullet's dice topple off an edge or a wall they lean on; here a slow
  // body on a surface turns its axis nearest the pull onto the pull, so it
  // ends flat on a face as a real die does.
  void settle(Body& b) const {
    if (length(b.v) > SETTLE_SPEED || length(b.w) > SETTLE_SPIN || gravity.isZero()) return;
    const Vec3 down = normalised(gravity);
    Vec3 axis = b.rot.c[0];
    for (const Vec3& col : b.rot.c) {
      if (std::fabs(dot(col, down)) > std::fabs(dot(axis, down))) axis = col;
    }
    if (dot(axis, down) < 0) axis = axis * -1.0f;
    const Vec3 turn = cross(axis, down);
    const float angle = std::asin(std::min(1.0f, length(turn)));
    if (angle < FLAT_ANGLE) return;
    b.w = normalised(turn) * std::max(6 * angle, 0.8f);
  }

  void step(float dt) {
    std::vector<Contact> contacts;
    for (auto& [id, b] : bodies) {
      if (b.inverseMass == 0) continue;
      b.v += gravity * dt;
      contacts.clear();
      Vec3 correction;
      for (const auto& [otherId, fixed] : bodies) {
        if (otherId == id || fixed.inverseMass != 0) continue;
        const Vec3 e = b.box.halfExtents;
        float deepest = 0;
        Vec3 normal;
        for (int k = 0; k < 8; ++k) {
          const Vec3 corner = b.box.position + b.rot.apply({k & 1 ? e.x : -e.x, k & 2 ? e.y : -e.y, k & 4 ? e.z : -e.z});
          Contact c;
          if (!touch(b, fixed, corner, &c)) continue;
          contacts.push_back(c);
          if (c.pen > deepest) {
            deepest = c.pen;
            normal = c.n;
          }
        }
        // Out of the box it reached into, leaving a hair's overlap so the contact holds.
        if (deepest > SLOP) correction += normal * ((deepest - SLOP) * 0.8f);
      }
      b.touching = !contacts.empty();
      if (b.touching) settle(b);
      solve(b, contacts);
      b.box.position += correction;
      b.box.position += b.v * dt;
      // The axes turn with the spin: each column gains w x column.
      for (Vec3& col : b.rot.c) col += cross(b.w, col) * dt;
      b.rot.orthonormalise();
      b.v = b.v * (1 - 0.05f * dt);
      // Rolling on a surface loses its spin faster than flying.
      b.w = b.w * (1 - (b.touching ? ROLLING_DAMPING : 0.1f) * dt);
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
    // A fast or spinning die would pass a thin wall's middle between two
    // steps (Bullet sweeps instead): smaller steps keep every corner's move short.
    float travel = 0;
    for (const auto& [id, b] : w.bodies) {
      if (b.inverseMass == 0) continue;
      travel = std::max(travel, (length(b.v) + length(b.w) * length(b.box.halfExtents)) * FIXED_STEP);
    }
    const int parts = std::clamp(static_cast<int>(std::ceil(travel / MAX_CORNER_TRAVEL)), 1, 32);
    for (int i = 0; i < parts; ++i) w.step(FIXED_STEP / static_cast<float>(parts));
  }
}

void Physics::Clear() {
  world_->bodies.clear();
  world_->leftover = 0;
  world_->gravity = DEFAULT_GRAVITY;
}

}  // namespace lumi
