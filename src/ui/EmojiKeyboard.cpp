#include "ui/EmojiKeyboard.h"
namespace lumi {
EmojiKeyboard* EmojiKeyboard::Create(SceneObject* parent, Keyboard* keyboard) {
  SceneObject* o = parent->AddChild("EmojiKeyboard");
  auto* e = o->Add<EmojiKeyboard>();
  e->keyboard = keyboard;
  o->SetActive(false);
  return e;
}
void EmojiKeyboard::Open() { object()->SetActive(true); }
void EmojiKeyboard::Close() { object()->SetActive(false); }
}  // namespace lumi
