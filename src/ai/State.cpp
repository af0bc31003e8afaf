/*
 * Holds two flat tables of action values and finds a record by computing its index from the
 * situation. init sizes the tables and fills them from the resource, and the lookups return
 * references into them, so loading has to come first. The order of the records in the resource and
 * the index formulas must agree.
 */
#include "ai/State.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "platform/Util.h"

namespace lumi {

std::vector<State> State::preflopStates;
std::vector<State> State::postflopStates;

namespace {

std::vector<State> makeStates(int count, int values) {
  std::vector<State> states(static_cast<size_t>(count));
  for (auto& s : states) s.numValues = values;
  return states;
}

}  // namespace

void State::init() {
  preflopStates = makeStates(NUM_PREFLOP, PREFLOP_VALUES);
  postflopStates = makeStates(NUM_POSTFLOP, POSTFLOP_VALUES);
  loadStates();
}

void State::loadStates() {
  auto bytes = Util::LoadResourceBytes(RESOURCE);
  if (!bytes) throw std::runtime_error(std::string("the decision states \"") + RESOURCE + "\" are missing");
  Message message(std::move(*bytes));
  loadStates(message);
}

// Also works without init, as tables of the wrong size are rebuilt first. Records are read in
// sequence with preflop first, so the order of the loops matters.
void State::loadStates(Message& message) {
  if (preflopStates.size() != NUM_PREFLOP) preflopStates = makeStates(NUM_PREFLOP, PREFLOP_VALUES);
  if (postflopStates.size() != NUM_POSTFLOP) postflopStates = makeStates(NUM_POSTFLOP, POSTFLOP_VALUES);
  for (auto& s : preflopStates) s.read(message);
  for (auto& s : postflopStates) s.read(message);
}

void State::read(Message& message) {
  const int n = message.read2Bytes();
  if (n > numValues) {
    throw std::out_of_range(std::string("\"") + RESOURCE + "\": a state record holds " + std::to_string(n) +
                            " values, more than its " + std::to_string(numValues));
  }
  // Cleared first, so a record with fewer values leaves zeros and nothing from an earlier load.
  evs = {};
  for (int i = 0; i < n; ++i) evs[static_cast<size_t>(i)] = message.readDouble();
}

int State::stateBucket(double r) {
  if (r > 4) return 22;
  if (r > 2) return 21;
  return static_cast<int>(r / 0.05);
}

int State::preflopStateIndex(int position, int numPlayers, double chance, double r) {
  // Division, not multiplication: the bucket edges depend on it.
  return 2323 * (5 * (position - 1) + (numPlayers - 2)) + 23 * static_cast<int>(chance / 0.01) + stateBucket(r);
}

int State::postflopStateIndex(int stage, int isLate, double chance, double r) {
  // 4623 is 23 slots for each of 201 chance steps, and 9246 covers both values of isLate.
  return 9246 * (stage - 1) + 4623 * isLate + 23 * static_cast<int>(chance / 0.005) + stateBucket(r);
}

// Returns the shared record itself, so a change by the caller stays in the table.
State& State::preflopState(int position, int numPlayers, double chance, double r) {
  const int index = preflopStateIndex(std::clamp(position, 1, 6), std::clamp(numPlayers, 2, 6),
                                      std::clamp(chance, 0.0, 1.0), std::max(r, 0.0));
  State& s = preflopStates.at(static_cast<size_t>(index));
  s.stateIndex = index;
  return s;
}

State& State::postflopState(int stage, int isLate, double chance, double r) {
  const int index = postflopStateIndex(std::clamp(stage, 1, 3), isLate != 0 ? 1 : 0, std::clamp(chance, 0.0, 1.0),
                                       std::max(r, 0.0));
  State& s = postflopStates.at(static_cast<size_t>(index));
  s.stateIndex = index;
  return s;
}

}  // namespace lumi
