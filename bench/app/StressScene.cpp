/*
 * Builds a table root with a camera and a felt, then attaches one component that fills the root
 * with chips, cards and labels and keeps them moving. Start creates the objects and starts eight
 * animation groups, and each group queues its moves, waits, and queues the next ones from its own
 * end callback, so the motion never needs outside input. Update advances a frame counter that
 * feeds both the label texts and the chips' next targets.
 */
#include "StressScene.h"

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "animation/CustomAnimator.h"
#include "platform/Components.h"
#include "platform/Scenes.h"
#include "table/TablePictures.h"
#include "util/StringUtils.h"

namespace lumi::bench {
namespace {

// The picture loops in Start index these tables by remainder, so their lengths (14 denominations,
// 13 ranks, 4 suits) must match the divisors there.
constexpr Vec2 CARD_SIZE{1.15f, 1.61f};
constexpr float CHIP_SIZE = 0.5f;
constexpr int DENOMINATIONS[] = {1, 5, 10, 25, 100, 500, 1000, 5000, 10000, 50000, 100000, 500000, 1000000, 5000000};
const char* const RANKS = "23456789TJQKA";
const char* const SUITS = "chds";

std::string chipPicture(int value) { return TablePictures::ChipResource(TablePictures::ChipName(value, false)); }

SceneObject* cameraAndFelt(int table) {
  SceneObject* root = Scenes::CreateRoot("Table");
  SceneObject* cam = root->AddChild("Camera");
  auto* camera = cam->Add<Camera>();
  camera->orthographicSize = 6.4f;
  camera->background = {0.04f, 0.05f, 0.05f, 1};
  SceneObject* felt = root->AddChild("Felt");
  felt->localPosition = {0, 0, 20};
  // The felt is 12.8 high, twice the camera's 6.4, and 7.2 by 12.8 has the same 9:16 shape as a
  // 450x800 view.
  felt->Add<Sprite>("felts/felt" + std::to_string(table), Vec2{7.2f, 12.8f})->raycastTarget = false;
  return root;
}

// Chips gliding between seats and the pot, cards flipping, labels changing
// every frame: more movement than a real hand ever has at once.
class StressTable : public ComponentOf<StressTable> {
 public:
  void Start() override {
    SceneObject* root = object();
    for (int g = 0; g < 8; ++g) animators_.push_back(root->AddChild("Animator" + std::to_string(g))->Add<CustomAnimator>());
    for (int i = 0; i < 120; ++i) {
      SceneObject* shadow = root->AddChild("Chip");
      shadow->Add<Sprite>("chips/chip_shadow", Vec2{CHIP_SIZE, CHIP_SIZE})->color.a = 0.4f;
      // The face is a child of its shadow, so animating the shadow alone carries both.
      SceneObject* face = shadow->AddChild("Face");
      face->localPosition = {0, 0, -0.1f};
      face->Add<Sprite>(chipPicture(DENOMINATIONS[i % 14]), Vec2{CHIP_SIZE, CHIP_SIZE});
      shadow->localPosition = place(i);
      chips_.push_back(shadow);
    }
    for (int i = 0; i < 34; ++i) {
      SceneObject* shadow = root->AddChild("CardShadow");
      shadow->Add<Sprite>("cards/card_shadow", CARD_SIZE)->color.a = 0.4f;
      SceneObject* card = root->AddChild("Card");
      // 13 and 4 share no factor, so the 34 cards all differ: card 0 is 2c and card 13 is 2h.
      card->Add<Sprite>(std::string("cards/") + RANKS[i % 13] + SUITS[i % 4], CARD_SIZE);
      // Five columns by five rows give 25 places, so cards 25 to 33 lie on top of cards 0 to 8.
      shadow->localPosition = {-2.6f + 1.3f * static_cast<float>(i % 5), -4.0f + 1.9f * static_cast<float>(i / 5 % 5), 0};
      card->localPosition = shadow->localPosition - Vec3{0, 0, 0.01f};
      cards_.emplace_back(shadow, card);
    }
    for (int i = 0; i < 40; ++i) {
      SceneObject* o = root->AddChild("Label");
      o->localPosition = {-2.5f + 1.25f * static_cast<float>(i % 5), -5.5f + 1.4f * static_cast<float>(i / 5), -1};
      auto* label = o->Add<TextLabel>("", 0.24f);
      label->color = {1, 1, 1, 0.9f};
      label->bold = i % 2 == 0;
      labels_.push_back(label);
    }
    // This comes last because cycle reads the finished chip and card lists and strides by the
    // number of animators.
    for (size_t g = 0; g < animators_.size(); ++g) cycle(g);
  }

  void Update(float) override {
    ++frame_;
    for (size_t i = 0; i < labels_.size(); ++i) {
      // The number stays below 250,000 and grows by 37 a frame: on frame 1, label 0 gets 37 and
      // label 1 gets 1,050.
      labels_[i]->text = (i % 3 == 0 ? "Stack: $" : i % 3 == 1 ? "Pot: $" : "BET $") +
                         StringUtils::NumericAbbreviation(static_cast<int64_t>((frame_ * 37 + static_cast<int64_t>(i) * 1013) % 250000));
    }
  }

 private:
  // A point on a looping curve within 2.6 across and 4.2 up or down, which drifts as frames pass.
  // Depth repeats every 50 indices, from -2.0 to -2.49.
  Vec3 place(int i) const {
    const float a = static_cast<float>(i) * 0.7f + static_cast<float>(frame_) * 0.01f;
    return {2.6f * std::sin(a), 4.2f * std::cos(a * 1.3f), -2.0f - 0.01f * static_cast<float>(i % 50)};
  }

  // Group g owns every eighth chip and card from g on, so no two groups animate the same object.
  // All groups share round_: Start's calls take rounds 1 to 8, so groups 3 and 7 are the first to
  // flip cards.
  void cycle(size_t g) {
    CustomAnimator* a = animators_[g];
    ++round_;
    for (size_t i = g; i < chips_.size(); i += animators_.size()) {
      auto move = std::make_shared<CustomAnimation>(chips_[i], 0.5f);
      move->position2 = place(static_cast<int>(i) + round_);
      move->rotation2 = {0, 0, chips_[i]->localEulerAngles.z + 90};
      move->async = true;
      a->AddAnimation(move);
    }
    // Cards flip now and then (every fourth round), as dealing does.
    for (size_t i = g; round_ % 4 == 0 && i < cards_.size(); i += animators_.size()) {
      auto flat = std::make_shared<CustomAnimation>(cards_[i].first, 0.25f);
      // Card and shadow are siblings, so the flip has to name both.
      flat->gameObject2 = cards_[i].second;
      flat->scale2 = {1, 0.05f, 1};
      flat->async = true;
      a->AddAnimation(flat);
      auto back = std::make_shared<CustomAnimation>(cards_[i].first, 0.25f);
      back->gameObject2 = cards_[i].second;
      back->scale1 = {1, 0.05f, 1};
      back->scale2 = {1, 1, 1};
      // 16 frames at 60 a second are about 0.27 s, just past the 0.25 s flattening.
      back->idleFrames = 16;
      back->async = true;
      a->AddAnimation(back);
    }
    // Longer than the 0.5 s glide and the roughly 0.52 s flip, so a group's next round does not
    // overlap this one.
    a->AddDelay(0.55f);
    a->AddEndMethod([this, g](const std::string&) { cycle(g); });
  }

  std::vector<CustomAnimator*> animators_;
  std::vector<SceneObject*> chips_;
  std::vector<std::pair<SceneObject*, SceneObject*>> cards_;
  std::vector<TextLabel*> labels_;
  int64_t frame_ = 0;
  int round_ = 0;
};

}  // namespace

void BuildStressScene() { cameraAndFelt(5)->Add<StressTable>(); }

}  // namespace lumi::bench
