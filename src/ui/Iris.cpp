/*
 * Builds and runs the session's alert box: messages with up to five stacked buttons, a one-line
 * prompt, a login form, and a separate status box without buttons. Callers fill in texts and
 * buttons through static methods and then show the box, which takes the text focus; layout, run
 * from LateUpdate, fits the body to its content. Presses and keys meet in PressButton and
 * PressCloseBox, and both close through Hide, which hands typed text to the input callback and
 * gives the keyboard back to the box that had it. State that must be reachable without the
 * component sits in IrisState.
 */
#include "ui/Iris.h"

#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/Scenes.h"
#include "platform/Session.h"
#include "platform/Util.h"
#include "ui/Cursor.h"
#include "ui/Keyboard.h"
#include "ui/TextEntryBox.h"
#include "ui/PersistentSound.h"
#include "ui/SceneStack.h"
#include "ui/Widgets.h"

namespace lumi {
namespace {
constexpr float BODY_WIDTH = 620;
constexpr float MESSAGE_TOP = 38;
constexpr float LINE_HEIGHT = 35.3f;
constexpr float BUTTONS_BOTTOM = 30;
constexpr float BUTTON_SLOT = 90;
constexpr Color DEFAULT_BORDER{0.85f, 0.7f, 0.35f, 0.95f};
constexpr Color DEFAULT_TITLE_BAR{0.12f, 0.16f, 0.22f, 1};
constexpr Color FILL{0.07f, 0.09f, 0.11f, 0.97f};

// Every element below object keeps its place relative to its anchors while
// object changes size; parents are put back before their children.
void resizeKeepingAnchors(RectTransform* rect, Vec2 sizeDelta) {
  // Positions are noted before the size changes, since afterwards they could no longer be read.
  // The walk goes level by level, which puts parents ahead of their children in the list.
  std::vector<std::pair<RectTransform*, Vec2>> placed;
  std::vector<SceneObject*> walk{rect->object()};
  // Goes by index because the list grows inside the loop, which would invalidate iterators.
  for (size_t i = 0; i < walk.size(); ++i) {
    for (const auto& child : walk[i]->children()) {
      if (auto* r = child->Get<RectTransform>()) placed.emplace_back(r, r->AnchoredPosition());
      walk.push_back(child.get());
    }
  }
  rect->sizeDelta = sizeDelta;
  for (auto& [r, at] : placed) r->SetAnchoredPosition(at);
}

// A full-size black shade over the parent; dim is its alpha, 0.5 behind the alert and 0.35 behind
// the status box.
SceneObject* blocker(SceneObject* parent, const std::string& name, float dim) {
  SceneObject* o = parent->AddChild(name);
  o->Add<RectTransform>()->Stretch();
  auto* shade = o->Add<Sprite>();
  shade->drawBlank = true;
  shade->color = {0, 0, 0, dim};
  // Taps land here instead of on the screen beneath.
  o->Add<PointerHandlers>()->Add(PointerEventType::Click, [](const PointerEvent&) {});
  return o;
}

void clickSounds(SceneObject* control) {
  auto* handlers = control->GetOrAdd<PointerHandlers>();
  handlers->Add(PointerEventType::Down, [](const PointerEvent&) { PersistentSound::ClickPress(); });
  handlers->Add(PointerEventType::Up, [](const PointerEvent&) { PersistentSound::ClickRelease(); });
}

}  // namespace

namespace {
struct IrisState {
  // Not owned: Awake sets it and the destructor clears it.
  Iris* singleton = nullptr;
  bool alertVisible = false;
  // -1 means no limit was asked for; the text box is then given 0. Hide puts it back to -1, so a
  // limit lasts for one alert.
  int maxLength0 = -1;
  // Kind of the alert last shown, -1 before the first. Hide leaves it alone, because the input
  // callbacks are chosen by it at the end of Hide.
  int type = -1;
  // This flag and the next work once: the following Hide clears them and acts on them, whichever
  // way the alert is closed.
  bool popSceneOnClose = false;
  bool reloadSceneOnNextAlertClose = false;
  // The text box outside the alert that had the keyboard when an input alert opened. It may be
  // empty, so Hide checks what it gets from it.
  Handle activeBoxBeforeAlert;
  int charIndexBeforeAlert = 0;
  Iris::SingleTextAction singleAction;
  Iris::DoubleTextAction doubleAction;
};

IrisState& irisStateOf() { return Session::Current().state<IrisState>(); }
}  // namespace

Iris*& Iris::singleton() { return irisStateOf().singleton; }
bool& Iris::alertVisible() { return irisStateOf().alertVisible; }
int& Iris::maxLength0() { return irisStateOf().maxLength0; }
int& Iris::type() { return irisStateOf().type; }
bool& Iris::popSceneOnClose() { return irisStateOf().popSceneOnClose; }
bool& Iris::reloadSceneOnNextAlertClose() { return irisStateOf().reloadSceneOnNextAlertClose; }
Handle& Iris::activeBoxBeforeAlert() { return irisStateOf().activeBoxBeforeAlert; }
int& Iris::charIndexBeforeAlert() { return irisStateOf().charIndexBeforeAlert; }
Iris::SingleTextAction& Iris::singleAction() { return irisStateOf().singleAction; }
Iris::DoubleTextAction& Iris::doubleAction() { return irisStateOf().doubleAction; }

Iris::~Iris() {
  // Only the registered alert clears the state; a surplus one going away must not unregister the
  // live one.
  if (singleton() == this) {
    singleton() = nullptr;
    // The persistent root went (a reset): nothing is shown any more.
    alertVisible() = false;
  }
}

std::unique_ptr<Component> Iris::Clone() const { throw std::logic_error("the alert cannot be cloned"); }

void Iris::Awake() {
  // A second alert switches itself off and leaves the first in charge.
  if (singleton() != nullptr && singleton() != this) {
    object()->SetActive(false);
    return;
  }
  singleton() = this;
}

// Builds the whole alert on the first call and returns the same one afterwards. An existing root
// is reused, and its sounds are added only when the root is made here. If the registered alert is
// destroyed, the next call builds a new one.
Iris& Iris::Get() {
  if (singleton() != nullptr) return *singleton();
  using namespace widgets;
  SceneObject* root = Scenes::FindRoot(ROOT);
  if (root == nullptr) {
    root = Scenes::CreateRoot(ROOT);
    root->Add<Canvas>()->sortingOrder = 1000;
    root->AddChild("Sounds")->Add<PersistentSound>();
  }
  Scenes::DontDestroyOnLoad(root);

  SceneObject* alert = blocker(root, "Alert", 0.5f);
  auto* group = alert->Add<CanvasGroup>();
  // The starting height of 223 is what BodyHeight gives for one line and one button: 128 + 5 + 90.
  SceneObject* bodyObject = Element(alert, "Body", {0.5f, 0.5f}, {0, 30}, {BODY_WIDTH, 223});
  SceneObject* borderObject = bodyObject->AddChild("Border");
  // The border sticks out by 4 on each side of the fill, and the title bar is 8 wider than the
  // body to match it.
  borderObject->Add<RectTransform>()->Stretch(-4, -4, -4, -4);
  auto* borderSprite = borderObject->Add<Sprite>();
  borderSprite->drawBlank = true;
  borderSprite->color = DEFAULT_BORDER;
  SceneObject* fill = bodyObject->AddChild("Fill");
  fill->Add<RectTransform>()->Stretch();
  auto* fillSprite = fill->Add<Sprite>();
  fillSprite->drawBlank = true;
  fillSprite->color = FILL;

  // The title bar sits on top of the body, outside the height laid out.
  SceneObject* bar = Element(bodyObject, "TitleBar", {0.5f, 1}, {0, 0}, {BODY_WIDTH + 8, 66});
  // With its pivot on the lower edge and its anchor on the body's top, the bar stands above the
  // body. The position is set again after the pivot has changed.
  bar->Get<RectTransform>()->pivot = {0.5f, 0};
  bar->Get<RectTransform>()->SetAnchoredPosition({0, 0});
  auto* barSprite = bar->Add<Sprite>();
  barSprite->drawBlank = true;
  barSprite->color = DEFAULT_TITLE_BAR;
  TextLabel* titleLabel = Label(bar, "Title", {0.5f, 0.5f}, {0, 0}, {BODY_WIDTH - 100, 60}, "", 32, GOLD, true);
  titleLabel->wrap = false;
  bar->SetActive(false);

  TextLabel* messageLabel =
      Label(bodyObject, "Message", {0.5f, 1}, {0, 0}, {BODY_WIDTH - 60, LINE_HEIGHT}, "", 29, WHITE);
  // Hung from its top edge, so extra lines grow downwards while the first line stays in place.
  messageLabel->object()->Get<RectTransform>()->pivot = {0.5f, 1};
  messageLabel->object()->Get<RectTransform>()->SetAnchoredPosition({0, -MESSAGE_TOP});
  messageLabel->valign = TextVAlign::Top;

  std::array<SceneObject*, MAX_BUTTONS> made{};
  for (int i = 0; i < MAX_BUTTONS; ++i) {
    // Slot 0 is the lowest. The centres lie 75, 165, 255, 345 and 435 above the body's bottom
    // edge, and a height of 76 in a slot of 90 leaves a gap of 14.
    SceneObject* b = Button(bodyObject, "Button" + std::to_string(i), "buttons/button_new_hand", {0.5f, 0},
                            {0, BUTTONS_BOTTOM + BUTTON_SLOT / 2 + BUTTON_SLOT * static_cast<float>(i)}, {440, 76}, "",
                            28);
    clickSounds(b);
    // Captures only the slot number; PressButton looks up the current alert itself, so no pointer
    // can go stale here.
    Util::AddEventTriggerListener(b, PointerEventType::Click, [i] { PressButton(i); });
    b->SetActive(false);
    made[static_cast<size_t>(i)] = b;
  }
  SceneObject* close = Element(bodyObject, "CloseBox", {1, 1}, {-4, -4}, {64, 64});
  close->Add<Sprite>("buttons/button_close");
  clickSounds(close);
  Util::AddEventTriggerListener(close, PointerEventType::Click, [] { PressCloseBox(); });

  // A sibling of the alert, not a child: ShowStatusMessage switches the alert object off, and a
  // status box inside it would vanish too.
  SceneObject* status = blocker(root, "Status", 0.35f);
  SceneObject* statusBox = Box(status, "Box", {0.5f, 0.5f}, {0, 0}, {520, 150}, FILL, DEFAULT_BORDER);
  TextLabel* statusText = Label(statusBox, "Text", {0.5f, 0.5f}, {0, 0}, {480, 130}, "", 29, WHITE, true);
  status->SetActive(false);

  auto* iris = alert->Add<Iris>();
  iris->metaUI = root;
  iris->canvasGroup = group;
  iris->border = borderSprite;
  iris->titleBar = barSprite;
  iris->title = titleLabel;
  iris->message = messageLabel;
  iris->body = bodyObject->Get<RectTransform>();
  iris->buttons = made;
  iris->closebox = close;
  iris->statusAlert = status;
  iris->statusAlertMessage = statusText;
  iris->animator = alert->Add<CustomAnimator>();
  iris->buildFields();
  alert->SetActive(false);
  return *iris;
}

// Makes the prompt's field and the two login fields, each in a hidden group. They are anchored to
// the body's bottom, with the lowest box at 165, above the single button in slot 0 at 75. The text
// labels inside the boxes are kept as well, since the show methods and Hide work on them directly.
void Iris::buildFields() {
  using namespace widgets;
  SceneObject* bodyObject = body->object();
  auto field = [&](SceneObject* parent, const std::string& name, float labelY, float boxY, bool password,
                   TextLabel** label) {
    *label = Label(parent, name + "Label", {0.5f, 0}, {0, labelY}, {560, 40}, "", 26, WHITE, true);
    (*label)->align = TextAlign::Left;
    TextEntryBox::Options o;
    o.singleLine = true;
    o.inAlert = true;
    o.password = password;
    o.fontSize = 30;
    return TextEntryBox::Create(parent, name, {0.5f, 0}, {0, boxY}, {560, 60}, o);
  };
  auto group = [&](const std::string& name) {
    SceneObject* g = bodyObject->AddChild(name);
    g->Add<RectTransform>()->Stretch();
    g->SetActive(false);
    return g;
  };
  singleField = group("SingleField");
  defaultSingleTextBox = field(singleField, "SingleText", 220, 165, false, &singleInputLabel);
  singleText = defaultSingleTextBox->text;
  loginFields = group("LoginFields");
  defaultLoginTextBox = field(loginFields, "LoginText2", 340, 285, false, &loginLabel2);
  // The lower field is number 1 and holds the password; number 2 above it holds the user name. The
  // login callback gets them in the order of the numbers.
  loginBox1 = field(loginFields, "LoginText1", 220, 165, true, &loginLabel1);
  loginText2 = defaultLoginTextBox->text;
  loginText1 = loginBox1->text;
}

void Iris::SetTitle(const std::string& text) {
  Iris& a = Get();
  a.title->text = text;
  // An empty title hides the whole bar, so untitled alerts do not show an empty strip.
  a.titleBar->object()->SetActive(!text.empty());
}

void Iris::SetMessageWithoutTitle(const std::string& text) {
  SetTitle("");
  Get().message->text = text;
  Get().message->object()->SetActive(true);
}

void Iris::SetTitleAndMessage(const std::string& titleText, const std::string& messageText) {
  SetTitle(titleText);
  Get().message->text = messageText;
  Get().message->object()->SetActive(true);
}

// A new button takes slot 0 and pushes the earlier ones up. Adding "No" and then "Yes" leaves
// "Yes" lowest, where KeyAccept finds it, and "No" above it.
void Iris::AddButton(const std::string& label, ButtonAction action) {
  Iris& a = Get();
  if (a.numButtons >= MAX_BUTTONS) {
    // The box holds five; a sixth replaces the one added first.
    a.numButtons = MAX_BUTTONS - 1;
  }
  // Runs from the top slot down, so each slot is copied before it is overwritten. With five in use
  // the count was set to 4, so slot 3 moves onto slot 4, which held the first one added.
  for (int i = a.numButtons - 1; i >= 0; --i) {
    const auto from = static_cast<size_t>(i), to = static_cast<size_t>(i + 1);
    a.buttons[to]->SetActive(true);
    widgets::ButtonLabel(a.buttons[to])->text = widgets::ButtonLabel(a.buttons[from])->text;
    a.buttonActions[to] = a.buttonActions[from];
  }
  widgets::ButtonLabel(a.buttons[0])->text = label;
  a.buttons[0]->SetActive(true);
  a.buttonActions[0] = std::move(action);
  ++a.numButtons;
}

// Drops the actions only; the count and the visible buttons are reset by Hide.
void Iris::ClearButtons() {
  for (auto& action : Get().buttonActions) action = nullptr;
}

void Iris::Show() { Show(true); }

void Iris::Show(bool showCloseBox) {
  Iris& a = Get();
  // -1 makes layout measure and size the box again even if the line and button counts are the same
  // as last time.
  a.lastNumLines = -1;
  a.closebox->SetActive(showCloseBox);
  a.object()->SetActive(true);
  alertVisible() = true;
  TextFocus::Take(&a, a.object());
  a.fadeIn();
  // A message remembers no text box, so closing it detaches the keyboard from whatever it was
  // editing instead of returning to it.
  activeBoxBeforeAlert() = Handle();
  type() = MESSAGE;
}

// Call this before showing the prompt, which reads the limit while it is being set up.
void Iris::SetMaxLengthForSingleInput(int n) { maxLength0() = n; }

void Iris::ShowSingleInput(const std::string& titleText, const std::string& label, SingleTextAction callback) {
  ShowSingleInput(titleText, label, "", "OK", std::move(callback));
}

// The part common to the prompts and the login. It must run before the alert's own box gains
// focus, because it reads which box the keyboard is serving now.
void Iris::showInput(const std::string& buttonText) {
  object()->SetActive(true);
  alertVisible() = true;
  TextFocus::Take(this, object());
  fadeIn();
  widgets::ButtonLabel(buttons[0])->text = buttonText;
  // Shown without raising numButtons; PressButton allows for this button separately.
  buttons[0]->SetActive(true);
  // Where the keyboard was, to give it back on closing.
  if (Cursor::singleton() != nullptr) charIndexBeforeAlert() = Cursor::singleton()->lastCharIndex;
  activeBoxBeforeAlert() = Handle();
  // A box inside an alert is not remembered; otherwise closing would give the keyboard to a field
  // that is no longer on view.
  if (Keyboard::singleton() != nullptr && Keyboard::singleton()->textEntryBox != nullptr &&
      !Keyboard::singleton()->textEntryBox->isInAlert) {
    activeBoxBeforeAlert() = Handle(Keyboard::singleton()->textEntryBox->object());
  }
}

void Iris::ShowSingleInput(const std::string& titleText, const std::string& label, const std::string& initialText,
                           const std::string& buttonText, SingleTextAction callback) {
  Iris& a = Get();
  a.lastNumLines = -1;
  ClearButtons();
  SetTitle(titleText);
  a.message->text.clear();
  a.singleInputLabel->text = label;
  a.defaultSingleTextBox->maxLength = maxLength0() != -1 ? maxLength0() : 0;
  // The starting text has to obey the same limit as typing.
  a.singleText->text = CutToLength(initialText, a.defaultSingleTextBox->maxLength);
  // Replaces the measured height altogether, with room for the label, the field and one button.
  a.explicitBodyHeight = 286;
  a.singleField->SetActive(true);
  a.loginFields->SetActive(false);
  a.showInput(buttonText);
  a.defaultSingleTextBox->DelayedGainFocus(true);
  type() = SINGLE;
  singleAction() = std::move(callback);
}

void Iris::ShowSingleInputWithMessagePrompt(const std::string& titleText, const std::string& messageText,
                                            const std::string& label, const std::string& initialText,
                                            const std::string& buttonText, SingleTextAction callback) {
  Iris& a = Get();
  a.lastNumLines = -1;
  ClearButtons();
  SetTitleAndMessage(titleText, messageText);
  a.singleInputLabel->text = label;
  a.defaultSingleTextBox->maxLength = maxLength0() != -1 ? maxLength0() : 0;
  a.singleText->text = CutToLength(initialText, a.defaultSingleTextBox->maxLength);
  // Added to the measured height instead of replacing it, because the message varies in length:
  // one line gives 128 + 220 = 348.
  a.explicitHeightAddition = 220;
  a.singleField->SetActive(true);
  a.loginFields->SetActive(false);
  a.showInput(buttonText);
  a.defaultSingleTextBox->DelayedGainFocus(true);
  type() = SINGLE;
  singleAction() = std::move(callback);
}

// Both fields start empty on each showing and the user name gets the focus. The callback receives
// the password first and the user name second.
void Iris::ShowLogin(DoubleTextAction callback) {
  Iris& a = Get();
  a.lastNumLines = -1;
  ClearButtons();
  SetTitle("Login");
  a.message->text.clear();
  a.loginLabel1->text = "Password:";
  a.loginLabel2->text = "Username:";
  a.loginText1->text.clear();
  a.loginText2->text.clear();
  a.explicitBodyHeight = 395;
  a.loginFields->SetActive(true);
  a.singleField->SetActive(false);
  a.showInput("OK");
  a.defaultLoginTextBox->DelayedGainFocus(true);
  type() = LOGIN;
  doubleAction() = std::move(callback);
}

void Iris::fadeIn() {
  canvasGroup->alpha = 0;
  auto fade = std::make_shared<CustomAnimation>(canvasGroup, 0.2f);
  fade->alpha2 = 1;
  animator->AddAnimation(std::move(fade));
}

// Buttons added with AddButton beforehand are kept and shown with the message.
void Iris::ShowMessageWithoutTitle(const std::string& text) {
  SetMessageWithoutTitle(text);
  Show();
}

void Iris::ShowMessageWithTitle(const std::string& titleText, const std::string& text) {
  SetTitleAndMessage(titleText, text);
  Show();
}

void Iris::ShowConfirmationAlert(const std::string& text, ButtonAction acceptAction) {
  ShowConfirmationAlert(text, "OK", std::move(acceptAction));
}

// The close box serves as the refusal: it hides the alert without running the action.
void Iris::ShowConfirmationAlert(const std::string& text, const std::string& acceptText, ButtonAction acceptAction) {
  SetMessageWithoutTitle(text);
  ClearButtons();
  AddButton(acceptText, std::move(acceptAction));
  Show(true);
}

void Iris::ShowForcedConfirmationAlert(const std::string& text, const std::string& acceptText,
                                       ButtonAction acceptAction) {
  SetMessageWithoutTitle(text);
  ClearButtons();
  AddButton(acceptText, std::move(acceptAction));
  // Without a close box KeyDismiss has no effect, so the player has to use the button.
  Show(false);
}

// Puts up a notice the player cannot dismiss: with the alert object off, PressButton and
// PressCloseBox both return false. It stays until HideStatusMessage is called.
void Iris::ShowStatusMessage(const std::string& text) {
  Iris& a = Get();
  a.lastNumLines = -1;
  ClearButtons();
  alertVisible() = true;
  TextFocus::Take(&a, a.object());
  a.statusAlertMessage->text = text;
  a.statusAlert->SetActive(true);
  a.object()->SetActive(false);
}

void Iris::HideStatusMessage() {
  Iris& a = Get();
  alertVisible() = false;
  TextFocus::Release(&a);
  a.statusAlert->SetActive(false);
}

// Takes one end marker off the text, if it is there, so that callbacks get only what was typed.
std::string Iris::RemoveEndHack(const std::string& s) {
  const std::string& marker = Cursor::END_HACK;
  if (s.size() >= marker.size() && s.compare(s.size() - marker.size(), marker.size(), marker) == 0) {
    return s.substr(0, s.size() - marker.size());
  }
  return s;
}

// Hide does not restore the colours, so this one and the border's carry over to later alerts until
// they are set again.
void Iris::SetTitleBarColor(Color colour) { Get().titleBar->color = colour; }
void Iris::SetBorderColor(Color colour) { Get().border->color = colour; }

void Iris::ButtonPressed(int buttonNum) {
  // The answer to an input alert goes through Hide and its callback, not through the button slots.
  if (type() == SINGLE || type() == LOGIN) return;
  if (buttonNum < 0 || buttonNum >= MAX_BUTTONS) return;
  // A copy: the action may show another alert and fill the slots anew.
  ButtonAction action = buttonActions[static_cast<size_t>(buttonNum)];
  if (action) action();
}

// Closes the alert and resets what belonged to this showing. With processInput the typed text goes
// to the input callback; the close box passes false and the text is dropped.
void Iris::Hide(bool processInput) {
  if (popSceneOnClose()) {
    // Cleared before the scene call, so a further Hide during it would not repeat the step.
    popSceneOnClose() = false;
    SceneStack::PopTopScene();
  }
  if (reloadSceneOnNextAlertClose()) {
    reloadSceneOnNextAlertClose() = false;
    SceneStack::ReloadScene();
  }
  maxLength0() = -1;
  // The texts typed, read before the boxes let the keyboard go.
  const std::string typed = singleText != nullptr ? RemoveEndHack(singleText->text) : std::string();
  const std::string typed1 = loginText1 != nullptr ? RemoveEndHack(loginText1->text) : std::string();
  const std::string typed2 = loginText2 != nullptr ? RemoveEndHack(loginText2->text) : std::string();
  object()->SetActive(false);
  alertVisible() = false;
  TextFocus::Release(this);
  SceneObject* before = activeBoxBeforeAlert().get();
  auto* box = before != nullptr ? before->Get<TextEntryBox>() : nullptr;
  // An input alert opened over another text box: that box gets the keyboard back, and the cursor
  // returns to the saved character.
  if (box != nullptr) {
    Cursor::alertShowingCursor() = false;
    box->GainFocus();
    if (Cursor::singleton() != nullptr) {
      // Comes after GainFocus, so that the saved position is the one that stands.
      Cursor::singleton()->lastCharIndex = charIndexBeforeAlert();
      Cursor::singleton()->MoveToLastCharIndex(true, true);
    }
  } else if (Keyboard::singleton() != nullptr) {
    Keyboard& kb = *Keyboard::singleton();
    // No box to go back to: the keyboard lets go of its target, and keys still queued are dropped
    // so they cannot reach a later one.
    if (kb.textEntryBox != nullptr || kb.textToEdit != nullptr) {
      kb.textEntryBox = nullptr;
      kb.textToEdit = nullptr;
      kb.DropPendingInput();
      TextEntryBox::activeBox() = nullptr;
      TextFocus::Release(&kb);
      if (typing != nullptr) typing->SetActive(false);
      if (Cursor::singleton() != nullptr) {
        if (Cursor::singleton()->droplet != nullptr) Cursor::singleton()->droplet->object()->SetActive(false);
        Cursor::singleton()->HideCursor();
      }
    }
  }
  activeBoxBeforeAlert() = Handle();
  // The button actions are deliberately left in place, because PressButton reads the chosen one
  // after this method returns.
  numButtons = 0;
  for (SceneObject* b : buttons) b->SetActive(false);
  if (singleField != nullptr) singleField->SetActive(false);
  if (loginFields != nullptr) loginFields->SetActive(false);
  message->text.clear();
  // Both go back to 0, or the next message would be given the prompt's height instead of its own.
  explicitBodyHeight = 0;
  explicitHeightAddition = 0;
  Cursor::alertShowingCursor() = false;
  if (!processInput) return;
  if (type() == SINGLE && singleAction()) {
    // Run last and from a copy: the callback may open another prompt, which replaces the stored
    // one while this one is still running.
    SingleTextAction action = singleAction();
    action(typed);
  } else if (type() == LOGIN && doubleAction()) {
    DoubleTextAction action = doubleAction();
    action(typed1, typed2);
  }
}

// Returns whether the press was taken, which OnEditingKey uses to decide what Return does. A
// hidden alert takes none.
bool Iris::PressButton(int slot) {
  if (singleton() == nullptr || !singleton()->object()->activeSelf()) return false;
  Iris& a = *singleton();
  // An input alert shows its button without counting it.
  const bool inputButton = slot == 0 && (type() == SINGLE || type() == LOGIN) && a.buttons[0]->activeSelf();
  // Input alerts leave numButtons at 0, so their slot 0 gets through only by way of inputButton.
  if (slot < 0 || (slot >= a.numButtons && !inputButton)) return false;
  // Closed first: the action may open the next alert, which must stay.
  a.Hide(true);
  a.ButtonPressed(slot);
  return true;
}

bool Iris::PressCloseBox() {
  if (singleton() == nullptr || !singleton()->CloseBoxShowing()) return false;
  singleton()->Hide(false);
  return true;
}

bool Iris::KeyAccept() { return PressButton(0); }
bool Iris::KeyDismiss() { return PressCloseBox(); }

void Iris::OnEditingKey(Key key) {
  // A message with only its close box closes on Return too.
  if (key == Key::Return && !KeyAccept()) KeyDismiss();
  // On an alert without a close box this changes nothing.
  if (key == Key::Escape) KeyDismiss();
}

// Lists the labels from the lowest slot up, so the last one added comes first. An input alert
// gives an empty list, as its button is not counted.
std::vector<std::string> Iris::ButtonLabels() {
  std::vector<std::string> labels;
  if (singleton() == nullptr) return labels;
  for (int i = 0; i < singleton()->numButtons; ++i) {
    labels.push_back(widgets::ButtonLabel(singleton()->buttons[static_cast<size_t>(i)])->text);
  }
  return labels;
}

// Both flags are needed, since the close box keeps its own active flag while the alert around it
// is hidden.
bool Iris::CloseBoxShowing() const { return object()->activeSelf() && closebox->activeSelf(); }

// Two lines and two buttons: 70.6 + 93 is cut to 163, plus 5 is 168, plus 2 * 90 gives 348. An
// explicit height replaces all of that, buttons included, and the addition goes on top of either.
int Iris::BodyHeight(int lines, int buttonsInUse, int explicitHeight, int heightAddition) {
  // Single precision, truncated, as the box was always measured.
  int base = static_cast<int>(static_cast<float>(lines) * LINE_HEIGHT + 93.0f);
  if (lines == 0) base -= 19;
  if (buttonsInUse >= 1) base += 5;
  int height = explicitHeight != 0 ? explicitHeight : buttonsInUse * static_cast<int>(BUTTON_SLOT) + base;
  if (heightAddition != 0) height += heightAddition;
  return height;
}

void Iris::LateUpdate(float /*dt*/) { layout(false); }

// Runs every frame, so it measures the text only when that has changed or a show method set
// lastNumLines to -1, and resizes only when the number of lines or buttons differs.
void Iris::layout(bool force) {
  if (lastNumLines == -1 || message->text != laidOutText_) {
    laidOutText_ = message->text;
    laidOutLines_ = message->text.empty() ? 0 : static_cast<int>(message->ComputeLayout().lines.size());
  }
  const int lines = laidOutLines_;
  // A change of the explicit height or addition is not noticed here; the show methods that set
  // them also reset lastNumLines for that reason.
  if (!force && lines == lastNumLines && numButtons == lastNumButtons) return;
  lastNumLines = lines;
  lastNumButtons = numButtons;
  auto* messageRect = message->object()->Get<RectTransform>();
  // An empty message still keeps the height of one line.
  messageRect->sizeDelta.y = std::max(1, lines) * LINE_HEIGHT;
  const float height = static_cast<float>(BodyHeight(lines, numButtons, explicitBodyHeight, explicitHeightAddition));
  resizeKeepingAnchors(body, {body->sizeDelta.x, height});
}

}  // namespace lumi
