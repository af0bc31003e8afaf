/*
 * Carries two values together, value-initialised by default and equal when both members match.
 */
#pragma once
#include <utility>

namespace lumi {

template <typename X, typename Y>
struct Pair {
  X x{};
  Y y{};
  Pair() = default;
  Pair(X first, Y second) : x(std::move(first)), y(std::move(second)) {}
  bool operator==(const Pair&) const = default;
};

}  // namespace lumi
