/*
 * Rolls two physics dice and turns their faces into one chip payment. ThrowDice() clones a
 * template box; the box makes its floor and walls, then each die makes a body with a random tilt
 * and twist. While that body exists, Update() copies its pose to a flat picture, and once the die
 * is still it adds its value to the manager's totals, which the manager pays out in its own
 * Update(). The manager, the last die started, the lock and the random source are kept in session
 * state. Gravity and time scale are shared settings that a starting die overwrites.
 */
#include "economy/Dice.h"

#include <cmath>
#include <limits>

#include "economy/Cashier.h"
#include "platform/Clock.h"
#include "platform/FrameLoop.h"
#include "platform/Scenes.h"
#include "platform/Session.h"
#include "ui/SceneStack.h"
#include "util/Log.h"

namespace lumi {

namespace {
struct DiceManagerState {
  DiceManager* singleton = nullptr;
};

DiceManagerState& diceManagerState() { return Session::Current().state<DiceManagerState>(); }
}  // namespace

DiceManager*& DiceManager::singleton() { return diceManagerState().singleton; }

namespace {
struct DiceState {
  Dice* singleton = nullptr;
  std::mutex diceLock;
  // Draws of the throws; made on first use, seeded from the clock.
  std::unique_ptr<std::mt19937_64> random;
};

DiceState& diceState() { return Session::Current().state<DiceState>(); }
}  // namespace

Dice*& Dice::singleton() { return diceState().singleton; }
std::mutex& Dice::diceLock() { return diceState().diceLock; }

// Opposite faces add up to 7.
const Vec3 Dice::SIDES[6] = {{0, 0, -0.5f}, {0.5f, 0, 0}, {0, 0.5f, 0}, {0, -0.5f, 0}, {-0.5f, 0, 0}, {0, 0, 0.5f}};

namespace {

// Has to agree with the 0.5 in SIDES, which puts each marker at the centre of a face.
constexpr float DIE_HALF = 0.5f;
constexpr float WALL_HALF_THICKNESS = 0.5f;
constexpr Color FELT{0.05f, 0.32f, 0.16f, 1};
constexpr Color WALL{0.36f, 0.22f, 0.1f, 1};
constexpr Color IVORY{0.97f, 0.96f, 0.92f, 1};
constexpr Color PIP{0.1f, 0.1f, 0.12f, 1};

// The 3 x 3 grid positions that carry a pip, per value.
const std::vector<int> PIP_CELLS[6] = {{4}, {0, 8}, {0, 4, 8}, {0, 2, 6, 8}, {0, 2, 4, 6, 8}, {0, 2, 3, 5, 6, 8}};
// A direction along each face, which the face's picture points up along.
const Vec3 FACE_UP[6] = {{0, 1, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 1}, {0, 1, 0}, {0, 1, 0}};

// Stretches the clock's draw over the 64-bit range: 0.5 becomes 2^63. The draw has to be below 1
// for the product to fit.
uint64_t clockSeed() { return static_cast<uint64_t>(Clock::Current().SeededUniform() * 18446744073709551615.0); }

std::unique_ptr<std::mt19937_64>& randomSource() { return diceState().random; }

// Both ends are included. All dice draw from the one session generator, so the order of calls
// decides which die gets which number.
int uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(Dice::Random()); }

SceneObject* rectObject(SceneObject* parent, const std::string& name, Vec2 size, Color fill) {
  SceneObject* o = parent->AddChild(name);
  o->Add<RectTransform>()->sizeDelta = size;
  auto* sprite = o->Add<Sprite>();
  sprite->drawBlank = true;
  sprite->color = fill;
  sprite->raycastTarget = false;
  return o;
}

}  // namespace

// --- manager ---------------------------------------------------------------

DiceManager* DiceManager::Ensure() {
  if (singleton() != nullptr) return singleton();
  SceneObject* root = Scenes::CreateRoot("DiceManager");
  Scenes::DontDestroyOnLoad(root);
  return root->Add<DiceManager>();
}

void DiceManager::Awake() {
  if (singleton() != nullptr && singleton() != this) {
    // A disabled duplicate builds no template and leaves the totals to the live manager, which is
    // where the dice report.
    enabled = false;  // the first one serves
    return;
  }
  singleton() = this;
  template_ = MakeTemplate();
}

void DiceManager::OnDestroy() {
  // A duplicate being destroyed must not clear the pointer to the live manager.
  if (singleton() == this) singleton() = nullptr;
}

std::shared_ptr<SceneObject> DiceManager::MakeTemplate() {
  auto box = SceneObject::Create("Dice");
  // 3 * 2 * 56 makes the inside 336 units square.
  const Vec2 inside{DiceBox::HALF_WIDTH * 2 * DiceBox::PIXELS, DiceBox::HALF_HEIGHT * 2 * DiceBox::PIXELS};
  box->Add<RectTransform>()->sizeDelta = inside;
  box->Add<DiceBox>();
  rectObject(box.get(), "Floor", inside, FELT);
  // One wall is 56 thick, so the left one is centred at -(336 + 56) / 2 = -196 and its inner edge
  // meets the floor at -168. The side walls are longer by one thickness at each end and fill the
  // corners. RemoveWalls() finds these pictures by name, so the names must match there.
  const float t = WALL_HALF_THICKNESS * 2 * DiceBox::PIXELS;
  const struct {
    const char* name;
    Vec2 at, size;
  } walls[4] = {{"WallLeft", {-(inside.x + t) / 2, 0}, {t, inside.y + 2 * t}},
                {"WallRight", {(inside.x + t) / 2, 0}, {t, inside.y + 2 * t}},
                {"WallBottom", {0, -(inside.y + t) / 2}, {inside.x, t}},
                {"WallTop", {0, (inside.y + t) / 2}, {inside.x, t}}};
  for (const auto& w : walls) rectObject(box.get(), w.name, w.size, WALL)->localPosition = {w.at.x, w.at.y, 0};
  for (int i = 0; i < 2; ++i) {
    SceneObject* die = rectObject(box.get(), "Die" + std::to_string(i + 1), {DiceBox::PIXELS, DiceBox::PIXELS}, IVORY);
    auto* d = die->Add<Dice>();
    d->diceNum = i + 1;
    // The starts are 2.8 apart in x, more than a unit cube's diagonal of about 1.73, so the dice
    // cannot overlap whatever their tilt.
    d->start = {i == 0 ? -1.4f : 1.4f, DiceBox::CENTRE_Y + (i == 0 ? 0.6f : -0.6f), DiceBox::FLOOR_Z - 3};
    const float cell = DiceBox::PIXELS * 0.28f;
    for (int p = 0; p < 9; ++p) {
      SceneObject* pip = rectObject(die, "Pip" + std::to_string(p), {cell * 0.8f, cell * 0.8f}, PIP);
      // Cells count from the top left, row by row: p = 5 gives column +1 and row 0, the middle of
      // the right edge. PIP_CELLS uses the same numbering.
      pip->localPosition = {(p % 3 - 1) * cell, (1 - p / 3) * cell, 0};
      pip->SetActive(false);
    }
  }
  return box;
}

SceneObject* DiceManager::ThrowDice() {
  // The totals start from zero before the new dice exist, so nothing left from an earlier roll
  // enters this one.
  diceTotal = 0;
  diceCompleted = 0;
  if (!template_) template_ = MakeTemplate();
  SceneObject* parent = area ? area.get() : nullptr;
  if (parent == nullptr || parent->destroyed()) {
    parent = Scenes::CreateRoot("DiceCanvas");
    parent->Add<Canvas>()->sortingOrder = 100;
  }
  // The template itself stays out of the roll, so removed walls and lit pips in one copy do not
  // carry over to the next.
  return parent->Adopt(template_->Clone());
}

void DiceManager::Update(float /*dt*/) {
  if (diceCompleted != 2) return;
  // Cleared before paying, so the next frame does not pay the same roll again. Dice showing 3 and
  // 5 give 8 * 100 = 800 chips.
  diceCompleted = 0;
  const int64_t chips = static_cast<int64_t>(diceTotal) * NUM_CHIPS_FOR_DICE;
  logging::info("the dice show " + std::to_string(diceTotal) + ": " + std::to_string(chips) + " chips");
  if (DiceReward* reward = Session::Current().service<DiceReward>()) reward->pay(chips);
}

// --- box -------------------------------------------------------------------

void DiceBox::Build() {
  Physics& physics = Physics::Main();
  // Half the wall height is (1.5 + 8) / 2 = 4.75 around z = -3.25, so the walls run from -8 down
  // to the floor's surface at 1.5.
  const float depth = (FLOOR_Z - WALL_TOP_Z) / 2, midZ = (FLOOR_Z + WALL_TOP_Z) / 2;
  const float t = WALL_HALF_THICKNESS;
  Physics::Box f;
  // Reaches 4 units from the centre, to the outer faces of the walls. Its own centre lies half a
  // thickness below FLOOR_Z, which leaves the surface exactly there.
  f.halfExtents = {HALF_WIDTH + 2 * t, HALF_HEIGHT + 2 * t, t};
  f.position = {0, CENTRE_Y, FLOOR_Z + t};
  f.friction = 0.6f;
  floor = physics.AddBox(f);
  const Vec3 sides[4][2] = {{{-(HALF_WIDTH + t), CENTRE_Y, midZ}, {t, HALF_HEIGHT + 2 * t, depth}},
                            {{HALF_WIDTH + t, CENTRE_Y, midZ}, {t, HALF_HEIGHT + 2 * t, depth}},
                            {{0, CENTRE_Y - (HALF_HEIGHT + t), midZ}, {HALF_WIDTH, t, depth}},
                            {{0, CENTRE_Y + HALF_HEIGHT + t, midZ}, {HALF_WIDTH, t, depth}}};
  for (const auto& s : sides) {
    Physics::Box w;
    w.position = s[0];
    w.halfExtents = s[1];
    w.friction = 0.3f;
    w.restitution = 0.5f;
    walls.push_back(physics.AddBox(w));
  }
  wallsUp = true;
}

// Takes away both the bodies and their pictures but keeps the floor. A second call does nothing,
// and the emptied list keeps OnDestroy() from removing the same bodies twice.
void DiceBox::RemoveWalls() {
  if (!wallsUp) return;
  wallsUp = false;
  for (Physics::BodyId w : walls) Physics::Main().Remove(w);
  walls.clear();
  for (const char* name : {"WallLeft", "WallRight", "WallBottom", "WallTop"}) {
    if (SceneObject* o = object()->Find(name)) o->SetActive(false);
  }
}

void DiceBox::OnDestroy() {
  for (Physics::BodyId w : walls) Physics::Main().Remove(w);
  walls.clear();
  if (floor != 0) Physics::Main().Remove(floor);
  floor = 0;
}

// --- one die ---------------------------------------------------------------

std::mt19937_64& Dice::Random() {
  if (!randomSource()) randomSource() = std::make_unique<std::mt19937_64>(clockSeed());
  return *randomSource();
}

// Replaces the shared generator, so later throws repeat for the same seed as long as the draws
// come in the same order.
void Dice::Seed(uint64_t seed) { randomSource() = std::make_unique<std::mt19937_64>(seed); }

void Dice::DisableWalls() {
  if (singleton() == nullptr || singleton()->object() == nullptr) return;
  // Both dice of a throw hang under one box, so either of them leads to the right walls.
  if (DiceBox* box = singleton()->object()->GetInParents<DiceBox>()) box->RemoveWalls();
}

void Dice::Start() {
  singleton() = this;
  Cashier::diceOnTheScreen() = true;
  // Braced lists are evaluated left to right, so a die draws its torque in x, y, z order and then
  // its three angles. Reordering these changes what a given seed throws.
  const Vec3 torque{static_cast<float>(uniform(5000, 9999)), static_cast<float>(uniform(1000, 4999)),
                    static_cast<float>(uniform(1000, 4999))};
  Physics::Box b;
  b.halfExtents = {DIE_HALF, DIE_HALF, DIE_HALF};
  b.mass = 1;
  b.position = start;
  b.eulerDegrees = {static_cast<float>(uniform(-180, 179)), static_cast<float>(uniform(-180, 179)),
                    static_cast<float>(uniform(-180, 179))};
  b.friction = 0.5f;
  b.restitution = 0.35f;
  Physics& physics = Physics::Main();
  body = physics.AddBox(b);
  physics.ApplyTorque(body, torque);
  FrameLoop::Main().timeScale = TIME_SCALE;
  // The gravity that makes the dice fall after a count may still be set from an earlier roll;
  // without this the new dice would be pulled along y instead of onto the floor.
  physics.SetGravity(ROLL_GRAVITY);
  // Kept in cell order, so that index p in show() means grid cell p.
  for (int p = 0; p < 9; ++p) pips_.push_back(object()->Find("Pip" + std::to_string(p)));
  show();
}

// Turns each marker into world space and keeps the smallest z. An unrotated die has marker 0 at
// -0.5 and the others at 0 or more, so it reads 1. On a tie the lower face number stays.
int Dice::FaceUp() const {
  const Physics& physics = Physics::Main();
  int best = 0;
  float lowest = std::numeric_limits<float>::max();
  for (int i = 0; i < 6; ++i) {
    const float z = physics.ToWorld(body, SIDES[i]).z;
    if (z < lowest) {
      lowest = z;
      best = i;
    }
  }
  return best + 1;
}

void Dice::show() {
  Physics& physics = Physics::Main();
  const Vec3 at = physics.Position(body);
  const Vec2 screen = DiceBox::ToScreen(at);
  object()->localPosition = {screen.x, screen.y, 0};
  const int face = FaceUp();
  // Subtracting the position leaves only a direction, whose x and y part gives the picture's turn
  // on the screen. An up of (0, 1) gives 0 degrees and (-1, 0) gives 90.
  const Vec3 up = physics.ToWorld(body, FACE_UP[face - 1]) - at;
  object()->localEulerAngles = {0, 0, std::atan2(-up.x, up.y) * 57.29578f};
  // Nearer the viewer looks larger: the die in the air over the felt.
  const float lift = std::clamp((DiceBox::FLOOR_Z - DIE_HALF - at.z) * 0.08f, 0.0f, 0.5f);
  // A die flat on the felt has z = 1 and scale 1. At its starting z of -1.5 the lift is 2.5 * 0.08
  // = 0.2, so it is drawn at 1.2; the cap is 1.5.
  object()->localScale = {1 + lift, 1 + lift, 1};
  for (int p = 0; p < 9; ++p) {
    if (pips_[p] == nullptr) continue;
    bool on = false;
    for (int c : PIP_CELLS[face - 1]) on = on || c == p;
    pips_[p]->SetActive(on);
  }
}

void Dice::Update(float /*dt*/) {
  Physics& physics = Physics::Main();
  // Without a body there is no position or speed to read.
  if (!physics.Has(body)) return;
  show();
  // Stands before the return for settled dice, because the dice are made to fall only after they
  // have reported. Just the last die started may reload, and its flag limits it to one request.
  if (singleton() == this && !sceneReloaded && physics.Position(body).y < RELOAD_BELOW_Y) {
    sceneReloaded = true;
    Cashier::diceOnTheScreen() = false;
    SceneStack::ReloadScene();
  }
  if (side != 0) return;
  const Vec3 v = physics.LinearVelocity(body), w = physics.AngularVelocity(body);
  const float speed = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  const float spin = std::sqrt(w.x * w.x + w.y * w.y + w.z * w.z);
  // One frame over either limit starts the count again, so a brief pause at the top of a bounce
  // does not count as rest.
  stillFrames_ = speed < REST_SPEED && spin < REST_SPIN ? stillFrames_ + 1 : 0;
  if (stillFrames_ < REST_FRAMES) return;
  // A face is 1 to 6, so from here on side is nonzero and this die cannot report twice.
  side = FaceUp();
  logging::info("die " + std::to_string(diceNum) + " rests on " + std::to_string(side));
  std::lock_guard<std::mutex> lock(diceLock());
  if (DiceManager* manager = DiceManager::singleton()) {
    manager->diceTotal += side;
    manager->diceCompleted += 1;
  }
}

void Dice::OnDestroy() {
  Physics::Main().Remove(body);
  body = 0;
  // A die of a newer throw may have taken the pointer already, and it must keep it.
  if (singleton() == this) singleton() = nullptr;
}

}  // namespace lumi
