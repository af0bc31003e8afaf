// The text entry's costs: one next-character query on the shipped tree (the
// keyboard makes one per touch; the goal is under 20 microseconds).
#include <benchmark/benchmark.h>

#include <string>

#include "platform/FrameLoop.h"
#include "platform/PointerInput.h"
#include "platform/Prefs.h"
#include "platform/Scenes.h"
#include "platform/Session.h"
#include "ui/CharNode.h"
#include "ui/Keyboard.h"
#include "ui/TextEntryBox.h"

namespace lumi {
namespace {

const CharNode& shippedTree() {
  static CharNode* root = [] {
    auto* r = new CharNode();
    r->readExpectationsFromFile("char_nodes_exp");
    return r;
  }();
  return *root;
}

void BM_NextCharExpectations(benchmark::State& state) {
  const CharNode& root = shippedTree();
  const std::u32string text = U"the licensor grants you a copyright licen";
  int end = 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(root.nextCharExpectations(std::u32string_view(text), end));
    end = end % static_cast<int>(text.size()) + 1;
  }
}
BENCHMARK(BM_NextCharExpectations);

// The keyboard's own form: the box's UTF-8 text, cut at the cursor.
void BM_NextCharExpectationsUtf8(benchmark::State& state) {
  const CharNode& root = shippedTree();
  const std::string text = "See you at the table tonight, partner";
  for (auto _ : state) benchmark::DoNotOptimize(root.nextCharExpectations(std::string_view(text), 30));
}
BENCHMARK(BM_NextCharExpectationsUtf8);

// A frame of typing into a box holding a paragraph: one key's character
// applied, the cursor placed and the content sized (headless).
void BM_TypingFrame(benchmark::State& state) {
  ScopedSession session;
  Prefs::Use(std::make_shared<Prefs>());
  SceneObject* root = Scenes::CreateRoot("Form");
  root->Add<Canvas>();
  TextEntryBox::Options o;
  TextEntryBox* box = TextEntryBox::Create(root, "Note", {0.5f, 1}, {0, -200}, {600, 300}, o);
  FrameLoop::Main().RunFrame(1.0f / 60);
  box->GainFocus();
  Keyboard& kb = Keyboard::Get();
  FrameLoop::Main().RunFrame(1.0f / 60);
  kb.SetTextForActiveBoxAndMoveCursorToEnd(
      "Good game everyone, see you at the final table tonight.\nBring chips and your best poker face.");
  const std::u32string keys = U"nice hand ";
  size_t i = 0;
  for (auto _ : state) {
    kb.AddStringFromMobileKeyboard(std::u32string(1, keys[i++ % keys.size()]));
    if (i % 200 == 0) kb.SetTextForActiveBoxAndMoveCursorToEnd("Good game everyone, see you at the final table.");
    FrameLoop::Main().RunFrame(1.0f / 60);
  }
}
BENCHMARK(BM_TypingFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace lumi
