/*
 * Splits amounts into chips and queues the steps that move those chips between seats, bets and
 * pot. A chip carries its denomination index as its object name, which MakeChip writes and
 * ChipValue reads back, so no separate table of values is kept. Each Animate method adds one step
 * per chip, and the one marked isLast is not async, so later steps wait for the group. Amounts
 * travel as decimal text in endArg and reach the caller's operation through AmountStep when the
 * step ends.
 */
#include "table/ChipAnimator.h"

#include <charconv>
#include <cmath>

#include "engine/Bits.h"
#include "platform/Components.h"
#include "table/TableLayout.h"
#include "table/TablePictures.h"

namespace lumi {

ChipAnimator::Breakdown ChipAnimator::ChipBreakdown(int amount) {
  Breakdown counts{};
  if (amount <= 0) return counts;
  const auto& values = TablePictures::Denominations();
  int remaining = amount;
  // Takes one chip per pass, the largest that fits. The search from the top relies on ascending
  // values, and index 0 is the fallback, so the lowest value must divide what is left, as 1 does.
  // For 287 the passes leave 187, 87, 62, 37, 12, 2 and 1, then stop.
  while (true) {
    int index = 0;
    for (int i = DENOMINATIONS - 1; i >= 0; --i) {
      if (values[static_cast<size_t>(i)] <= remaining) {
        index = i;
        break;
      }
    }
    ++counts[static_cast<size_t>(index)];
    const int value = values[static_cast<size_t>(index)];
    if (remaining == value) break;
    remaining -= value;
  }
  return counts;
}

int ChipAnimator::ChipCount(const Breakdown& breakdown) {
  int n = 0;
  for (int c : breakdown) n += c;
  return n;
}

int ChipAnimator::DenominationValue(int index) {
  // An index outside the table is worth 0, which lets ChipValue pass on any number it has parsed.
  if (index < 0 || index >= DENOMINATIONS) return 0;
  return TablePictures::Denominations()[static_cast<size_t>(index)];
}

SceneObject* ChipAnimator::MakeChip(SceneObject* parent, int denominationIndex, Vec3 at, bool hero, bool centTable) {
  // The name must stay the bare index: ChipValue parses it, and any added text would make the chip
  // worth 0.
  SceneObject* shadow = parent->AddChild(std::to_string(denominationIndex));
  shadow->localPosition = at;
  auto* sprite = shadow->Add<Sprite>(TablePictures::ChipResource("chip_shadow"),
                                     Vec2{TableLayout::CHIP_SIZE, TableLayout::CHIP_SIZE});
  sprite->color.a = 0.4f;
  sprite->raycastTarget = false;
  SceneObject* face = shadow->AddChild("Face");
  face->localPosition = TableLayout::CHIP_FACE_OFFSET + Vec3{0, 0, hero ? -0.01f : -0.1f};
  const std::string name = TablePictures::ChipName(DenominationValue(denominationIndex), centTable);
  face->Add<Sprite>(TablePictures::ChipResource(name), Vec2{TableLayout::CHIP_SIZE, TableLayout::CHIP_SIZE})->raycastTarget =
      false;
  return shadow;
}

int ChipAnimator::ChipValue(const SceneObject* chip) {
  if (chip == nullptr) return 0;
  int index = -1;
  const std::string& name = chip->name;
  auto [p, ec] = std::from_chars(name.data(), name.data() + name.size(), index);
  // The whole name has to be a number, so "3" is accepted while "Face" or "3a" gives 0.
  if (ec != std::errc() || p != name.data() + name.size()) return 0;
  return DenominationValue(index);
}

CustomAnimation::Method ChipAnimator::AmountStep(AmountOperation operation) {
  return [operation = std::move(operation)](const std::string& text) {
    int amount = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), amount);
    // Text such as "250" passes on 250; empty, partly numeric or overflowing text leaves the label
    // as it was.
    if (ec != std::errc() || p != text.data() + text.size() || text.empty()) return;
    if (operation) operation(amount);
  };
}

void ChipAnimator::AnimateChip(bool /*isPlayer*/, SceneObject* chip, int totalChips, int chipNum, bool isLast,
                               int pushedChipsAndChipsToPush, int numChipsOnTable, Vec3 scale1, Vec3 scale2, Vec3 endLoc,
                               AmountOperation setBet) {
  if (chip == nullptr) return;
  // Between 1 and 8 chips to a row, and never 0, since it divides below. With 20 chips, chip 10
  // goes to column 2 (10 % 8) of row 1 (10 / 8), before the jitter.
  const int per = std::max(1, std::min(totalChips, 8));
  const auto jx = static_cast<float>(Bits::random(-0.04f, 0.04f));
  const auto jy = static_cast<float>(Bits::random(-0.2f, 0.2f));
  auto step = std::make_shared<CustomAnimation>(chip, 0.2f);
  // Each chip already on the table moves the new one 0.01 nearer, so later chips lie on top of
  // earlier ones.
  step->position2 = {endLoc.x + 0.05f * static_cast<float>(chipNum % per) - 0.025f * static_cast<float>(per) + jx,
                     endLoc.y + 0.25f * static_cast<float>(chipNum / per) + jy,
                     endLoc.z - 3.01f - 0.01f * static_cast<float>(numChipsOnTable)};
  step->scale1 = scale1;
  step->scale2 = scale2;
  // A chip waits unseen in the stack until its turn comes.
  chip->SetActive(false);
  step->startMethod = [h = Handle(chip)](const std::string&) {
    if (SceneObject* o = h.get()) o->SetActive(true);
  };
  step->async = !isLast;
  if (isLast) {
    step->endArg = std::to_string(pushedChipsAndChipsToPush);
    step->endMethod = AmountStep(std::move(setBet));
  }
  AddAnimation(std::move(step));
}

void ChipAnimator::AnimatePotCollect(SceneObject* chip, bool isLast, int newChipTotal, Vec3 endLoc, AmountOperation setPot) {
  auto step = std::make_shared<CustomAnimation>(chip, 0.3f);
  // Without a chip the step is still queued, so a last call still reports the new pot.
  if (chip != nullptr) {
    if (auto* sprite = chip->Get<Sprite>()) sprite->color.a = 0.2f;
    step->alpha1 = step->alpha2 = 0.2f;
    step->position2 = endLoc;
  }
  step->async = !isLast;
  if (isLast) {
    step->endArg = std::to_string(newChipTotal);
    step->endMethod = AmountStep(std::move(setPot));
  }
  AddAnimation(std::move(step));
}

void ChipAnimator::AnimatePlayerCollect(bool isPlayer, int chipNum, SceneObject* chip, bool isLast, int newChipTotal,
                                        Vec3 endLoc, AmountOperation setStack) {
  if (chipNum == 0) AddSound("chips");
  if (chip == nullptr) return;
  std::shared_ptr<CustomAnimation> step;
  if (isPlayer) {
    const Vec3 d = endLoc - chip->localPosition;
    const float distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // Time grows with distance, so the hero's chips all travel at one speed: a distance of 5 takes
    // 0.4 s.
    step = std::make_shared<CustomAnimation>(chip, 0.08f * distance);
    // Chips leave two frames apart. Chip 3 waits 6 frames, and its sound is queued with 8.
    step->idleFrames = 2 * chipNum;
    step->scale2 = chip->localScale * (1 / 0.75f);
    // Every hero chip reports its own total, so the caller must pass the running sum for the stack
    // to count up; the opponents' branch reports only at the last chip.
    step->endArg = std::to_string(newChipTotal);
    step->endMethod = AmountStep(std::move(setStack));
    AddSound("chip_player", 2 * chipNum + 2);
  } else {
    step = std::make_shared<CustomAnimation>(chip, 0.4f);
    const Vec3 s = chip->localScale;
    step->scale2 = {s.x * 0.25f, s.y * 0.25f, 10};
    if (isLast) {
      step->endArg = std::to_string(newChipTotal);
      step->endMethod = AmountStep(std::move(setStack));
    }
  }
  step->position2 = endLoc;
  // The chip is gone once it has arrived, so callers must not keep a plain pointer to it.
  step->destroyWhenDone = true;
  step->async = !isLast;
  AddAnimation(std::move(step));
}

}  // namespace lumi
