/*
 * Shared helpers for the generators: file output, progress lines, a thread pool and seeded random
 * numbers. Tasks are handed out by index, not by thread, so a task that seeds its own Rng from mix
 * of a seed and its index gives the same result for any job count. The calling thread works too.
 */
#include <atomic>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "DataGen.h"

namespace lumi::datagen {

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  const auto temp = path.string() + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot write " + temp);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + temp);
  }
  // The block above has closed the stream by now, and the temporary file sits in the same folder,
  // so the rename replaces the old file in one step.
  std::filesystem::rename(temp, path);
}

void progress(const Options& o, const std::string& line) {
  if (o.quiet) return;
  std::fprintf(stderr, "datagen: %s\n", line.c_str());
}

void parallelFor(int count, int jobs, const std::function<void(int)>& task) {
  std::atomic<int> next{0};
  std::exception_ptr failure;
  std::mutex failureMutex;
  auto worker = [&] {
    for (int i = next++; i < count; i = next++) {
      try {
        task(i);
      } catch (...) {
        std::lock_guard<std::mutex> lock(failureMutex);
        // Only the first exception is kept; the remaining tasks still run.
        if (!failure) failure = std::current_exception();
      }
    }
  };
  std::vector<std::thread> threads;
  // Starts at 1 because the caller is a worker: 3 tasks with 8 jobs start 2 threads.
  for (int t = 1; t < jobs && t < count; ++t) threads.emplace_back(worker);
  worker();
  for (auto& t : threads) t.join();
  if (failure) std::rethrow_exception(failure);
}

uint64_t mix(uint64_t a, uint64_t b) {
  uint64_t z = a * 0x9E3779B97F4A7C15ULL + b + 0x632BE59BD9B4E019ULL;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

Rng::Rng(uint64_t seed) {
  uint64_t x = seed;
  // The four z inputs differ and the mixing is one-to-one, so the state can't be all zero, where
  // the generator would stick.
  for (auto& s : s_) {
    x += 0x9E3779B97F4A7C15ULL;
    uint64_t z = x;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    s = z ^ (z >> 31);
  }
}

uint64_t Rng::next() {
  const uint64_t result = ((s_[1] * 5) << 7 | (s_[1] * 5) >> 57) * 9;
  const uint64_t t = s_[1] << 17;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = s_[3] << 45 | s_[3] >> 19;
  return result;
}

}  // namespace lumi::datagen
