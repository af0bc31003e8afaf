/*
 * Keeps the pictures of the money in step with the hand: bets are swept into the pot's piles, and
 * chips later fly from the pot to a winner. Amounts travel as callbacks handed to the chip
 * animator, so currentPot and the stack labels lag behind the moves until chips land. The pile
 * counts and types last for one hand; ClearForNewHand drops them and the next gather starts
 * afresh. Start sets up the felt and schedules LateStart, which names the seats, while Update
 * fades their portraits in.
 */
#include "table/GameBoard.h"

#include <algorithm>
#include <memory>

#include "engine/AppConfig.h"
#include "engine/Game.h"
#include "platform/FrameLoop.h"
#include "platform/Util.h"
#include "table/Opponent.h"
#include "table/Player.h"
#include "table/Sounds.h"
#include "table/TableLayout.h"
#include "table/TablePictures.h"
#include "util/StringUtils.h"

namespace lumi {

GameBoard::~GameBoard() = default;

const std::array<int, ChipAnimator::DENOMINATIONS>& GameBoard::chipValuesAll() {
  // Built once, on the first call, and then shared by reference, so the order always matches the
  // indices that name the chips.
  static const std::array<int, ChipAnimator::DENOMINATIONS> values = [] {
    std::array<int, ChipAnimator::DENOMINATIONS> v{};
    for (int i = 0; i < ChipAnimator::DENOMINATIONS; ++i) v[static_cast<size_t>(i)] = ChipAnimator::DenominationValue(i);
    return v;
  }();
  return values;
}

void GameBoard::ShowBetLabel(TextLabel* label, int amount) {
  if (label == nullptr) return;
  label->object()->SetActive(amount != 0);
  if (amount == 0) return;
  label->text = MoneyText(amount);
  Util::SetAlpha(label, 0.8f);
}

std::string GameBoard::MoneyText(int64_t amount) { return Game::MoneyText(amount); }

Vec3 GameBoard::PilePlace(Vec3 potLoc, int slot, int k) {
  // Six piles a row. Slot 7 is row 1, column 1, so its first chip (k = 1) lies at x -0.825, y
  // -0.275, z -0.6 from the pot; the third is 0.04 higher and 0.2 lower in z, which stacks it in
  // front.
  const int row = slot / 6, column = slot % 6;
  return potLoc + Vec3{-1.375f + 0.55f * static_cast<float>(column),
                       0.225f - 0.5f * static_cast<float>(row) + 0.02f * static_cast<float>(k - 1),
                       -0.5f * static_cast<float>(row) - 0.1f * static_cast<float>(k)};
}

// Seats count the hero as 0 and the opponents from 1, while ReturnOpponent takes an index from 0,
// hence the minus one.
void GameBoard::showStackOf(int seat, int chipsNow) {
  if (seat == 0) {
    if (player != nullptr) player->SetStack(chipsNow);
    return;
  }
  if (Opponent* o = ReturnOpponent(seat - 1)) o->SetStack(chipsNow);
}

Opponent* GameBoard::ReturnOpponent(int i) const {
  if (i < 0 || i >= 5) return nullptr;
  return opponents[static_cast<size_t>(i)];
}

void GameBoard::SetChipValues() {
  // The denominations are fixed; the pot piles start empty.
  chipCounts = {};
  chipTypes = {};
}

void GameBoard::Start() {
  dealerIndex = 0;
  if (cardAnimator != nullptr) cardAnimator->dealerIndex = 0;
  SetChipValues();
  if (potText != nullptr) potText->object()->SetActive(false);
  chipsInPot.clear();
  updateCount = 0;
  if (felt != nullptr) {
    const int tableNum = Game::shared().tableNum;
    if (auto* sprite = felt->Get<Sprite>()) sprite->pictureName = TablePictures::Felt(std::clamp(tableNum, 0, 7));
  }
  FrameLoop::Main().Invoke(object(), 0.1f, [this] { LateStart(); });
}

void GameBoard::LateStart() {
  for (int seat = 1; seat < 6; ++seat) {
    Opponent* o = ReturnOpponent(seat - 1);
    if (o == nullptr) continue;
    const SeatSetup& s = seats[static_cast<size_t>(seat)];
    seated[static_cast<size_t>(seat)] = s.occupied ? s.character : -1;
    if (auto* sprite = o->picture != nullptr ? o->picture->Get<Sprite>() : nullptr) {
      sprite->pictureName = TablePictures::Portrait(s.picture);
      // The portraits fade in over the first second.
      sprite->color.a = 0;
    }
    if (o->nameText != nullptr) o->nameText->text = s.occupied ? s.name : std::string();
  }
}

void GameBoard::Update(float /*dt*/) {
  if (updateCount < 0) return;
  ++updateCount;
  // Counted in frames, not seconds: frame 30 gives half of PICTURE_ALPHA, about 0.4. Frame 60
  // still sets the full value before the counter goes negative and ends the fade.
  const float alpha = updateCount >= 60 ? PICTURE_ALPHA : static_cast<float>(updateCount) / 60.0f * PICTURE_ALPHA;
  for (Opponent* o : opponents) {
    if (o != nullptr) Util::SetAlpha(o->picture, alpha);
  }
  if (updateCount >= 60) updateCount = -1;
}

void GameBoard::MoveDealerButton(int seat) {
  if (dealerButton == nullptr) return;
  // A seat outside 0 to 5 only hides the button; dealerIndex keeps its last value here and in the
  // card animator.
  if (seat < 0 || seat > 5) {
    dealerButton->SetActive(false);
    return;
  }
  dealerButton->SetActive(true);
  dealerIndex = seat;
  if (cardAnimator != nullptr) cardAnimator->dealerIndex = seat;
  if (chipAnimator == nullptr) {
    dealerButton->localPosition = dealerButtons[static_cast<size_t>(seat)];
    return;
  }
  auto move = std::make_shared<CustomAnimation>(dealerButton, 0.2f);
  move->position2 = dealerButtons[static_cast<size_t>(seat)];
  chipAnimator->AddAnimation(std::move(move));
}

std::vector<Handle> GameBoard::ReturnAllPushChipsAndClear(bool clear) {
  std::vector<Handle> out;
  for (Opponent* o : opponents) {
    if (o == nullptr) continue;
    for (const Handle& h : o->chipsOnTable) {
      // A handle whose chip object is gone gives null and is left out.
      if (h.get() != nullptr) out.push_back(h);
    }
    if (clear) o->SetPushChips(0);
  }
  if (player != nullptr) {
    {
      // Her chip list is read under its lock; the block ends before SetPushChips, so the lock
      // taken here is not held during that call.
      std::lock_guard<std::recursive_mutex> lock(player->chipsLock);
      for (const Handle& h : player->chipsOnTable) {
        if (h.get() != nullptr) out.push_back(h);
      }
    }
    if (clear) player->SetPushChips(0);
  }
  return out;
}

void GameBoard::GatherChipsToPot() {
  // Only the first gather of a hand empties the piles. Later betting rounds add to the same ones.
  if (!pileSlotsMade) {
    chipCounts = {};
    chipTypes = {};
    pileSlotsMade = true;
  }
  const std::vector<Handle> bets = ReturnAllPushChipsAndClear(true);
  int sum = 0;
  for (const Handle& h : bets) {
    chipsInPot.push_back(h);
    sum += ChipAnimator::ChipValue(h.get());
  }
  if (bets.empty() || chipAnimator == nullptr) return;
  Sounds::ChipSound(static_cast<int>(bets.size()), *chipAnimator, false);
  // currentPot is still the total from before this sweep; SetPot raises it only when the last chip
  // arrives. A sweep started before then would count from the old total.
  const int newTotal = sum + currentPot;
  for (size_t i = 0; i < bets.size(); ++i) {
    SceneObject* chip = bets[i].get();
    int type = -1;
    // The name is parsed only once ChipValue has recognised a chip, as std::stoi throws on text
    // that is no number.
    if (chip != nullptr) type = ChipAnimator::ChipValue(chip) > 0 ? std::stoi(chip->name) : -1;
    int slot = PILE_SLOTS - 1;
    for (int s = 0; s < PILE_SLOTS; ++s) {
      const auto u = static_cast<size_t>(s);
      // The first slot that is empty, or holds this denomination with fewer than 25 chips. Thirty
      // equal chips on an empty felt fill slot 0 with 25 and put 5 in slot 1. When nothing fits,
      // the last slot takes the chip whatever its type or height.
      if (chipCounts[u] == 0 || (chipTypes[u] == type && chipCounts[u] < 25)) {
        slot = s;
        break;
      }
    }
    const int k = ++chipCounts[static_cast<size_t>(slot)];
    chipTypes[static_cast<size_t>(slot)] = type;
    if (chip != nullptr) chip->SetSiblingIndex(static_cast<int>(chip->parent()->children().size()) - 1);
    chipAnimator->AnimatePotCollect(chip, i + 1 == bets.size(), newTotal, PilePlace(potLoc, slot, k),
                                    [this](int pot) { SetPot(pot); });
  }
}

ChipAnimator& GameBoard::CollectChipsForWinner(const std::vector<Handle>& chipObjects, int seat, int amount,
                                               int stackAfter) {
  // The stack before the win. With stackAfter 500 and amount 120 it is 380, and chips of 100, 10
  // and 10 bring the running total to 480, 490 and 500.
  const int S = stackAfter - amount;
  std::vector<SceneObject*> live;
  for (const Handle& h : chipObjects) {
    if (SceneObject* o = h.get()) live.push_back(o);
  }
  if (live.empty() || chipAnimator == nullptr) {
    showStackOf(seat, stackAfter);
    return *chipAnimator;
  }
  Vec3 target = seat == 0 ? (player != nullptr ? player->playerStack : Vec3{}) : Vec3{};
  if (seat != 0) {
    if (Opponent* o = ReturnOpponent(seat - 1)) target = o->stackCenter;
  }
  // Chips from further away land later than the last one sent; once the
  // exact total has been shown no running total may take it back.
  auto finalShown = std::make_shared<bool>(false);
  int running = S;
  int chipNum = 0;
  // Counts down from the end of the list; testing before the decrement keeps the unsigned index
  // from wrapping below zero. The chip at index 0 goes last and carries stackAfter itself, so chip
  // values that do not add up to the amount cannot leave a wrong final label.
  for (size_t i = live.size(); i-- > 0;) {
    running += ChipAnimator::ChipValue(live[i]);
    const bool last = i == 0;
    const int total = last ? stackAfter : running;
    chipAnimator->AnimatePlayerCollect(seat == 0, chipNum, live[i], last, total, target,
                                       [this, seat, last, finalShown](int chipsNow) {
                                         // The flag is shared by all the callbacks of this payout
                                         // and outlives the function through the shared pointer,
                                         // since they run as chips land.
                                         if (*finalShown) return;
                                         *finalShown = last;
                                         showStackOf(seat, chipsNow);
                                       });
    ++chipNum;
  }
  return *chipAnimator;
}

void GameBoard::SetPot(int amount) {
  currentPot = amount;
  if (potText == nullptr) return;
  // Zero hides the label and forgets the gathered handles. It destroys no chip; ClearForNewHand
  // does that.
  if (amount == 0) {
    potText->object()->SetActive(false);
    chipsInPot.clear();
    return;
  }
  potText->text = MoneyText(amount);
  potText->object()->SetActive(true);
  Util::SetAlpha(potText, POT_ALPHA);
}

void GameBoard::SetMessage(const std::string& text) {
  if (message != nullptr) message->text = text;
  if (messageBackdrop == nullptr) return;
  messageBackdrop->SetActive(!text.empty());
  if (text.empty() || message == nullptr) return;
  // The backdrop fits the lines: long lists of split-pot winners wrap.
  const TextLabel::Layout layout = message->ComputeLayout();
  float widest = 0;
  for (const auto& line : layout.lines) {
    if (line.charCount == 0) continue;
    const auto& first = layout.chars[static_cast<size_t>(line.firstChar)];
    const auto& last = layout.chars[static_cast<size_t>(line.firstChar + line.charCount - 1)];
    // A line's width runs from the origin of its first character to the far edge of its last.
    widest = std::max(widest, last.origin.x + last.advance - first.origin.x);
  }
  const auto lines = static_cast<float>(std::max<size_t>(layout.lines.size(), 1));
  if (auto* sprite = messageBackdrop->Get<Sprite>()) {
    // The width never falls below 2: a text 1 wide asks for 1.7 and gets 2. A font size of 0.25 on
    // two lines gives a height of 0.875.
    sprite->size = {std::max(2.0f, std::min(widest + 0.7f, message->box.x + 0.3f)), layout.fontSize * 1.25f * lines + 0.25f};
  }
}

void GameBoard::SetSummary(const std::string& text) {
  if (summary != nullptr) {
    summary->text = text;
    // A line a pot, shrunk to fit; where even the smallest legible size does
    // not (three pots, long names, a tournament's large amounts) the lines
    // wrap and the box grows to hold them.
    summary->box = TableLayout::SUMMARY_BOX;
    // Box and wrapping are set back first, because an earlier long summary may have grown the one
    // and switched on the other.
    summary->wrap = false;
    if (!summary->ComputeLayout().fits) {
      summary->wrap = true;
      const TextLabel::Layout layout = summary->ComputeLayout();
      const float needed = static_cast<float>(layout.lines.size()) * TextMeasurer::Current().LineHeight(layout.fontSize);
      if (needed > TableLayout::SUMMARY_BOX.y) summary->box.y = needed * 1.04f;
    }
    if (summaryBackdrop != nullptr) {
      if (auto* sprite = summaryBackdrop->Get<Sprite>()) sprite->size = summary->box + Vec2{0.2f, 0.16f};
    }
  }
  if (summaryBackdrop != nullptr) summaryBackdrop->SetActive(!text.empty());
}

void GameBoard::ClearForNewHand() {
  // The next gather sees this and starts its piles from slot 0.
  pileSlotsMade = false;
  chipCounts = {};
  chipTypes = {};
  chipsInPot.clear();
  if (chips != nullptr) {
    // This reaches chips in bets and in the pot alike, as they share one parent. The seats' lists
    // are emptied below so that none refers to a destroyed chip.
    for (const auto& child : chips->children()) SceneObject::Destroy(child.get());
  }
  for (Opponent* o : opponents) {
    if (o != nullptr) o->chipsOnTable.clear();
  }
  if (player != nullptr) {
    std::lock_guard<std::recursive_mutex> lock(player->chipsLock);
    player->chipsOnTable.clear();
    player->chipsToPush2.clear();
    player->amountToPush = 0;
  }
}

}  // namespace lumi
