// pokertool data verify: loads every file of the computer opponents' data
// the way the game does, and reports what it found.
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "Commands.h"
#include "ai/Charts.h"
#include "ai/ExpertData.h"
#include "ai/Opponents.h"
#include "ai/Range.h"
#include "ai/State.h"
#include "ai/Statistics.h"
#include "engine/Deck.h"
#include "platform/Resources.h"
#include "platform/Util.h"

namespace lumi::tool {
namespace {

// Checks the data files of the computer opponents and turns the outcome into an exit status.
// runData sets the resource root from its arguments, clears the counter below and then calls one
// verifier per kind of data. A verifier loads its data through the same classes that hold it for
// play, measures the tables they fill and, for some files, also looks at the raw bytes or text.
// Summaries go out through report; problems go through fail, which raises the shared counter. A
// problem in one verifier does not stop the next, so a single run shows the faults of every kind
// of data.
int errors = 0;

void report(const std::string& name, const std::string& text) { std::printf("%-18s %s\n", (name + ":").c_str(), text.c_str()); }

// Counts problems, not files: one file that fails three checks adds three to the total behind the
// exit status.
void fail(const std::string& name, const std::string& text) {
  ++errors;
  std::printf("%-18s ERROR %s\n", (name + ":").c_str(), text.c_str());
}

// fixed(0.5) gives "0.5000". snprintf writes at most 63 characters and the terminator, so a huge
// value such as 1e300 is cut off instead of running past the buffer.
std::string fixed(double v, int digits = 4) {
  char b[64];
  std::snprintf(b, sizeof b, "%.*f", digits, v);
  return b;
}

// Bytes a file of records needs, walked from its counts: negative when it
// is short (the rest read as empty records), positive when bytes are left.
int64_t lengthBalance(const Bytes& bytes, size_t offset, int records, size_t countWidth, size_t itemWidth) {
  size_t at = offset;
  for (int r = 0; r < records; ++r) {
    // The records still to come need at least their counts, so the shortfall is measured as if
    // they were empty. Three records with 2-byte counts and 8-byte items in a 10-byte file: the
    // first, with one item, ends at 10; two more counts would end at 14, and the result is -4.
    if (at + countWidth > bytes.size()) return static_cast<int64_t>(bytes.size()) - static_cast<int64_t>(at + countWidth * (records - r));
    size_t count = 0;
    // Counts are stored with the high byte first: bytes 01 02 give 258.
    for (size_t i = 0; i < countWidth; ++i) count = count << 8 | bytes[at + i];
    at += countWidth + count * itemWidth;
  }
  // Items of the last record that run past the end are not caught by the test in the loop; they
  // show here as a negative result.
  return static_cast<int64_t>(bytes.size()) - static_cast<int64_t>(at);
}

// A balance of zero prints nothing; the two other cases exclude each other, so a file gets at most
// one note.
void balanceNote(const std::string& name, int64_t balance) {
  if (balance < 0) fail(name, "the file is short: it ends " + std::to_string(-balance) + " bytes before its last record");
  if (balance > 0) fail(name, std::to_string(balance) + " bytes after the last record");
}

void verifyRanges() {
  const std::string name = Range::RESOURCE;
  try {
    // The tables examined below are filled by this call, so it has to come first; if it throws
    // there is nothing to measure and the check ends with that one error.
    Range::init();
  } catch (const std::exception& e) {
    fail(name, e.what());
    return;
  }
  const auto bytes = Util::LoadResourceBytes(name);
  if (bytes->size() < 4) {
    fail(name, "the file is " + std::to_string(bytes->size()) + " bytes, shorter than its 4-byte header");
    return;
  }
  // The walk starts at 4 to skip the header, and takes preflop and postflop records as one run,
  // since both have a 2-byte count and 8-byte items.
  balanceNote(name, lengthBalance(*bytes, 4, Range::NUM_PREFLOP + Range::NUM_POSTFLOP, 2, 8));
  long pairs = 0, badCards = 0, overLimit = 0;
  int empty[2] = {}, full[2] = {};
  const std::vector<Range>* tables[2] = {&Range::preflopRanges, &Range::postflopRanges};
  for (int t = 0; t < 2; ++t) {
    for (const auto& r : *tables[t]) {
      pairs += static_cast<long>(r.seenHoleCards.size());
      if (r.seenHoleCards.empty()) ++empty[t];
      // A range above the limit is counted as full here and again as over the limit below; one
      // exactly at the limit is only full.
      if (r.seenHoleCards.size() >= Range::MEMORY_LIMIT) ++full[t];
      if (r.seenHoleCards.size() > Range::MEMORY_LIMIT) ++overLimit;
      for (const auto& p : r.seenHoleCards) {
        if (!Deck::isCard(p.x) || !Deck::isCard(p.y) || p.x == p.y) ++badCards;
      }
    }
  }
  // The header is put together high byte first, so 00 00 01 02 prints as 258. It is shown for
  // information and compared with nothing.
  const uint32_t header = static_cast<uint32_t>((*bytes)[0]) << 24 | static_cast<uint32_t>((*bytes)[1]) << 16 |
                          static_cast<uint32_t>((*bytes)[2]) << 8 | (*bytes)[3];
  report(name, std::to_string(Range::NUM_PREFLOP) + " preflop ranges (" + std::to_string(full[0]) + " full, " +
                   std::to_string(empty[0]) + " empty), " + std::to_string(Range::NUM_POSTFLOP) + " postflop (" +
                   std::to_string(full[1]) + " full, " + std::to_string(empty[1]) + " empty), " + std::to_string(pairs) +
                   " hole-card pairs, header " + std::to_string(header));
  if (badCards > 0) fail(name, std::to_string(badCards) + " pairs hold a code that is not a card, or the same card twice");
  if (overLimit > 0) fail(name, std::to_string(overLimit) + " ranges hold more than 100 pairs");
}

void verifyCharts() {
  for (int slot : {Charts::BTN, Charts::SB, Charts::LJ, Charts::HJ, Charts::CO}) {
    const std::string name = std::string("charts/") + Charts::NAMES[slot];
    const auto text = Util::LoadResourceString(name);
    // The raw text is fetched as well because the counts below need the cells as written, which
    // the grid of numbers no longer shows. A chart that loadChart refuses is also reported as
    // missing.
    if (!text || !Charts::loadChart(Charts::NAMES[slot], slot)) {
      fail(name, "missing");
      continue;
    }
    // Count what the reader would read as 0 although it is not "0".
    int lines = 0, cells = 0, notNumbers = 0;
    size_t start = 0;
    // Reading goes on to a 14th line so that a chart with too many is noticed. The bound includes
    // text->size(), which lets the piece after a final newline be looked at too.
    while (start <= text->size() && lines < 14) {
      size_t eol = text->find('\n', start);
      if (eol == std::string::npos) eol = text->size();
      std::string line = text->substr(start, eol - start);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      // The empty piece after a final newline is not a line, so 13 lines count as 13 with or
      // without that newline. An empty line in the middle does count, but adds no cells.
      if (!(line.empty() && eol == text->size())) ++lines;
      size_t cs = 0;
      // Going as far as cs == line.size() makes a tab at the end of a line open one more, empty
      // cell, which counts as a cell and as not a number.
      while (!line.empty() && cs <= line.size()) {
        size_t tab = line.find('\t', cs);
        if (tab == std::string::npos) tab = line.size();
        const std::string cell = line.substr(cs, tab - cs);
        float v = 0;
        const auto [end, ec] = std::from_chars(cell.data(), cell.data() + cell.size(), v);
        ++cells;
        // The number must fill the whole cell: from_chars takes 0.5 from "0.5x" and stops at the
        // x, so end falls short and the cell is counted.
        if (ec != std::errc() || end != cell.data() + cell.size()) ++notNumbers;
        cs = tab + 1;
      }
      start = eol + 1;
    }
    double combos = 0, lo = 1e9, hi = -1e9;
    const auto& g = Charts::charts[static_cast<size_t>(slot)];
    for (size_t r = 0; r < 13; ++r) {
      for (size_t c = 0; c < 13; ++c) {
        // Weights are the card combinations behind a cell: 6 for a pair on the diagonal, 4 for a
        // suited hand above it, 12 for an offsuit hand below. Together 13*6 + 78*4 + 78*12 = 1326,
        // the divisor used in the report; a chart playing just the pairs would show 5.9%.
        combos += g[r][c] * (r == c ? 6 : r < c ? 4 : 12);
        lo = std::min(lo, g[r][c]);
        hi = std::max(hi, g[r][c]);
      }
    }
    report(name, std::to_string(lines) + " lines, " + std::to_string(cells) + " cells, values " + fixed(lo, 2) + " to " +
                     fixed(hi, 2) + ", plays " + fixed(100 * combos / 1326, 1) + "% of hands first in");
    if (lines != 13 || cells != 169) fail(name, "a chart is 13 lines of 13 cells");
    if (notNumbers > 0) fail(name, std::to_string(notNumbers) + " cells are not numbers (read as 0)");
    if (lo < 0 || hi > 1) fail(name, "frequencies outside 0 to 1");
  }
}

void verifyStates() {
  const std::string name = State::RESOURCE;
  try {
    State::init();
  } catch (const std::exception& e) {
    fail(name, e.what());
    return;
  }
  const auto bytes = Util::LoadResourceBytes(name);
  // These records start at the first byte, without a header, hence the offset 0.
  balanceNote(name, lengthBalance(*bytes, 0, State::NUM_PREFLOP + State::NUM_POSTFLOP, 2, 8));
  const std::vector<State>* tables[2] = {&State::preflopStates, &State::postflopStates};
  const char* labels[2] = {"preflop", "postflop"};
  for (int t = 0; t < 2; ++t) {
    double lo = 1e300, hi = -1e300;
    long notFinite = 0, positive = 0;
    for (const auto& s : *tables[t]) {
      for (int i = 0; i < s.numValues; ++i) {
        const double v = s.evs[static_cast<size_t>(i)];
        // Values that are not finite are left out before the comparisons; otherwise an infinity
        // would become the highest value and count as positive.
        if (!std::isfinite(v)) {
          ++notFinite;
          continue;
        }
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        if (v > 0) ++positive;
      }
    }
    report(name, std::to_string(tables[t]->size()) + " " + labels[t] + " states, values " + fixed(lo, 3) + " to " +
                     fixed(hi, 3) + " (" + std::to_string(positive) + " positive)");
    if (notFinite > 0) fail(name, std::to_string(notFinite) + " values are not finite numbers");
  }
}

void verifyOdds() {
  Statistics::Reset();
  try {
    Statistics::Init();
  } catch (const std::exception& e) {
    fail("hole_card_odds", e.what());
    return;
  }
  for (int k = 1; k <= Statistics::MAX_TABLE_OPPONENTS; ++k) {
    const std::string name = Statistics::RESOURCE_PREFIX + std::to_string(k);
    const auto bytes = Util::LoadResourceBytes(name);
    // A wrong size is reported but does not end the check, since Init has already accepted the
    // data and the table can still be measured.
    if (bytes->size() != 12u * Statistics::NUM_PAIRS) {
      fail(name, std::to_string(bytes->size()) + " bytes, not 1326 records of 12");
    }
    const auto& table = Statistics::holeCardOdds()[static_cast<size_t>(k - 1)];
    // Both pairs of limits start outside the expected values, so the first hand replaces them.
    double lo = 2, hi = -1, slo = 1e9, shi = -1e9;
    int notFalling = 0, uneven = 0;
    for (int a = 0; a < 52; ++a) {
      // Starting b above a visits each unordered pair of cards once: 52*51/2 = 1326.
      for (int b = a + 1; b < 52; ++b) {
        const int c1 = Deck::deck0[static_cast<size_t>(a)], c2 = Deck::deck0[static_cast<size_t>(b)];
        const auto& o = *table[static_cast<size_t>(Statistics::getPairIndex(c1, c2))];
        lo = std::min(lo, o.win);
        hi = std::max(hi, o.win);
        slo = std::min(slo, o.second);
        shi = std::max(shi, o.second);
        if (k > 1) {
          // Table k sits at index k - 1, so k - 2 is the one with an opponent fewer; for k = 1
          // there is none. An equal chance passes, a higher one does not.
          const auto& fewer = *Statistics::holeCardOdds()[static_cast<size_t>(k - 2)][static_cast<size_t>(Statistics::getPairIndex(c1, c2))];
          if (o.win > fewer.win) ++notFalling;
        }
        // Hands that differ only by suits must agree: compare with the
        // same ranks in clubs (suited) or clubs and hearts.
        const int r1 = c1 & ~15, r2 = c2 & ~15;
        const bool suited = (c1 & 15) == (c2 & 15);
        const int m1 = r1, m2 = r2 | (suited ? 0 : 1);
        if (m1 != m2) {
          const auto& model = *table[static_cast<size_t>(Statistics::getPairIndex(m1, m2))];
          // The comparison is exact, so even a difference in the last bit counts.
          if (model.win != o.win || model.second != o.second) ++uneven;
        }
      }
    }
    report(name, "1326 records, win " + fixed(lo) + " to " + fixed(hi) + ", second " + fixed(slo) + " to " + fixed(shi));
    if (lo < 0 || hi > 1) fail(name, "chances outside 0 to 1");
    if (notFalling > 0) fail(name, std::to_string(notFalling) + " hands win more often than against one opponent fewer");
    if (uneven > 0) fail(name, std::to_string(uneven) + " hands differ from the same ranks in other suits");
  }
}

void verifyRoster() {
  const std::string name = Opponents::RESOURCE;
  Opponents roster;
  try {
    roster.loadContent();
  } catch (const std::exception& e) {
    fail(name, e.what());
    return;
  }
  // The order has to match Opponents::CATEGORY_NAMES, because one index picks both the list and
  // its label.
  const std::vector<std::string>* lists[Opponents::CATEGORIES] = {&roster.cats,       &roster.dogs,      &roster.women,
                                                                  &roster.men,        &roster.presidents, &roster.humanoids,
                                                                  &roster.aliens,     &roster.energyBeings};
  std::string counts;
  for (int c = 0; c < Opponents::CATEGORIES; ++c) {
    counts += (c > 0 ? ", " : "") + std::to_string(lists[c]->size()) + " " + Opponents::CATEGORY_NAMES[c];
  }
  std::string tables;
  for (int t = 0; t <= 7; ++t) {
    const auto list = roster.candidateList(t);
    tables += (t > 0 ? " " : "") + std::to_string(std::set<int>(list.begin(), list.end()).size());
  }
  report(name, std::to_string(roster.total()) + " characters (" + counts + "); distinct candidates at tables 0-7: " + tables);
  const int atOther = Opponents::OTHER_TABLE_INDEX;
  // Indexes start at 0, so the roster needs at least one character more than this index.
  if (atOther >= roster.total()) fail(name, "character 100 (drawn for other tables) does not exist");
}

// Not needed to start: without it the classic opponents play.
void verifyExpert() {
  const std::string name = ExpertData::RESOURCE;
  const auto bytes = Util::LoadResourceBytes(name);
  if (!bytes) {
    // Although play goes on without this file, its absence counts as a problem and makes the
    // command return 1.
    fail(name, "the file is missing (the expert level falls back to the classic one)");
    return;
  }
  ExpertData::Table table;
  // decode returns an empty string on success and otherwise the reason, which is passed on in the
  // error.
  const std::string why = ExpertData::decode(std::string(bytes->begin(), bytes->end()), table);
  if (!why.empty()) {
    fail(name, why + " (the expert level falls back to the classic one)");
    return;
  }
  const auto aces = static_cast<size_t>(ExpertData::classOf(0xF0, 0xF1));
  report(name, std::to_string(ExpertData::CLASSES) + " classes x " + std::to_string(ExpertData::STEPS) +
                   " shares; aces against all hands " + fixed(table.equity[aces][ExpertData::STEPS - 1], 3));
}

int runData(const std::vector<std::string>& args) {
  size_t i = 0;
  if (args.empty() || args[0] != "verify") return usageError("data", "the only subcommand is verify");
  for (i = 1; i < args.size(); ++i) {
    // Without a directory after it, --resources falls through to the error for unexpected
    // arguments.
    if (args[i] == "--resources" && i + 1 < args.size()) {
      Resources::SetRoot(args[++i]);
    } else {
      return usageError("data", "unexpected argument '" + args[i] + "'");
    }
  }
  std::printf("resources: %s\n", Resources::Root().string().c_str());
  errors = 0;
  verifyRanges();
  verifyCharts();
  verifyStates();
  verifyOdds();
  verifyRoster();
  verifyExpert();
  std::printf("%s\n", errors == 0 ? "all data files are sound" : (std::to_string(errors) + " problems found").c_str());
  // The exit status is 1 however many problems there are, so a script can test it without reading
  // the output.
  return errors == 0 ? 0 : 1;
}

const Registrar registrar({"data", "verify [--resources DIR]",
                           "load every data file of the computer opponents as the game does (ranges, charts, states, "
                           "hole-card odds, roster) and print record counts, value ranges and any error",
                           &runData});

}  // namespace
}  // namespace lumi::tool
