#pragma once
// The generators of the computer opponents' shipped data. Each writes its
// files into an output folder from a fixed seed, so the same build makes the
// same bytes; the heavy ones spread their work over a fixed number of shards
// (results never depend on how many cores run them).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace lumi::datagen {

struct Options {
  std::filesystem::path out;
  int jobs = 1;
  uint64_t seed = 0;
  bool seedGiven = false;
  // Smaller runs for a quick look (not the shipped data).
  double scale = 1.0;
  bool quiet = false;
};

int makeCharts(const Options& o);
int makeOdds(const Options& o);
int checkOddsExact(const Options& o);
int makeStates(const Options& o);
int makeRanges(const Options& o);
int makeExpert(const Options& o);

// Chart text for the named seat ("BTN", "SB", "LJ", "HJ", "CO").
std::string chartText(const std::string& seat);
// The share of all 1,326 starting hands a chart plays (each cell weighted by
// its combinations).
double chartShare(const std::string& text);

// Writes the bytes through a temporary file and a rename.
void writeFile(const std::filesystem::path& path, const std::string& bytes);
void progress(const Options& o, const std::string& line);

// Runs task(i) for i in [0, count) on up to jobs threads.
void parallelFor(int count, int jobs, const std::function<void(int)>& task);

// A small, fast generator with good statistics for the simulations
// (xoshiro256** seeded through splitmix64).
class Rng {
 public:
  explicit Rng(uint64_t seed);
  uint64_t next();
  // Uniform in [0, n).
  uint32_t below(uint32_t n) { return static_cast<uint32_t>(((next() >> 32) * n) >> 32); }
  double uniform() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

 private:
  uint64_t s_[4];
};

uint64_t mix(uint64_t a, uint64_t b);

}  // namespace lumi::datagen
