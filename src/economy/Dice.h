#pragma once
// The two dice thrown after a dice ad: rigid bodies in a walled box, looked
// at from above. The box's floor is on the +z side and gravity pulls along
// +z, so a die's value is the face whose marker is lowest in z, the one
// facing the viewer. A die reports its value once it has come to rest;
// when both have, the manager pays 100 chips per pip. A die that never
// rests leaves the reward pending: nothing times out.
//
// World units: a die is 1 across; the box's centre lies at y = 760, above
// the height below which a fallen die reloads the scene.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <vector>

#include "platform/Components.h"
#include "platform/Physics.h"

namespace lumi {

// Pays a roll's chips (pips x 100) once both dice are at rest: provided to
// the session (the economy's start-up, or a test); without one nothing is paid.
class DiceReward {
 public:
  virtual ~DiceReward() = default;
  virtual void pay(int64_t chips) = 0;
};

class DiceManager : public ComponentOf<DiceManager> {
 public:
  static constexpr int NUM_CHIPS_FOR_DICE = 100;
  // The live manager; it outlives scene changes.
  static DiceManager*& singleton();

  int diceTotal = 0;
  int diceCompleted = 0;
  // Where the next copy of the dice goes (the cashier's dice area); a root
  // of its own when unset or gone.
  Handle area;

  // Makes the persistent manager, or returns the live one.
  static DiceManager* Ensure();
  // The template: the box (floor and four walls) and the two dice.
  static std::shared_ptr<SceneObject> MakeTemplate();

  void Awake() override;
  void OnDestroy() override;
  void Update(float dt) override;
  // A fresh roll: a copy of the template in the dice area. Returns it.
  SceneObject* ThrowDice();

 private:
  std::shared_ptr<SceneObject> template_;
};

// The box around the dice: a floor and four walls as fixed bodies. It is
// the dice's parent, so it starts (and builds its bodies) before them.
class DiceBox : public ComponentOf<DiceBox> {
 public:
  static constexpr float CENTRE_Y = 760;
  static constexpr float HALF_WIDTH = 3, HALF_HEIGHT = 3;
  // The floor's surface; dice start above it, nearer the viewer.
  static constexpr float FLOOR_Z = 1.5f;
  static constexpr float WALL_TOP_Z = -8;
  // Screen units per world unit.
  static constexpr float PIXELS = 56;

  std::vector<Physics::BodyId> walls;
  Physics::BodyId floor = 0;
  bool wallsUp = false;

  void Start() override { Build(); }
  void OnDestroy() override;
  void Build();
  void RemoveWalls();
  // Screen position (in the box's own rectangle) of a world point.
  static Vec2 ToScreen(Vec3 world) { return {world.x * PIXELS, (world.y - CENTRE_Y) * PIXELS}; }
};

class Dice : public ComponentOf<Dice> {
 public:
  // Below this speed (and spin) for REST_FRAMES frames a die is at rest.
  static constexpr float REST_SPEED = 0.2f;
  static constexpr float REST_SPIN = 0.5f;
  static constexpr int REST_FRAMES = 6;
  static constexpr float RELOAD_BELOW_Y = 750;
  static constexpr float TIME_SCALE = 1.5f;
  static constexpr Vec3 ROLL_GRAVITY{0, 0, 15};
  static constexpr Vec3 FALL_GRAVITY{0, -20, 0};

  // The die created last, and the lock its reports are made under.
  static Dice*& singleton();
  static std::mutex& diceLock();
  // Draws of the throws (torque, orientation); seeded from the clock.
  static std::mt19937_64& Random();
  static void Seed(uint64_t seed);
  // Takes the walls of the last die's box away.
  static void DisableWalls();

  int diceNum = 0;
  Vec3 start;  // where it is dropped from
  int side = 0;  // the value once at rest, 0 while rolling
  bool sceneReloaded = false;
  Physics::BodyId body = 0;
  // Per face value - 1, the marker's position in the die's own frame.
  static const Vec3 SIDES[6];

  void Start() override;
  void Update(float dt) override;
  void OnDestroy() override;
  // The face whose marker is lowest in z, as 1 to 6.
  int FaceUp() const;

 private:
  void show();
  int stillFrames_ = 0;
  std::vector<SceneObject*> pips_;
};

}  // namespace lumi
