/*
 * Builds the whole table scene in code: camera, felt, board, five opponents, the hero and the
 * canvas of controls, all under one root. Build makes the roster, the view and the engine first,
 * then BuildView creates the objects and fills the view's pointers, and last come the keys and the
 * optional demo player. The parts find each other through plain pointers set here, so the order
 * matters: whatever is handed on must already exist. Much of the scene starts hidden and is shown
 * later by the board, the player or the controls. Register ties the scene's name to Build.
 */
#include "table/GameBoardScene.h"

#include <algorithm>
#include <cstdint>

#include "ai/AIData.h"
#include "ai/Opponents.h"
#include "engine/AppConfig.h"
#include "engine/Game.h"
#include "platform/Device.h"
#include "platform/PointerInput.h"
#include "platform/Prefs.h"
#include "platform/Scenes.h"
#include "platform/Session.h"
#include "platform/Settings.h"
#include "platform/Util.h"
#include "table/CardAnimator.h"
#include "table/ChipAnimator.h"
#include "table/GameBoard.h"
#include "table/Opponent.h"
#include "table/Player.h"
#include "table/RaiseButton.h"
#include "table/RaisePresets.h"
#include "table/Sounds.h"
#include "table/TableAutoPlay.h"
#include "table/TableControls.h"
#include "table/TableKeys.h"
#include "table/TableLayout.h"
#include "table/TablePictures.h"
#include "table/TableView.h"
#include "ui/SceneStack.h"
#include "ui/Widgets.h"
#include "util/Log.h"
#include "util/StringUtils.h"

namespace lumi {

namespace {

using namespace TableLayout;
using widgets::GOLD;
using widgets::WHITE;

constexpr Color NAME_COLOUR{1, 1, 1, 0.92f};
constexpr Color STACK_COLOUR{1, 0.88f, 0.45f, 1};
constexpr Color BACKGROUND{0.03f, 0.04f, 0.04f, 1};

// The room around each table's felt, so screens taller than the felt show
// more of the room rather than bands of black.
Color roomColour(int table) {
  static const uint32_t ROOMS[8] = {0x2A1A10, 0x0B1A10, 0x0A1222, 0x1C0A0C, 0x120A1C, 0x061616, 0x0B0C0F, 0x180814};
  const uint32_t c = ROOMS[std::clamp(table, 0, 7)];
  // Takes one byte of the colour, scales it to 0 to 1 and brightens it by a tenth, capped at 1.
  // For table 0 the red byte 0x2A is 42, which gives about 0.18.
  const auto channel = [c](int shift) { return std::min(1.0f, static_cast<float>((c >> shift) & 0xFF) / 255.0f * 1.1f); };
  return {channel(16), channel(8), channel(0), 1};
}

// The card animator's pictures, with the sizes the small ones are drawn at.
std::vector<Picture> cardPictures() {
  std::vector<Picture> box = TablePictures::CardBox();
  const Vec2 small = CARD_SIZE * SMALL_CARD;
  for (Picture& p : box) {
    // Small faces are known by their name alone: three characters with a '2' at the end. A new
    // picture whose name happens to fit that pattern would be drawn small too. Names that match no
    // case get the full card size.
    if (p.name == "back_small" || (p.name.size() == 3 && p.name[2] == '2')) {
      p.size = small;
    } else if (p.name == "card_shadow") {
      p.size = CARD_SIZE * SHADOW_GROWTH;
    } else if (p.name == "card_shadow_small") {
      p.size = small * SHADOW_GROWTH;
    } else {
      p.size = CARD_SIZE;
    }
  }
  return box;
}

CustomAnimator* animatorOn(SceneObject* parent, const std::string& name) {
  return parent->AddChild(name)->Add<CustomAnimator>();
}

// The chip pictures are put in here, so the board's, the hero's and the opponents' chip animators
// all start with the same box.
ChipAnimator* chipAnimatorOn(SceneObject* parent, const std::string& name) {
  auto* a = parent->AddChild(name)->Add<ChipAnimator>();
  a->spriteBox = TablePictures::ChipBox();
  return a;
}

Opponent* buildOpponent(SceneObject* board, int seat, CardAnimator* cards, SceneObject* chipParent) {
  // Seats run from 1 to 5 and the layouts from 0; seat 0 is the hero and would index before the
  // start of the array.
  const OpponentSeat& layout = OpponentSeats()[static_cast<size_t>(seat - 1)];
  SceneObject* o = board->AddChild("Seat" + std::to_string(seat));
  o->localPosition = layout.place;
  auto* opponent = o->Add<Opponent>();
  opponent->opponentNum = seat;
  opponent->cardAnimator = cards;
  // Bets go under the board's common chip parent rather than under the seat, which is how
  // ClearForNewHand can find and destroy them.
  opponent->sprites = chipParent;
  // Measured from the board, not from the seat, because it is the target of chips that lie under
  // the board.
  opponent->stackCenter = layout.place + Vec3{0, 0, -3};
  opponent->pushLoc = layout.betAt;
  opponent->animator = chipAnimatorOn(o, "Chips");

  // Lit while the seat thinks.
  opponent->turnRing = o->AddChild("TurnRing");
  auto* turnSprite = opponent->turnRing->Add<Sprite>(TablePictures::Button("turn_ring"), Vec2{PORTRAIT * 1.28f, PORTRAIT * 1.28f});
  turnSprite->color = {1, 0.82f, 0.3f, 1};
  // Pictures that are only for show are taken out of hit testing, here and below, so that they do
  // not catch taps.
  turnSprite->raycastTarget = false;
  opponent->turnRing->localPosition = {0.02f, -0.04f, -0.05f};
  opponent->turnRing->SetActive(false);
  SceneObject* ring = o->AddChild("Ring");
  auto* ringSprite = ring->Add<Sprite>(TablePictures::Button("black_circle"), Vec2{PORTRAIT * 1.12f, PORTRAIT * 1.12f});
  ringSprite->color = {0, 0, 0, 0.35f};
  ringSprite->raycastTarget = false;
  ring->localPosition = {0.02f, -0.04f, 0.1f};
  opponent->picture = o->AddChild("Picture");
  // No picture name yet and fully transparent: GameBoard::LateStart fills in the portrait and
  // GameBoard::Update fades it in.
  auto* picture = opponent->picture->Add<Sprite>("", Vec2{PORTRAIT, PORTRAIT});
  picture->color.a = 0;
  picture->raycastTarget = false;

  SceneObject* plate = o->AddChild("Plate");
  // A greater z lies further back, so the plate is behind the name and the stack, and the ring
  // above is behind the portrait.
  plate->localPosition = layout.nameAt + Vec3{0, -0.15f, 0.3f};
  auto* plateSprite = plate->Add<Sprite>(TablePictures::Button("black_circle"), NAME_PLATE);
  plateSprite->color.a = 0.75f;
  plateSprite->raycastTarget = false;
  // Names and stacks stay inside their plate.
  opponent->nameText = widgets::WorldLabel(o, "Name", layout.nameAt, "", 0.24f, NAME_COLOUR, true, NAME_BOX);
  opponent->stackText = widgets::WorldLabel(o, "Stack", layout.stackAt, "", 0.25f, STACK_COLOUR, true, NAME_BOX);

  opponent->blackCircle = o->AddChild("Backdrop");
  opponent->blackCircle->localPosition = layout.actionAt + Vec3{0, 0, 0.05f};
  auto* backdrop = opponent->blackCircle->Add<Sprite>(TablePictures::Button("black_circle"), Vec2{1.3f, 0.46f});
  backdrop->raycastTarget = false;
  opponent->actionText = widgets::WorldLabel(o, "Action", layout.actionAt, "", 0.26f, WHITE, true, {1.4f, 0.4f});
  // The layout gives this place from the board, but the label is a child of the seat, so the
  // seat's own place is taken off. A seat at x 3 with its bet text at x 2 needs a local x of -1.
  opponent->pushText =
      widgets::WorldLabel(o, "Bet", layout.betTextAt - layout.place, "", 0.24f, WHITE, true, {1.4f, 0.34f});
  opponent->pushText->object()->SetActive(false);
  return opponent;
}

void buildCanvas(SceneObject* root, TableControls* controls, Player* player, Game* game) {
  using namespace widgets;
  // Handlers below capture plain pointers to the controls, the player and the presets. That relies
  // on them living under the same root as the buttons that call them.
  SceneObject* canvas = root->AddChild("Canvas");
  canvas->Add<Canvas>();
  controls->canvas = canvas;
  controls->animator = animatorOn(root, "ControlsAnimator");

  // Taps on the felt, between hands.
  controls->tapArea = canvas->AddChild("TapArea");
  // The tap area fills the canvas and is its first child, with the buttons added after it. The
  // leave panel at the end counts on this lying beneath it.
  controls->tapArea->Add<RectTransform>()->Stretch();
  controls->OnPress(controls->tapArea, [controls] { controls->TapTable(); });
  controls->tapArea->SetActive(false);

  // Anchors are fractions of the parent with y pointing up, so {1, 0} is the bottom right corner
  // and offsets from it go left with a negative x and up with a positive y.
  const Vec2 topLeft{0, 1}, top{0.5f, 1}, bottomRight{1, 0}, centre{0.5f, 0.5f};
  controls->leaveButton =
      Button(canvas, "LeaveButton", TablePictures::Button("button_leave"), topLeft, {54, -54}, {84, 84}, "");
  Util::AddEventTriggerListener(controls->leaveButton, PointerEventType::Click, [controls] { controls->PressLeave(); });
  controls->tableInfo = Label(canvas, "TableInfo", top, {0, -34}, {460, 40}, TableControls::TableInfo(), 22, {1, 1, 1, 0.55f}, true);

  // The hero's column, bottom right: fold, action, raise.
  constexpr float X = -148;
  // Buttons in the column stand 94 apart (64, 158, 252) and are 84 high, which leaves a gap of 10
  // between them.
  constexpr Vec2 PILL{252, 84};
  SceneObject* fold = Button(canvas, "Fold", TablePictures::Button("button_fold"), bottomRight, {X, 64}, PILL, "FOLD");
  player->foldButton = fold;
  player->foldButtonText = ButtonLabel(fold);
  controls->OnPress(fold, [player] { player->FoldHand(); });
  fold->SetActive(false);

  SceneObject* action =
      Button(canvas, "Action", TablePictures::Button("button_check_call"), bottomRight, {X, 158}, PILL, "", 28);
  controls->actionButton = action;
  player->actionText = ButtonLabel(action);
  player->actionText->color.a = 0.8f;
  SceneObject* replayLabel = action->AddChild("ReplayLabel");
  replayLabel->Add<RectTransform>()->Stretch(40, 6, 12, 10);
  controls->replayLabel = replayLabel->Add<TextLabel>("REPLAY", 30);
  controls->replayLabel->bold = true;
  controls->replayLabel->color = WHITE;
  SceneObject* replayIcon = Element(action, "ReplayIcon", {0, 0.5f}, {34, 0}, {52, 52});
  replayIcon->Add<Sprite>(TablePictures::Button("button_replay"));
  // Placed against the button's left edge first and then moved under the replay label, so that
  // showing or hiding the label takes the icon along.
  replayIcon->SetParent(replayLabel, true);
  controls->checkMark = Label(action, "CheckMark", {0, 0.5f}, {34, 2}, {44, 60}, "✔", 36, WHITE, true)->object();
  controls->checkMark->SetActive(false);
  controls->OnPress(action, [controls] { controls->PressAction(); });
  action->SetActive(false);

  SceneObject* raiseObject =
      Button(canvas, "Raise", TablePictures::Button("button_raise"), bottomRight, {X, 252}, PILL, "SET RAISE");
  auto* raise = raiseObject->Add<RaiseButton>();
  raise->game = game;
  raise->player = player;
  raise->controls = controls;
  raise->buttonText = ButtonLabel(raiseObject);
  player->raiseButton = raiseObject;
  // The player and the raise control hold the same label; a text set through one replaces what the
  // other wrote.
  player->raiseButtonText = raise->buttonText;
  player->raise = raise;
  controls->raise = raise;
  // Anchored to the button's left edge and centred 100 outside it: at 190 wide it covers 195 to 5
  // left of the button. As the button's child it is also hidden with it.
  SceneObject* amount = Element(raiseObject, "Amount", {0, 0.5f}, {-100, 0}, {190, 68});
  amount->Add<Sprite>(TablePictures::Button("black_circle"))->raycastTarget = false;
  SceneObject* amountLabel = amount->AddChild("Text");
  amountLabel->Add<RectTransform>()->Stretch(8, 4, 8, 4);
  raise->amountText = amountLabel->Add<TextLabel>("", 30);
  raise->amountText->bold = true;
  raise->amountText->color = GOLD;
  amount->SetActive(false);
  raise->amount = amount;
  raiseObject->SetActive(false);

  // The presets: two by two over the raise control, in the order of their
  // keys, clear of her cards, her staged chips and the seat beside her.
  auto* presets = canvas->Add<RaisePresets>();
  // The component sits on the canvas, not on the row it manages, so it stays on an active object
  // while the row is hidden.
  presets->game = game;
  presets->raise = raise;
  // Tall enough that their labels read at the smallest legible size.
  presets->row = Element(canvas, "RaisePresets", bottomRight, {X + 26, 340}, {206, 84});
  for (int p = 0; p < RaisePresets::COUNT; ++p) {
    const auto preset = static_cast<RaisePresets::Preset>(p);
    // Presets 0 and 1 form the upper line, 2 and 3 the lower. Middles at 50 and 156 with buttons
    // 100 wide fill the row's 206 with a gap of 6.
    const Vec2 at{p % 2 == 0 ? 50.0f : 156.0f, p < 2 ? 21.0f : -21.0f};
    SceneObject* b = Button(presets->row, "Preset" + std::to_string(p + 1), TablePictures::Button("button_plain"), {0, 0.5f},
                            at, {100, 40}, RaisePresets::Text(preset), 20);
    b->Add<CanvasGroup>();
    presets->buttons[static_cast<size_t>(p)] = b;
    // The preset is captured by value, since the loop's variable is gone by the time of a press.
    controls->OnPress(b, [presets, preset] { presets->Choose(preset); });
  }
  presets->row->SetActive(false);
  controls->presets = presets;

  // The drag hint: a finger over the raise control.
  SceneObject* help = Element(canvas, "RaiseHelp", bottomRight, {X + 70, 230}, {90, 90});
  auto* finger = help->Add<TextLabel>("👆", 64);
  finger->color = WHITE;
  help->SetActive(false);
  player->raiseHelp = help;
  raise->raiseHelp = help;
  // The animator goes on the hint's parent, because the hint itself starts inactive.
  player->helpAnimator = animatorOn(help->parent(), "HelpAnimator");

  // This button and the replay's start stand exactly where fold does, and fast forward where the
  // action button does. They start hidden, and whoever shows one has to hide the button it would
  // cover.
  controls->newHand =
      Button(canvas, "NewHand", TablePictures::Button("button_new_hand"), bottomRight, {X, 64}, PILL, "NEW HAND");
  controls->OnPress(controls->newHand, [controls] { controls->PressNewHand(); });
  controls->newHand->SetActive(false);
  controls->startReplay =
      Button(canvas, "StartReplay", TablePictures::Button("button_check_call"), bottomRight, {X, 64}, PILL, "START REPLAY", 26);
  controls->OnPress(controls->startReplay, [controls] { controls->PressStartReplay(); });
  controls->startReplay->SetActive(false);
  controls->fastForward =
      Button(canvas, "FastForward", TablePictures::Button("button_new_hand"), bottomRight, {X, 158}, PILL, "FAST FORWARD", 26);
  controls->OnPress(controls->fastForward, [controls] { controls->PressFastForward(); });
  controls->fastForward->SetActive(false);

  // The two offers share one place above the column, so they are meant for different moments.
  controls->replayOffer = Element(canvas, "ReplayOffer", bottomRight, {X, 246}, {260, 70});
  controls->replayOfferText = Label(controls->replayOffer, "Text", centre, {0, 0}, {260, 70}, "", 22, {1, 1, 1, 0.85f}, true);
  controls->replayOffer->SetActive(false);
  controls->replayAdOffer = Element(canvas, "ReplayAdOffer", bottomRight, {X, 246}, {260, 70});
  Label(controls->replayAdOffer, "Text", centre, {0, 0}, {260, 70}, "Watch an ad\nto replay this hand", 22, {1, 1, 1, 0.85f},
        true);
  controls->replayAdOffer->SetActive(false);

  controls->tapHint = Label(canvas, "TapHint", top, {0, -76}, {600, 40}, "Tap the table to deal the next hand", 24, WHITE);
  controls->tapHint->object()->SetActive(false);

  // Over the board's cards: the showdown's summary above them stays in sight
  // (who won the last pot, and with what), and so do the seats.
  controls->leavePanel =
      Box(canvas, "LeavePanel", centre, {0, 40}, {470, 118}, {0.07f, 0.09f, 0.11f, 0.94f}, {0.85f, 0.7f, 0.35f, 0.9f});
  controls->leaveText = Label(controls->leavePanel, "Text", centre, {0, 0}, {450, 104}, "", 26, GOLD, true);
  // "Tap anywhere": a tap on the panel reaches the felt beneath it.
  for (SceneObject* o : {controls->leavePanel, controls->leaveText->object()}) {
    if (auto* sprite = o->Get<Sprite>()) sprite->raycastTarget = false;
    // Only direct children are visited. A picture added deeper inside the panel would catch the
    // tap unless it is switched off as well.
    for (const auto& child : o->children()) {
      if (auto* sprite = child->Get<Sprite>()) sprite->raycastTarget = false;
    }
  }
  controls->leavePanel->SetActive(false);
}

}  // namespace

bool GameBoardScene::AutoPlay() { return Settings::Get(AUTOPLAY_SETTING) == "1"; }

void GameBoardScene::SeedDemo() {
  // A demo plays the same table every time: the same characters, then the same cards.
  if (!AutoPlay()) return;
  Game::random().setSeed(20240607);
  Bits::Singleton().setSeed(424242);
}

SceneObject* GameBoardScene::Build(const TableSetup& setup) {
  // Comes before the roster and the engine are made, so that anything they draw from these
  // generators already follows the demo's seeds.
  SeedDemo();
  SceneObject* root = Scenes::CreateRoot(SCENE.str());
  // The roster of characters, live while the table is (cash seats are drawn from it).
  root->Add<Opponents>();
  auto* view = root->Add<TableView>();
  // The engine takes its turn queue when it is made.
  view->turns = animatorOn(root, "TurnQueue");
  view->onClose = setup.onClose;
  // The engine receives the view while its board, player, cards and controls are still unset.
  // BuildView fills them in on the next line, so the engine's constructor cannot count on them.
  auto* game = root->Add<Game>(*view, setup);
  BuildView(root, view, game, Game::shared().tableNum, setup.seats);
  // At a tournament's table the stats bar stands where the title is, and
  // says the blinds itself.
  if (setup.tournament != nullptr && view->controls->tableInfo != nullptr) view->controls->tableInfo->object()->SetActive(false);
  auto* controls = view->controls;
  auto* player = view->player;

  TableKeys::Map();
  for (const char* action : {TableKeys::FOLD, TableKeys::CHECK_CALL, TableKeys::RAISE, TableKeys::NEXT_HAND,
                             TableKeys::LEAVE, TableKeys::REPLAY}) {
    // A string of its own lets the handler compare the text of the names rather than the addresses
    // of character arrays, and keeps the name for as long as the binding lasts.
    const std::string name = action;
    KeyActions::Bind(name, root, [controls, name] {
      if (name == TableKeys::FOLD) controls->KeyFold();
      if (name == TableKeys::CHECK_CALL) controls->KeyCheckCall();
      if (name == TableKeys::RAISE) controls->KeyRaise();
      if (name == TableKeys::NEXT_HAND) controls->KeyNextHand();
      if (name == TableKeys::LEAVE) controls->KeyLeave();
      if (name == TableKeys::REPLAY) controls->KeyReplay();
    });
  }
  for (int p = 0; p < RaisePresets::COUNT; ++p) {
    KeyActions::Bind(TableKeys::PRESETS[p], root, [controls, p] { controls->KeyPreset(p); });
  }
  // The service is optional: without it there is neither the button nor the key, and
  // controls->lastHands is left as it was.
  if (LastHandsOpener* opener = Session::Current().service<LastHandsOpener>()) {
    // The last hands: a control at the top right, and key H.
    controls->lastHands = widgets::Button(controls->canvas, "LastHands", TablePictures::Button("button_plain"), {1, 1},
                                          {-78, -46}, {128, 52}, "HANDS", 22);
    Util::AddEventTriggerListener(controls->lastHands, PointerEventType::Click, [opener] { opener->openLastHands(); });
    KeyMap::Map(Key::H, TableKeys::LAST_HANDS);
    KeyActions::Bind(TableKeys::LAST_HANDS, root, [opener] { opener->openLastHands(); });
  }

  if (AutoPlay()) {
    // The demo player works on the same controls and raise object that the buttons use, and it
    // hangs under the root, so it belongs to this scene alone.
    auto* demo = root->AddChild("AutoPlay")->Add<TableAutoPlay>();
    demo->game = game;
    demo->controls = controls;
    demo->raise = player->raise;
  }
  return root;
}

// Runs from the shared parts to those that use them: the card animator and the chip parent before
// the seats, the player before the controls, and the canvas last, because its buttons need both.
// The view is filled along the way and handed back for convenience.
TableView* GameBoardScene::BuildView(SceneObject* root, TableView* view, Game* game, int tableNum,
                                     const std::array<SeatSetup, 6>& seats) {
  SceneObject* cam = root->AddChild("Camera");
  auto* camera = cam->Add<Camera>();
  camera->orthographicSize = CAMERA_HALF_HEIGHT;
  camera->background = roomColour(tableNum);

  SceneObject* feltObject = root->AddChild("Felt");
  feltObject->localPosition = {0, 0, FELT_DEPTH};
  // The felt itself takes no taps; those between hands go to the canvas's tap area.
  feltObject->Add<Sprite>(TablePictures::Felt(std::clamp(tableNum, 0, 7)), FELT_SIZE)->raycastTarget = false;

  SceneObject* boardObject = root->AddChild("Board");
  auto* board = boardObject->Add<GameBoard>();
  board->game = game;
  board->seats = seats;
  board->felt = feltObject;
  board->potLoc = POT;

  SceneObject* cardObject = boardObject->AddChild("CardAnimator");
  auto* cards = cardObject->Add<CardAnimator>();
  // Has to be filled before the hero is built, as her second card animator takes its pictures from
  // this box.
  cards->spriteBox = cardPictures();
  cards->sprites = cardObject->AddChild("Cards");
  cards->dummyDealer = HERO_DEALER;
  cards->tablet = Util::UsingWideDeviceLikeTablet();
  // Once, as the scene starts: a window resized later keeps its seat.
  const float heroDrop = TallScreenHeroDrop(Device::ScreenWidth(), Device::ScreenHeight());
  cards->heroDrop = heroDrop;
  auto* chipAnimator = chipAnimatorOn(boardObject, "ChipAnimator");
  SceneObject* chips = boardObject->AddChild("Chips");
  board->chips = chips;
  board->cardAnimator = cards;
  board->chipAnimator = chipAnimator;

  board->potText = widgets::WorldLabel(boardObject, "Pot", POT_TEXT, "", 0.3f, WHITE, true, {2.4f, 0.42f});
  board->potText->object()->SetActive(false);
  board->message = widgets::WorldLabel(boardObject, "Message", MESSAGE, "", 0.25f, {1, 1, 1, 0.95f}, true, MESSAGE_BOX);
  board->message->wrap = true;
  board->summaryBackdrop = boardObject->AddChild("SummaryBackdrop");
  // The label below is a child of this backdrop and moves back by the same 0.05, so it lands
  // exactly at SUMMARY. SetSummary therefore needs to switch only the backdrop to show or hide
  // both.
  board->summaryBackdrop->localPosition = SUMMARY + Vec3{0, 0, 0.05f};
  auto* summaryBack = board->summaryBackdrop->Add<Sprite>("", SUMMARY_BOX + Vec2{0.2f, 0.16f});
  summaryBack->drawBlank = true;
  summaryBack->color = {0.02f, 0.03f, 0.03f, 0.82f};
  summaryBack->raycastTarget = false;
  board->summaryBackdrop->SetActive(false);
  board->summary = widgets::WorldLabel(board->summaryBackdrop, "Summary", {0, 0, -0.05f}, "", 0.22f, {1, 1, 1, 0.95f},
                                       true, SUMMARY_BOX);
  // A line a pot: shrunk to fit rather than broken (GameBoard::SetSummary).
  board->summary->wrap = false;
  board->messageBackdrop = boardObject->AddChild("MessageBackdrop");
  board->messageBackdrop->localPosition = MESSAGE + Vec3{0, 0, 0.05f};
  // Only a starting size; SetMessage fits the backdrop to the text each time it shows one.
  auto* messageBack = board->messageBackdrop->Add<Sprite>(TablePictures::Button("black_circle"), Vec2{4.5f, 0.86f});
  messageBack->color.a = 0.8f;
  messageBack->raycastTarget = false;
  board->messageBackdrop->SetActive(false);
  board->dealerButton = boardObject->AddChild("DealerButton");
  board->dealerButton->Add<Sprite>(TablePictures::Button("dealer_button"), Vec2{0.42f, 0.42f})->raycastTarget = false;
  board->dealerButton->SetActive(false);
  // Index 0 is the hero's place, and the loop below fills 1 to 5 from the seat layouts.
  board->dealerButtons[0] = HERO_DEALER_BUTTON;

  for (int seat = 1; seat <= 5; ++seat) {
    Opponent* o = buildOpponent(boardObject, seat, cards, chips);
    board->opponents[static_cast<size_t>(seat - 1)] = o;
    view->opponents[static_cast<size_t>(seat - 1)] = o;
    cards->seats[static_cast<size_t>(seat)] = o->object();
    const OpponentSeat& layout = OpponentSeats()[static_cast<size_t>(seat - 1)];
    board->dealerButtons[static_cast<size_t>(seat)] = layout.dealerAt;
    for (int k = 0; k < 2; ++k) {
      // Two cards a seat in one flat array: seat 1 has entries 0 and 1, and the second card of
      // seat 3 is entry 5.
      const auto i = static_cast<size_t>(2 * (seat - 1) + k);
      const Vec3 hole = layout.holeCards[static_cast<size_t>(k)];
      cards->opponentHoleCards[i] = {hole, layout.holeRotation[static_cast<size_t>(k)], HOLE_SCALE};
      cards->opponentShowdownCards[i] = {layout.showdownCards[static_cast<size_t>(k)],
                                         layout.showdownRotation[static_cast<size_t>(k)], SHOWDOWN_SCALE};
      // Thrown cards slide towards the middle of the felt and fade there.
      const Vec3 middle{0, 0.6f, hole.z};
      // A thrown card goes 45 percent of the way to the middle and keeps its depth, as the middle
      // borrows the card's z. From x 4, y 2 it ends at x 2.2, y 1.37. The two cards turn 40
      // degrees in opposite directions, so they do not land as a neat pair.
      cards->opponentDiscardedCards[i] = {hole + (middle - hole) * 0.45f,
                                          layout.holeRotation[static_cast<size_t>(k)] + (k == 0 ? -40.0f : 40.0f), HOLE_SCALE};
    }
  }

  SceneObject* heroObject = boardObject->AddChild("Hero");
  auto* player = heroObject->Add<Player>();
  player->game = game;
  player->cardAnimator = cards;
  player->sprites = chips;
  // On tall screens her stack, its label and the name of her hand move down by this much. Her bet
  // and its label do not, so they keep their place on the felt.
  const Vec3 down{0, -heroDrop, 0};
  player->playerStack = HERO_STACK + down;
  player->pushLoc = HERO_BET;
  player->animator = chipAnimatorOn(heroObject, "Chips");
  player->cardAnimator2 = animatorOn(heroObject, "Cards");
  player->cardAnimator2->spriteBox = cards->spriteBox;
  player->controlsAnimator = animatorOn(heroObject, "Controls");
  player->stackText = widgets::WorldLabel(heroObject, "Stack", HERO_STACK_TEXT + down, "", 0.28f, WHITE, true, {2.2f, 0.36f});
  player->pushText = widgets::WorldLabel(heroObject, "Bet", HERO_BET_TEXT, "", 0.24f, WHITE, true, {1.4f, 0.34f});
  player->pushText->object()->SetActive(false);
  SceneObject* handName = heroObject->AddChild("HandName");
  handName->localPosition = HERO_HAND_NAME + down;
  auto* handNameBack = handName->Add<Sprite>(TablePictures::Button("black_circle"), Vec2{3.2f, 0.42f});
  handNameBack->color.a = 0.78f;
  handNameBack->raycastTarget = false;
  player->handNameText = widgets::WorldLabel(handName, "Text", {0, 0, -0.05f}, "", 0.22f, GOLD, true, {2.9f, 0.32f});
  handName->SetActive(false);
  board->player = player;
  view->board = board;
  view->player = player;
  view->cards = cards;
  view->chips = chipAnimator;
  // The card animator knows nothing of the player; this hook is how it brings up her fold button.
  cards->lastHeroCardShown = [player] { player->ShowFoldButton(); };

  auto* controls = root->AddChild("Controls")->Add<TableControls>();
  controls->game = game;
  controls->player = player;
  // The player and the controls point at each other, and both links have to stand before
  // buildCanvas attaches buttons that call into them.
  player->controls = controls;
  view->controls = controls;
  buildCanvas(root, controls, player, game);
  // Read only now, because buildCanvas is what creates the raise control and stores it in the
  // player.
  view->raise = player->raise;

  root->AddChild("Sounds")->Add<Sounds>();
  return view;
}


void GameBoardScene::Register() {
  // The default means no demo, and the form admits just the two values that AutoPlay tells apart.
  Settings::SetDefault(AUTOPLAY_SETTING, "0", Settings::Form::OneOf({"0", "1"}));
  Settings::SetDefault(TableAutoPlay::DEMO_SETTING, "");
  Settings::SetDefault("links.strategy_video", "https://www.youtube.com/results?search_query=poker+ai+real+money+table");
  // The opening setup is asked for when the scene is built, not when it is registered, so a setup
  // chosen in between is the one that counts.
  Scenes::Register(SCENE, [] { Build(Game::openingSetup()); });
}

}  // namespace lumi
