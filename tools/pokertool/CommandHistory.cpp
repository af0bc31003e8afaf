// pokertool history check: reads a hand-history file and re-plays every hand
// from its text alone, checking the bets, the pots, the winners and the chips.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Commands.h"
#include "engine/HandHistory.h"
#include "engine/HistoryCheck.h"

namespace lumi::tool {
namespace {

// Reads the whole file into memory, parses it with history::Read and passes the resulting hands to
// history::CheckHands. The exit code is 2 when the file cannot be opened or has another format, 1
// when a hand disagrees or the text breaks off, and 0 when everything agrees.
int runHistory(const std::vector<std::string>& args) {
  if (args.size() != 2 || args[0] != "check") return usageError("history", "wants: check FILE");
  const std::string& file = args[1];
  // Binary mode hands the parser the bytes as stored, without line-end translation.
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "pokertool history: cannot read %s\n", file.c_str());
    return 2;
  }
  std::ostringstream text;
  text << in.rdbuf();
  const history::ReadResult read = history::Read(text.str());
  if (read.otherFormat) {
    std::fprintf(stderr, "pokertool history: %s is not a hand history this tool reads (line %d: %s)\n", file.c_str(),
                 read.errorLine, read.error.c_str());
    return 2;
  }
  const history::CheckReport report = history::CheckHands(read.hands);
  // A negative badHand means that no hand disagreed.
  if (report.badHand >= 0) {
    std::printf("%zu hands checked before hand #%lld, which disagrees: %s\n", report.checked,
                static_cast<long long>(report.badHand), report.problem.c_str());
    return 1;
  }
  std::printf("%zu hands read and checked: bets, pots, winners and chips all agree\n", report.checked);
  // Hands read before the unreadable line have been checked by now, so their result is printed
  // first, then the place where reading stopped.
  if (!read.error.empty()) {
    std::printf("the file stops being readable at line %d: %s\n", read.errorLine, read.error.c_str());
    return 1;
  }
  return 0;
}

const Registrar registrar({"history", "check FILE",
                           "re-play every hand of a hand-history file from its text alone and check the bets, the "
                           "pots, the winners and the chip totals; exit 1 naming the first hand that disagrees",
                           &runHistory});

}  // namespace
}  // namespace lumi::tool
