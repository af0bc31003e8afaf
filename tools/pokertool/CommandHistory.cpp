// pokertool history check: re-plays every hand of a hand-history file (or of
// every file in a folder) from its text alone and reports every fault with
// its hand and line, then a count by kind.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Commands.h"
#include "engine/HistoryCheck.h"

namespace lumi::tool {
namespace {

namespace fs = std::filesystem;

// Returns 0 when no fault was found, 1 when there were faults, and 2 when a file can't be read or
// no hand history was found.
int runHistory(const std::vector<std::string>& args) {
  if (args.size() != 2 || args[0] != "check") return usageError("history", "wants: check FILE|FOLDER");
  const fs::path target(args[1]);
  std::error_code ec;
  std::vector<fs::path> files;
  // With the error code a missing path yields false instead of throwing; it is then handled as a
  // single file and fails at the open below.
  const bool folder = fs::is_directory(target, ec);
  if (folder) {
    // Looks only at the folder itself, not at its subfolders. If the folder can't be opened the
    // loop has no entries, and the run ends at the histories == 0 test.
    for (const auto& entry : fs::directory_iterator(target, ec)) {
      if (entry.is_regular_file(ec)) files.push_back(entry.path());
    }
    // Directory iteration has no specified order; sorting keeps the report the same from run to
    // run.
    std::sort(files.begin(), files.end());
  } else {
    files.push_back(target);
  }

  size_t hands = 0, clean = 0, faults = 0, histories = 0;
  std::map<std::string, size_t> byKind;
  for (const fs::path& file : files) {
    std::ifstream in(file, std::ios::binary);
    // One unreadable file ends the whole run, even in a folder where earlier files have already
    // been reported.
    if (!in) {
      std::fprintf(stderr, "pokertool history: cannot read %s\n", file.string().c_str());
      return 2;
    }
    std::ostringstream text;
    text << in.rdbuf();
    const history::FileCheck check = history::CheckText(text.str());
    const std::string where = folder ? file.filename().string() + ": " : std::string();
    // Another format is an error for a file named directly, but in a folder it is only skipped,
    // and its faults stay out of the totals. The direct case reads faults[0], so it relies on
    // CheckText giving at least one fault along with otherFormat.
    if (check.otherFormat) {
      if (!folder) {
        std::fprintf(stderr, "pokertool history: %s is not a hand history this tool reads (line %d: %s)\n",
                     file.string().c_str(), check.faults[0].line, check.faults[0].text.c_str());
        return 2;
      }
      std::printf("%sskipped: not a hand history\n", where.c_str());
      continue;
    }
    ++histories;
    for (const history::Fault& f : check.faults) {
      // A negative hand number marks a fault tied to no hand, so only its line is printed.
      if (f.hand >= 0) {
        std::printf("%shand #%lld, line %d: %s: %s\n", where.c_str(), static_cast<long long>(f.hand), f.line, f.kind.c_str(),
                    f.text.c_str());
      } else {
        std::printf("%sline %d: %s: %s\n", where.c_str(), f.line, f.kind.c_str(), f.text.c_str());
      }
    }
    hands += check.hands;
    clean += check.cleanHands;
    faults += check.faults.size();
    // Adds this file's counts to the run's; operator[] starts a new kind at zero.
    for (const auto& [kind, n] : check.byKind) byKind[kind] += n;
  }
  // Without this test an empty folder, or one with only skipped files, would reach the success
  // message with 0 hands.
  if (histories == 0) {
    std::fprintf(stderr, "pokertool history: no hand history in %s\n", target.string().c_str());
    return 2;
  }
  if (faults == 0) {
    std::printf("%zu hands read and checked%s: turns, bets, blinds, pots, winners, summaries and stacks all agree\n",
                hands, folder ? (" in " + std::to_string(histories) + " files").c_str() : "");
    return 0;
  }
  std::printf("%zu hands read, %zu without a fault; %zu faults:", hands, clean, faults);
  bool firstKind = true;
  // The map is ordered by key, so kinds print alphabetically; counts of 2 and 1 come out as " 2
  // first-kind, 1 second-kind", with a comma before all but the first.
  for (const auto& [kind, n] : byKind) {
    std::printf("%s %zu %s", firstKind ? "" : ",", n, kind.c_str());
    firstKind = false;
  }
  std::printf("\n");
  return 1;
}

const Registrar registrar({"history", "check FILE|FOLDER",
                           "re-play every hand of a hand-history file (or of each file in a folder) from its text "
                           "alone: turns, bets, blinds, pots, winners, the summary and the stacks from hand to hand; "
                           "every fault with its hand and line, a count by kind, exit 1 if any",
                           &runHistory});

}  // namespace
}  // namespace lumi::tool
