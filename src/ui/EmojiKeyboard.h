#pragma once
#include "platform/Components.h"

namespace lumi {
class Keyboard;
class EmojiKeyboard : public ComponentOf<EmojiKeyboard> {
 public:
  Keyboard* keyboard = nullptr;
  static EmojiKeyboard* Create(SceneObject* parent, Keyboard* keyboard);
  void Open();
  void Close();
};
}  // namespace lumi
