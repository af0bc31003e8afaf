/*
 * Plays one step of an animation a frame at a time. ProcessNextFrame waits out the idle frames,
 * runs the start method, applies the sound, pictures and scale once, then blends the two ends of
 * each channel until elapsed reaches duration. It returns true in the frame that finishes, after
 * the end method has run. The constructors that take an object set both ends to its present
 * values, so a channel moves only once the caller changes an end.
 */
#include "animation/CustomAnimation.h"

#include <cmath>

#include "animation/CustomAnimator.h"
#include "platform/Audio.h"
#include "platform/Session.h"
#include "platform/Util.h"

namespace lumi {

namespace {
struct AnimationState {
  bool noAnimation = false;
};
}  // namespace

bool& CustomAnimation::noAnimation() { return Session::Current().state<AnimationState>().noAnimation; }

// Audio is the fallback for a session without a table player, or whose player declines the name.
void CustomAnimation::PlayTableSound(const std::string& name) {
  TableSoundPlayer* player = Session::Current().service<TableSoundPlayer>();
  if (player != nullptr && player->Play(name)) return;
  Audio::Current().Play(name, 0);
}

namespace {

// The bound is on the squared length, so ends closer than 0.00001 count as equal and apply leaves
// that channel alone.
bool differs(Vec3 a, Vec3 b) { return (a - b).sqrMagnitude() >= 1e-10f; }

constexpr Vec3 COMPANION_OFFSET{0, 0, 0.01f};

// Runs a once-only operation: cleared before the call, so an operation that
// queues more work on the same animator cannot run twice.
void callOnce(CustomAnimation::Method& method, const std::string& argument) {
  if (!method) return;
  CustomAnimation::Method call = std::move(method);
  // A moved-from function object need not be empty, so it is cleared explicitly.
  method = nullptr;
  call(argument);
}

// The idle rule: a count of v lets the step go on in its v-th frame.
bool idleHolds(int& frames) {
  // A count of 3 holds the step for two frames and lets it go on in the third; a count of 1 holds
  // nothing.
  if (frames <= 0) return false;
  return frames-- != 1;
}

void setPicture(SceneObject* object, const Picture* picture) {
  if (object == nullptr) return;
  auto* sprite = object->Get<Sprite>();
  if (sprite == nullptr) return;
  // A null picture blanks the sprite's name but keeps its size.
  sprite->pictureName = picture != nullptr ? picture->resource : std::string();
  if (picture != nullptr && picture->size.x > 0 && picture->size.y > 0) sprite->size = picture->size;
}

}  // namespace

CustomAnimation::CustomAnimation(std::string sound) : soundName(std::move(sound)) {}

CustomAnimation::CustomAnimation(float seconds) : duration(seconds) {}

CustomAnimation::CustomAnimation(SceneObject* object, float seconds) : gameObject(object), duration(seconds) {
  if (object == nullptr) return;
  position1 = position2 = object->localPosition;
  worldPosition1 = worldPosition2 = object->WorldPosition();
  scale1 = scale2 = object->localScale;
  rotation1 = rotation2 = object->localEulerAngles;
  alpha1 = alpha2 = Util::GetAlpha(object);
}

CustomAnimation::CustomAnimation(TextLabel* label, float seconds)
    : CustomAnimation(label != nullptr ? label->object() : nullptr, seconds) {}

CustomAnimation::CustomAnimation(CanvasGroup* group, float seconds) : canvasGroup(group), duration(seconds) {
  if (group != nullptr) alpha1 = alpha2 = group->alpha;
}

// An exact pass writes the end values themselves, free of lerp rounding. World position comes
// after local, so it wins when both change.
void CustomAnimation::apply(float t, bool exact) {
  SceneObject* first = gameObject.get();
  if (first == nullptr) return;
  SceneObject* second = gameObject2.get();
  if (differs(position1, position2)) {
    const Vec3 p = exact ? position2 : lerp(position1, position2, t);
    first->localPosition = p;
    if (second != nullptr) second->localPosition = p - COMPANION_OFFSET;
  }
  if (differs(worldPosition1, worldPosition2)) {
    const Vec3 p = exact ? worldPosition2 : lerp(worldPosition1, worldPosition2, t);
    first->SetWorldPosition(p);
    if (second != nullptr) second->SetWorldPosition(p - COMPANION_OFFSET);
  }
  if (differs(scale1, scale2)) {
    const Vec3 s = exact ? scale2 : lerp(scale1, scale2, t);
    first->localScale = s;
    if (second != nullptr) second->localScale = s;
  }
  if (differs(rotation1, rotation2)) {
    const Vec3 r = exact ? rotation2 : lerp(rotation1, rotation2, t);
    first->localEulerAngles = r;
    if (second != nullptr) second->localEulerAngles = r;
  }
  if (alpha1 != alpha2) {
    const float a = exact ? alpha2 : lerp(alpha1, alpha2, t);
    Util::SetAlpha(first, a);
    if (second != nullptr) Util::SetAlpha(second, a);
  }
}

bool CustomAnimation::ProcessNextFrame(float deltaTime) {
  const bool skip = noAnimation() && !forceAnimation;
  // Skipping still runs the start method, sound, pictures and end method, all within this one
  // call.
  if (skip) {
    idleFrames = 0;
    idleFramesAfterStartMethod = 0;
  }
  if (idleHolds(idleFrames)) return false;
  callOnce(startMethod, startArg);
  if (idleHolds(idleFramesAfterStartMethod)) return false;

  if (!soundName.empty()) {
    const std::string name = std::move(soundName);
    soundName.clear();
    PlayTableSound(name);
  }

  if (!imageName.empty()) {
    if (SceneObject* o = gameObject.get()) setPicture(o, animator != nullptr ? animator->GetSprite(imageName) : nullptr);
    imageName.clear();
  }
  if (!imageName2.empty()) {
    if (SceneObject* o = gameObject2.get()) setPicture(o, animator != nullptr ? animator->GetSprite(imageName2) : nullptr);
    imageName2.clear();
  }

  if (SceneObject* o = gameObject.get(); o != nullptr && !newScale.isZero()) {
    o->localScale = newScale;
    if (SceneObject* o2 = gameObject2.get()) o2->localScale = newScale;
    newScale = {};
  }

  // A zero-length step gives 0/0 on its first frame: not a number, so it does
  // not end until the next frame (infinity). What is written to the objects
  // uses t held to [0, 1], so that frame never puts NaN into a transform.
  const float t = skip ? 1.0f : elapsed / duration;
  const float shown = std::isnan(t) ? 0.0f : t < 0 ? 0.0f : t > 1 ? 1.0f : t;

  if (CanvasGroup* group = canvasGroup.get()) group->alpha = lerp(alpha1, alpha2, shown);
  apply(shown, false);

  // Advanced after t was read: a duration of 0.5 with frames of 0.25 shows 0, 0.5 and 1, ending in
  // the third frame.
  elapsed += deltaTime;

  // Negated because any ordered comparison with NaN is false: testing t < 1 would let that frame
  // fall through and finish the step.
  if (!(t >= 1)) return false;
  if (SceneObject* o = gameObject.get()) {
    apply(1, true);
    if (destroyWhenDone) {
      SceneObject::Destroy(gameObject2.get());
      SceneObject::Destroy(o);
    }
  }
  // Runs even when the object is gone, and after any destruction above.
  callOnce(endMethod, endArg);
  return true;
}

}  // namespace lumi
