/*
 * Lets the hero pick a name, checks it and passes it on as a signup or as a change of name. Build
 * lays out one form for both uses, and changeName decides which accept step its button runs.
 * Either step takes the text through takeName and CheckName, so a refused name raises an alert and
 * goes no further. Suggestions come by a separate request whose reply fills the name labels, and a
 * tap copies one into the box. The current form and the change-name screen are kept per session,
 * and teardown clears each only while it is still its own.
 */
#include "league/LeagueSignup.h"

#include "league/Networking.h"
#include "league/protocol/Replies.h"
#include "platform/Keys.h"
#include "platform/Prefs.h"
#include "platform/Session.h"
#include "platform/Util.h"
#include "ui/Iris.h"
#include "ui/Keyboard.h"
#include "ui/TextEntryBox.h"
#include "ui/WaitIndicator.h"
#include "ui/Widgets.h"

namespace lumi {

namespace {
// Neither pointer owns its object, so teardown has to clear it or later callers would reach a
// destroyed one.
struct LeagueSignupState {
  LeagueSignup* singleton = nullptr;
  SceneObject* changeLeagueNameCanvas = nullptr;
};

LeagueSignupState& leagueSignupState() { return Session::Current().state<LeagueSignupState>(); }
}  // namespace

LeagueSignup*& LeagueSignup::singleton() { return leagueSignupState().singleton; }
SceneObject*& LeagueSignup::changeLeagueNameCanvas() { return leagueSignupState().changeLeagueNameCanvas; }

namespace {

// These are all ASCII, and bytes of a longer UTF-8 character are 0x80 or more, so trimming cannot
// cut a character in half.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Decodes one UTF-8 character at i; 0 length when the bytes are not UTF-8.
size_t decode(const std::string& s, size_t i, uint32_t* cp) {
  // The first byte gives the length and the top bits, and each further byte adds six: E2 82 AC
  // starts as 0x2, becomes 0x82, then 0x20AC.
  const auto b0 = static_cast<unsigned char>(s[i]);
  size_t len = 0;
  uint32_t v = 0;
  if (b0 < 0x80) return *cp = b0, 1;
  if ((b0 >> 5) == 0x6) len = 2, v = b0 & 0x1F;
  else if ((b0 >> 4) == 0xE) len = 3, v = b0 & 0x0F;
  else if ((b0 >> 3) == 0x1E) len = 4, v = b0 & 0x07;
  else return 0;
  if (i + len > s.size()) return 0;
  for (size_t k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b >> 6) != 0x2) return 0;
    v = (v << 6) | (b & 0x3F);
  }
  // The least value each length may hold, indexed by length. C0 AF decodes to 0x2F, below 0x80, so
  // this overlong form is refused, as are surrogates and values past 0x10FFFF.
  static constexpr uint32_t MIN[] = {0, 0, 0x80, 0x800, 0x10000};
  if (v < MIN[len] || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return 0;
  *cp = v;
  return len;
}

// Characters that are not seen but change what is: C0 and C1 controls, line
// and paragraph separators, and the direction overrides and isolates that
// would let a name show as another. Right-to-left letters themselves are fine.
bool isControl(uint32_t cp) {
  return cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0) || cp == 0x2028 || cp == 0x2029 ||
         (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069);
}

}  // namespace

LeagueSignup::~LeagueSignup() {
  if (singleton() == this) singleton() = nullptr;
}

void LeagueSignup::Start() {
  singleton() = this;
  // Only the signup form lends its indicator to the networking alerts; the change-name form leaves
  // that slot alone.
  if (!changeName) AlertNetworkingUi::signupWaiter() = waitIndicator;
}

void LeagueSignup::OnDestroy() {
  if (singleton() == this) singleton() = nullptr;
  // The comparison keeps an old form from clearing the entry when a newer screen has already taken
  // its place.
  if (changeName && changeLeagueNameCanvas() == object()->parent()) changeLeagueNameCanvas() = nullptr;
  if (AlertNetworkingUi::signupWaiter() == waitIndicator) AlertNetworkingUi::signupWaiter() = nullptr;
}

// Refusals rank in this order: unreadable bytes, too short, control character, too long. Length
// counts code points, not bytes, so "Zoë" is 4 bytes but 3 characters and passes. Empty input is
// too short.
LeagueSignup::Checked LeagueSignup::CheckName(const std::string& raw) {
  std::string s = Iris::RemoveEndHack(raw);
  size_t from = 0, to = s.size();
  while (from < to && isSpace(s[from])) ++from;
  while (to > from && isSpace(s[to - 1])) --to;
  Checked out;
  out.name = s.substr(from, to - from);
  int chars = 0;
  bool control = false;
  for (size_t i = 0; i < out.name.size();) {
    uint32_t cp = 0;
    const size_t len = decode(out.name, i, &cp);
    if (len == 0) {
      out.refusal = NOT_TEXT;
      return out;
    }
    // Only noted here, because the count must finish first: a too-short name is reported as such
    // even when it holds a control character.
    control = control || isControl(cp);
    i += len;
    ++chars;
  }
  if (chars < MIN_CHARS) {
    out.refusal = TOO_SHORT_TEXT;
  } else if (control) {
    out.refusal = CONTROL_TEXT;
  } else if (chars > MAX_CHARS) {
    out.refusal = TOO_LONG_TEXT;
  }
  return out;
}

void LeagueSignup::RequestUserNames() {
  // Each AddWaiter is matched by one RemoveWaiter, in RequestUserNames0 or in NetworkError.
  if (waitIndicator != nullptr) waitIndicator->AddWaiter();
  if (refreshButton != nullptr) refreshButton->SetActive(false);
  // The form may be closed before the answer comes, so the callbacks hold a handle and do nothing
  // once the object is gone.
  Handle self(object());
  Networking::RequestUserNames(
      [self](Message& response) {
        if (SceneObject* o = self.get()) o->Get<LeagueSignup>()->RequestUserNames0(response);
      },
      [self] {
        if (SceneObject* o = self.get()) o->Get<LeagueSignup>()->NetworkError();
      });
}

void LeagueSignup::RefreshNames() { RequestUserNames(); }

void LeagueSignup::RequestUserNames0(Message& response) {
  // The waiter and the button are restored before the error check, so the hero can ask again after
  // a server error too.
  if (waitIndicator != nullptr) waitIndicator->RemoveWaiter();
  if (refreshButton != nullptr) refreshButton->SetActive(true);
  if (Networking::CheckForServerError(response)) return;
  // The label count is passed along because the loop below indexes names by the reply's size. With
  // fewer names than labels, the remaining labels keep their text.
  const auto reply = protocol::SuggestedNamesReply::decode(response, names.size());
  for (size_t i = 0; i < reply.names.size(); ++i) names[i]->text = reply.names[i];
  if (namesContainer != nullptr) namesContainer->SetActive(true);
}

void LeagueSignup::NetworkError() {
  if (waitIndicator != nullptr) waitIndicator->RemoveWaiter();
  if (refreshButton != nullptr) refreshButton->SetActive(true);
  Networking::Ui().ShowAlert(Networking::NETWORK_ERROR_TEXT);
}

void LeagueSignup::SelectName(int index) {
  if (index < 0 || static_cast<size_t>(index) >= names.size() || enteredUsername == nullptr) return;
  const std::string name = names[static_cast<size_t>(index)]->text;
  Keyboard& keyboard = Keyboard::Get();
  // A box being edited is changed through the keyboard so that its cursor moves along with the
  // text.
  if (keyboard.textEntryBox == enteredUsername) {
    keyboard.SetTextForActiveBoxAndMoveCursorToEnd(name);
  } else {
    enteredUsername->SetText(name);
  }
}

std::optional<std::string> LeagueSignup::takeName() {
  // A form without a box is treated as an empty entry and refused as too short.
  const Checked checked = CheckName(enteredUsername != nullptr ? enteredUsername->EnteredText() : "");
  if (checked.refusal) {
    Networking::Ui().ShowAlert(*checked.refusal);
    // Only the too-short case empties the box; a refused character is left to be mended.
    if (*checked.refusal == TOO_SHORT_TEXT && enteredUsername != nullptr) enteredUsername->SetText("");
    return std::nullopt;
  }
  return checked.name;
}

void LeagueSignup::AcceptName() {
  const std::optional<std::string> name = takeName();
  if (!name) return;
  // The old username is kept before it is overwritten; in the other order both would hold the new
  // one. CreateUser is given no name, so both are set before it.
  Networking::usernameBeforeSignup() = Networking::username();
  Networking::username() = *name;
  Networking::CreateUser();
}

void LeagueSignup::ChangeName() {
  const std::optional<std::string> name = takeName();
  if (!name) return;
  // Saved before the request goes out, so the chosen name is kept however the request ends and
  // fills the box the next time the form opens.
  Prefs::Current().SetString("NEW_USERNAME", *name);
  Prefs::Current().Save();
  Networking::NameChange(*name);
  // The menu's screen closes once the name is sent.
  if (changeLeagueNameCanvas() != nullptr && changeLeagueNameCanvas() == object()->parent()) {
    // This form sits on the screen being destroyed, so nothing of the form is used from here on.
    SceneObject::Destroy(changeLeagueNameCanvas());
    changeLeagueNameCanvas() = nullptr;
  }
}

LeagueSignup* LeagueSignup::OpenChangeNameForm(SceneObject* canvas) {
  if (Networking::username().empty() || canvas == nullptr) return nullptr;
  if (changeLeagueNameCanvas() != nullptr) SceneObject::Destroy(changeLeagueNameCanvas());
  using namespace widgets;
  SceneObject* screen = Box(canvas, "changeLeagueNameCanvas", {0.5f, 0.5f}, {0, 0}, {720, 1280},
                            {0.02f, 0.04f, 0.08f, 0.96f}, {0, 0, 0, 0}, 0);
  changeLeagueNameCanvas() = screen;
  LeagueSignup* form = Build(screen, true);
  SceneObject* close = Element(screen, "Close", {1, 1}, {-60, -60}, {72, 72});
  close->Add<Sprite>("buttons/button_close");
  // Captures its own screen and clears the shared entry only if it still names that one.
  auto closeScreen = [screen] {
    if (changeLeagueNameCanvas() == screen) changeLeagueNameCanvas() = nullptr;
    SceneObject::Destroy(screen);
  };
  Util::AddEventTriggerListener(close, PointerEventType::Click, closeScreen);
  // Esc closes it as its close box does, with the keyboard up or not.
  KeyMap::Map(Key::Escape, "close_change_name");
  KeyActions::Bind("close_change_name", screen, closeScreen);
  form->RequestUserNames();
  // The last name asked for comes first; the username is the fallback when no change was ever
  // saved.
  form->enteredUsername->SetText(Prefs::Current().GetString("NEW_USERNAME", Networking::username()));
  form->enteredUsername->DelayedGainFocus(true);
  return form;
}

LeagueSignup* LeagueSignup::Build(SceneObject* parent, bool changeName) {
  using namespace widgets;
  // Everything above the keyboard's top (a third of the screen from the bottom).
  SceneObject* form = Element(parent, changeName ? "ChangeNameForm" : "SignupForm", {0.5f, 1}, {0, -530}, {640, 900});
  auto* signup = form->Add<LeagueSignup>();
  // Start reads changeName and waitIndicator, so both must be set before it runs.
  signup->changeName = changeName;
  signup->heading = Label(form, "Heading", {0.5f, 1}, {0, -60}, {600, 100},
                          changeName ? "Pick a new league name" : "Pick your league username", 38, WHITE, true);
  TextEntryBox::Options o;
  o.singleLine = true;
  // Larger than MAX_CHARS, so that an overlong name is refused with an alert by CheckName.
  o.maxLength = 40;
  o.fontSize = 34;
  signup->enteredUsername = TextEntryBox::Create(form, "Username", {0.5f, 1}, {0, -170}, {560, 70}, o);
  signup->namesContainer = Element(form, "Suggestions", {0.5f, 1}, {0, -540}, {560, 400});
  Label(signup->namesContainer, "Hint", {0.5f, 1}, {0, -20}, {560, 40}, "Or tap a suggestion:", 26, WHITE);
  // Rows are 62 units apart: the five labels sit at -80, -142, -204, -266 and -328. Each button
  // keeps its own i, which is also its label's index in names.
  for (int i = 0; i < NAME_LABELS; ++i) {
    SceneObject* b = Button(signup->namesContainer, "Name" + std::to_string(i), "buttons/button_plain", {0.5f, 1},
                            {0, -80.0f - 62.0f * static_cast<float>(i)}, {420, 54}, "", 26);
    signup->names.push_back(ButtonLabel(b));
    Util::AddEventTriggerListener(b, PointerEventType::Click, [signup, i] { signup->SelectName(i); });
  }
  // Hidden until the first good reply, since the labels are still empty.
  signup->namesContainer->SetActive(false);
  signup->refreshButton = Button(form, "Refresh", "buttons/button_plain", {0.5f, 1}, {-170, -280}, {240, 70}, "More names", 26);
  Util::AddEventTriggerListener(signup->refreshButton, PointerEventType::Click, [signup] { signup->RefreshNames(); });
  SceneObject* accept = Button(form, "Accept", "buttons/button_check_call", {0.5f, 1}, {170, -280}, {240, 70},
                               changeName ? "Change" : "Join", 30);
  Util::AddEventTriggerListener(accept, PointerEventType::Click, [signup] {
    if (signup->changeName) {
      signup->ChangeName();
    } else {
      signup->AcceptName();
    }
  });
  signup->waitIndicator = WaitIndicator::Make(form, {0.5f, 1}, {0, -280}, 60);
  return signup;
}

}  // namespace lumi
