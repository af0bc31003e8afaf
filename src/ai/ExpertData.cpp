/*
 * Packs the expert table into a checksummed byte string, reads it back with checks, and answers
 * equity questions from the loaded copy. The table and the figures derived from it are static, so
 * the whole program shares one copy. The status calls load the resource on first use, but the
 * lookups do not: before a load or install they read zeros. Each path that replaces the table
 * calls derive() afterwards, which keeps the growth arrays in step with it.
 */
#include "ai/ExpertData.h"

#include <algorithm>
#include <cmath>

#include "platform/Util.h"
#include "util/Log.h"

namespace lumi {

ExpertData::Table ExpertData::table_;
std::array<double, ExpertData::CLASSES> ExpertData::shareGrowth_{};
std::array<double, ExpertData::CLASSES> ExpertData::capGrowth_{};
bool ExpertData::tried_ = false;
bool ExpertData::available_ = false;
std::string ExpertData::status_;

namespace {

void put4(std::string& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
}
uint32_t get4(const std::string& in, size_t at) {
  uint32_t v = 0;
  // The cast to unsigned keeps a byte of 0x80 or more from sign-extending over the bytes already
  // gathered.
  for (size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<uint8_t>(in[at + i]);
  return v;
}
// FNV-1a over the bytes before the checksum.
uint32_t checksum(const std::string& bytes, size_t size) {
  uint32_t h = 2166136261u;
  for (size_t i = 0; i < size; ++i) {
    h ^= static_cast<uint8_t>(bytes[i]);
    h *= 16777619u;
  }
  return h;
}
uint32_t toFixed(float v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 1000000.0f)); }

constexpr size_t HEADER = 16;
// One share and 50 equities per class: 4 * 169 * 51 = 34476 bytes.
constexpr size_t PAYLOAD = 4 * static_cast<size_t>(ExpertData::CLASSES) * (1 + ExpertData::STEPS);

}  // namespace

int ExpertData::classOf(int card1, int card2) {
  const int a = rankIndex(card1), b = rankIndex(card2);
  const int hi = std::max(a, b), lo = std::min(a, b);
  if (hi == lo) return hi * 13 + hi;
  // The low four bits are the suit. Ace-king gives 12 * 13 + 11 = 167 suited and 11 * 13 + 12 =
  // 155 offsuit, whichever card comes first.
  return (card1 & 15) == (card2 & 15) ? hi * 13 + lo : lo * 13 + hi;
}

std::string ExpertData::encode(const Table& table) {
  std::string out;
  put4(out, MAGIC);
  put4(out, VERSION);
  put4(out, CLASSES);
  put4(out, STEPS);
  for (int c = 0; c < CLASSES; ++c) {
    const auto i = static_cast<size_t>(c);
    put4(out, toFixed(table.topShare[i]));
    for (float e : table.equity[i]) put4(out, toFixed(e));
  }
  put4(out, checksum(out, out.size()));
  return out;
}

std::string ExpertData::decode(const std::string& bytes, Table& table) {
  // Must come first: the exact size keeps every later get4() inside the string.
  if (bytes.size() != HEADER + PAYLOAD + 4) {
    return "it holds " + std::to_string(bytes.size()) + " bytes instead of " + std::to_string(HEADER + PAYLOAD + 4);
  }
  if (get4(bytes, 0) != MAGIC) return "it is not an expert table";
  if (get4(bytes, 4) != VERSION || get4(bytes, 8) != CLASSES || get4(bytes, 12) != STEPS) {
    return "it was made for another version";
  }
  if (get4(bytes, HEADER + PAYLOAD) != checksum(bytes, HEADER + PAYLOAD)) return "its checksum does not match";
  // Filled apart from the caller's table, which stays unchanged if a value is refused.
  Table t;
  size_t at = HEADER;
  for (size_t c = 0; c < CLASSES; ++c) {
    auto next = [&] {
      const uint32_t v = get4(bytes, at);
      at += 4;
      return v;
    };
    const uint32_t share = next();
    if (share > 1000000) return "a value lies outside 0 to 1";
    t.topShare[c] = static_cast<float>(share / 1000000.0);
    for (auto& e : t.equity[c]) {
      const uint32_t v = next();
      if (v > 1000000) return "a value lies outside 0 to 1";
      e = static_cast<float>(v / 1000000.0);
    }
  }
  table = t;
  return "";
}

bool ExpertData::ensureLoaded() {
  if (tried_) return available_;
  // Set before the outcome is known, so a failed load is not repeated until reset().
  tried_ = true;
  const auto bytes = Util::LoadResourceBytes(RESOURCE);
  std::string why;
  if (!bytes) {
    why = "the file is missing";
  } else {
    why = decode(std::string(bytes->begin(), bytes->end()), table_);
  }
  available_ = why.empty();
  derive();
  if (available_) {
    status_.clear();
  } else {
    status_ = "Expert opponents are not available (" + why + "): the classic opponents play.";
    logging::warning(std::string("expert opponents: \"") + RESOURCE + "\" cannot be used, " + why +
                     "; the classic level plays");
  }
  return available_;
}

bool ExpertData::available() { return ensureLoaded(); }

const std::string& ExpertData::status() {
  ensureLoaded();
  return status_;
}

double ExpertData::equityAgainstTop(int hand, double f) {
  const auto& row = table_.equity[static_cast<size_t>(hand)];
  // Shares below 1/50 use the first column. For f = 0.05, x is 1.5, halfway between row[1] (top
  // 4%) and row[2] (top 6%).
  const double x = std::clamp(f, 1.0 / STEPS, 1.0) * STEPS - 1;
  // At f = 1, x is 49; the cap at 48 makes t = 1, which gives row[49] without reading past the
  // end.
  const int i = std::min(static_cast<int>(x), STEPS - 2);
  const double t = x - i;
  return row[static_cast<size_t>(i)] * (1 - t) + row[static_cast<size_t>(i + 1)] * t;
}

void ExpertData::derive() {
  for (size_t c = 0; c < CLASSES; ++c) {
    shareGrowth_[c] = std::exp(table_.topShare[c] / SHARE_WIDTH);
    capGrowth_[c] = std::exp(table_.topShare[c] / CAP_WIDTH);
  }
}

void ExpertData::reset() {
  table_ = Table{};
  derive();
  tried_ = available_ = false;
  status_.clear();
}

void ExpertData::install(const Table& table) {
  table_ = table;
  derive();
  // Marking it tried stops ensureLoaded() from replacing the installed table with the resource.
  tried_ = available_ = true;
  status_.clear();
}

}  // namespace lumi
