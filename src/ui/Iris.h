#pragma once
// The game's one alert: a box with an optional title, a message of any
// length, up to five buttons and an optional close box, faded in over the
// current screen; and beside it a small status panel. It lives in the
// interface's persistent root, so it outlives scene changes, and every caller
// reaches it through static operations. While either is shown the screens
// beneath take no touches. Closing an alert can pop or reload the current
// screen (SceneStack), which is how rewards and purchases refresh it.
#include <array>
#include <functional>
#include <string>

#include "animation/CustomAnimator.h"
#include "platform/SceneObject.h"
#include "platform/Components.h"
#include "platform/Keys.h"

namespace lumi {

class Iris : public Component, public TextReceiver {
 public:
  static constexpr int MESSAGE = 0, SINGLE = 1, LOGIN = 2;
  static constexpr int MAX_BUTTONS = 5;
  static constexpr const char* ROOT = "MetaUI";

  using ButtonAction = std::function<void()>;
  using SingleTextAction = std::function<void(const std::string&)>;
  using DoubleTextAction = std::function<void(const std::string&, const std::string&)>;

  static Iris*& singleton();
  static bool& alertVisible();
  static int& maxLength0();
  static int& type();
  static bool& popSceneOnClose();
  static bool& reloadSceneOnNextAlertClose();
  // The box that had the keyboard when an input alert opened, and where its
  // cursor was; it gets both back when the alert closes.
  static Handle& activeBoxBeforeAlert();
  static int& charIndexBeforeAlert();
  static SingleTextAction& singleAction();
  static DoubleTextAction& doubleAction();

  // The parts of the alert.
  SceneObject* metaUI = nullptr;
  CanvasGroup* canvasGroup = nullptr;
  Sprite* border = nullptr;
  Sprite* titleBar = nullptr;
  TextLabel* title = nullptr;
  TextLabel* message = nullptr;
  // The box whose height the layout sets.
  RectTransform* body = nullptr;
  int numButtons = 0;
  SceneObject* closebox = nullptr;
  SceneObject* statusAlert = nullptr;
  TextLabel* statusAlertMessage = nullptr;
  std::array<SceneObject*, MAX_BUTTONS> buttons{};
  std::array<ButtonAction, MAX_BUTTONS> buttonActions{};
  int lastNumLines = -1;
  int lastNumButtons = -1;
  int explicitBodyHeight = 0;
  int explicitHeightAddition = 0;
  CustomAnimator* animator = nullptr;
  // The layer of the keyboard and the cursor, shown while a box has the focus.
  SceneObject* typing = nullptr;
  // The input fields: one line of text, or a user name and a password.
  TextLabel* singleInputLabel = nullptr;
  TextLabel* loginLabel1 = nullptr;
  TextLabel* loginLabel2 = nullptr;
  class TextEntryBox* defaultLoginTextBox = nullptr;
  class TextEntryBox* defaultSingleTextBox = nullptr;
  class TextEntryBox* loginBox1 = nullptr;
  TextLabel* singleText = nullptr;
  TextLabel* loginText1 = nullptr;
  TextLabel* loginText2 = nullptr;
  SceneObject* singleField = nullptr;
  SceneObject* loginFields = nullptr;

  ~Iris() override;
  std::unique_ptr<Component> Clone() const override;
  void Awake() override;
  void LateUpdate(float dt) override;

  // The alert, made in the persistent root the first time it is needed.
  static Iris& Get();

  static void SetTitle(const std::string& text);
  static void SetMessageWithoutTitle(const std::string& text);
  static void SetTitleAndMessage(const std::string& titleText, const std::string& messageText);
  // Slot 0 takes the new button; the ones in use move a slot up. A null
  // action makes a button that only closes the alert.
  static void AddButton(const std::string& label, ButtonAction action);
  // Empties the actions; labels, visibility and numButtons stay.
  static void ClearButtons();
  static void Show();
  static void Show(bool showCloseBox);
  static void ShowMessageWithoutTitle(const std::string& text);
  static void ShowMessageWithTitle(const std::string& titleText, const std::string& text);
  static void ShowConfirmationAlert(const std::string& text, ButtonAction acceptAction);
  static void ShowConfirmationAlert(const std::string& text, const std::string& acceptText, ButtonAction acceptAction);
  // No close box: the button is the only way out.
  static void ShowForcedConfirmationAlert(const std::string& text, const std::string& acceptText,
                                          ButtonAction acceptAction);
  // The next single-input alert takes at most n characters.
  static void SetMaxLengthForSingleInput(int n);
  static void ShowSingleInput(const std::string& titleText, const std::string& label, SingleTextAction callback);
  static void ShowSingleInput(const std::string& titleText, const std::string& label, const std::string& initialText,
                              const std::string& buttonText, SingleTextAction callback);
  static void ShowSingleInputWithMessagePrompt(const std::string& titleText, const std::string& messageText,
                                               const std::string& label, const std::string& initialText,
                                               const std::string& buttonText, SingleTextAction callback);
  // The callback hears (password, user name): the texts of loginText1 and loginText2.
  static void ShowLogin(DoubleTextAction callback);
  static void ShowStatusMessage(const std::string& text);
  static void HideStatusMessage();
  static std::string RemoveEndHack(const std::string& s);
  static void SetTitleBarColor(Color colour);
  static void SetBorderColor(Color colour);

  // A button was pressed (after the alert closed, so its action may open
  // the next alert).
  void ButtonPressed(int buttonNum);
  void Hide(bool processInput);

  // What a tap on a control does; false when that control is not shown.
  static bool PressButton(int slot);
  static bool PressCloseBox();
  // The keyboard's way in: Return presses the button in slot 0, Esc the close box.
  static bool KeyAccept();
  static bool KeyDismiss();
  // While the alert or the status panel is up it holds the keyboard, so no
  // screen beneath hears a shortcut.
  void OnTextInput(const std::string& /*utf8*/) override {}
  void OnEditingKey(Key key) override;
  void OnFocusLost() override {}
  // The labels of the buttons in use, slot 0 first.
  static std::vector<std::string> ButtonLabels();
  bool CloseBoxShowing() const;

  // The body height for lines of message and buttons in use (0 = no explicit
  // height or addition).
  static int BodyHeight(int lines, int buttonsInUse, int explicitHeight, int heightAddition);

 private:
  void layout(bool force);
  void buildFields();
  void showInput(const std::string& buttonText);
  void fadeIn();
  // The message the line count was taken from: laying text out is the
  // costly part, and most frames show the same message.
  std::string laidOutText_;
  int laidOutLines_ = 0;
};

}  // namespace lumi
