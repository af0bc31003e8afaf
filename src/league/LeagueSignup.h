#pragma once
// The form in which the hero picks her league username (first signup) or a
// new display name (change of name), with suggestions from the server.
#include <optional>
#include <string>
#include <vector>

#include "platform/Components.h"
#include "util/Message.h"

namespace lumi {

class TextEntryBox;
class WaitIndicator;

class LeagueSignup : public ComponentOf<LeagueSignup> {
 public:
  static constexpr int NAME_LABELS = 5;
  static constexpr int MIN_CHARS = 3;
  // The server takes names of up to 24 characters.
  static constexpr int MAX_CHARS = 24;
  static constexpr const char* TOO_SHORT_TEXT = "Usernames must be at least 3 characters";
  static constexpr const char* TOO_LONG_TEXT = "Usernames can be at most 24 characters";
  static constexpr const char* CONTROL_TEXT =
      "Usernames cannot contain line breaks, tabs or invisible control characters.  Please remove them and try again.";
  static constexpr const char* NOT_TEXT = "This username contains characters that cannot be read.  Please type it again.";

  static LeagueSignup*& singleton();

  WaitIndicator* waitIndicator = nullptr;
  SceneObject* namesContainer = nullptr;
  std::vector<TextLabel*> names;
  TextEntryBox* enteredUsername = nullptr;
  SceneObject* refreshButton = nullptr;
  TextLabel* heading = nullptr;
  bool changeName = false;

  // A form under parent; changeName makes its accept button change the
  // display name instead of signing up.
  static LeagueSignup* Build(SceneObject* parent, bool changeName);
  // The menu's change of league name: a screen over the canvas with the
  // change-name form, its suggestions asked for, its box holding the display
  // name (or the username) and given the keyboard 0.1 s later. Null, and
  // nothing shown, while the hero has no username.
  static LeagueSignup* OpenChangeNameForm(SceneObject* canvas);
  // The screen OpenChangeNameForm made, while it is shown.
  static SceneObject*& changeLeagueNameCanvas();

  ~LeagueSignup() override;
  void Start() override;
  void OnDestroy() override;

  // The name a raw text box text stands for: without the end marker, trimmed
  // of white space at both ends; or the alert that refuses it.
  struct Checked {
    std::string name;
    std::optional<std::string> refusal;
  };
  static Checked CheckName(const std::string& raw);

  void RequestUserNames();
  void RefreshNames();
  void SelectName(int index);
  void AcceptName();
  void ChangeName();
  void RequestUserNames0(Message& response);
  void NetworkError();

 private:
  // Step 1 and 2 of both accepts; nullopt when refused (the alert is up).
  std::optional<std::string> takeName();
};

}  // namespace lumi
