// The text entry's costs: one next-character query on the shipped tree (the
// keyboard makes one per touch; the goal is under 20 microseconds).
#include <benchmark/benchmark.h>

#include <string>

#include "ui/CharNode.h"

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

}  // namespace
}  // namespace lumi
