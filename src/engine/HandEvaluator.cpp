// The out-of-line entry of the table-driven evaluator; the tables themselves
// are made at build time by hand_tables_gen (HandTablesGen.cpp), and the hot
// entries live inline in HandRanking.h.
#include <stdexcept>

#include "engine/HandRanking.h"

namespace lumi {

int HandRanking::evaluate(const int* c, int count) {
  if (count == 7) return evaluate7(c);
  if (count < 5 || count > 7) throw std::invalid_argument("evaluate needs five to seven cards");
  return evaluateFewer(handKey(c, count));
}

}  // namespace lumi
