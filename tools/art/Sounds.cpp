// The table's short sounds, synthesized: chip clacks, coin rings, card
// swishes, knocks for checks and soft slides for folds. 16-bit mono WAV.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "Art.h"

namespace lumi::art {
namespace {

// Synthesizes every clip in memory as mono float samples, then writes each to a WAV file under
// sounds/. One generator makes a single strike (clack, ring or knock), and a builder mixes several
// of them into one wave with addAt. Builders call normalise last, because overlapping strikes can
// add up past full scale. The strikes of a clip share its builder's seeded Noise by reference, so
// one extra draw shifts the random values after it in that clip.
constexpr int RATE = 44100;
constexpr float PI = 3.14159265f;

using Wave = std::vector<float>;

class Noise {
 public:
  // Xorshift can never leave a zero state; the + 1 makes seed 0 start from 1.
  explicit Noise(uint64_t seed) : s_(seed * 0x9E3779B97F4A7C15ULL + 1) {}
  float uniform() {  // [0, 1)
    s_ ^= s_ << 13;
    s_ ^= s_ >> 7;
    s_ ^= s_ << 17;
    // The top 24 bits fit a float exactly, so the largest result is 16777215 / 16777216 and cannot
    // round up to 1.
    return static_cast<float>(s_ >> 40) / static_cast<float>(1 << 24);
  }
  float white() { return uniform() * 2 - 1; }
  float between(float a, float b) { return a + (b - a) * uniform(); }

 private:
  uint64_t s_;
};

// A second-order band-pass (constant peak gain).
class BandPass {
 public:
  // Changes only the coefficients and keeps the filter's history, so swish can retune it on every
  // sample without restarting it. Before the first call, run returns 0.
  void set(float centre, float q) {
    const float w = 2 * PI * centre / RATE, alpha = std::sin(w) / (2 * q), a0 = 1 + alpha;
    b0_ = alpha / a0;
    b2_ = -alpha / a0;
    a1_ = -2 * std::cos(w) / a0;
    a2_ = (1 - alpha) / a0;
  }
  float run(float x) {
    const float y = b0_ * x + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = y;
    return y;
  }

 private:
  float b0_ = 0, b2_ = 0, a1_ = 0, a2_ = 0, x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

Wave silence(float seconds) { return Wave(static_cast<size_t>(seconds * RATE), 0.0f); }

// Mixes part in from `at` seconds, which must not be negative, and lengthens w when part runs past
// its end. Two knocks 0.11 s apart stretch a 0.05 s wave to about 0.23 s.
void addAt(Wave& w, const Wave& part, float at, float gain) {
  const auto start = static_cast<size_t>(at * RATE);
  if (w.size() < start + part.size()) w.resize(start + part.size(), 0.0f);
  for (size_t i = 0; i < part.size(); ++i) w[start + i] += part[i] * gain;
}

// Scales the loudest sample to `peak`, up or down. An empty or silent wave is left alone, as it
// would divide by zero.
void normalise(Wave& w, float peak) {
  float m = 0;
  for (float v : w) m = std::max(m, std::fabs(v));
  if (m <= 0) return;
  for (float& v : w) v *= peak / m;
  // A few milliseconds of fade at the end so nothing clicks.
  const size_t fade = std::min<size_t>(w.size(), RATE / 200);
  for (size_t i = 0; i < fade; ++i) w[w.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(fade);
}

// Two clay chips striking: a few short inharmonic resonances over a tick of noise.
Wave clack(Noise& n, float pitch) {
  Wave w = silence(0.06f);
  const float f[3] = {2300 * pitch * n.between(0.92f, 1.08f), 3700 * pitch * n.between(0.92f, 1.08f),
                      5600 * pitch * n.between(0.9f, 1.1f)};
  const float decay[3] = {0.011f, 0.008f, 0.005f}, amp[3] = {1, 0.7f, 0.45f};
  for (size_t i = 0; i < w.size(); ++i) {
    const float t = static_cast<float>(i) / RATE;
    float v = 0;
    // Each partial falls to about 37% after its decay time, the higher ones sooner. By 0.06 s the
    // slowest is near 0.4%, so little is cut off.
    for (int k = 0; k < 3; ++k) v += amp[k] * std::sin(2 * PI * f[k] * t) * std::exp(-t / decay[k]);
    v += n.white() * 0.6f * std::exp(-t / 0.0015f);
    w[i] = v;
  }
  return w;
}

Wave chipsFalling(uint64_t seed, int count, float spread, float pitch) {
  Noise n(seed);
  Wave w = silence(spread + 0.08f);
  for (int i = 0; i < count; ++i) {
    // The first chip lands at 0 with full gain. The 0.08 s tail outlasts a 0.06 s clack, so even
    // the latest one fits.
    const float at = i == 0 ? 0 : n.between(0.01f, spread);
    addAt(w, clack(n, pitch * n.between(0.95f, 1.05f)), at, i == 0 ? 1.0f : n.between(0.35f, 0.85f));
  }
  normalise(w, 0.75f);
  return w;
}

// A coin: bright partials ringing longer than clay.
Wave ring(Noise& n, float base) {
  Wave w = silence(0.25f);
  const float ratios[4] = {1, 2.76f, 5.40f, 8.93f}, amp[4] = {1, 0.6f, 0.35f, 0.2f}, decay[4] = {0.12f, 0.08f, 0.05f, 0.03f};
  // The top partial has to stay below half of RATE, 22050 Hz, or it folds back to a wrong pitch.
  // The highest base used, 2300, gives 2300 * 1.04 * 8.93, about 21360 Hz.
  const float f0 = base * n.between(0.96f, 1.04f);
  for (size_t i = 0; i < w.size(); ++i) {
    const float t = static_cast<float>(i) / RATE;
    float v = 0;
    for (int k = 0; k < 4; ++k) v += amp[k] * std::sin(2 * PI * f0 * ratios[k] * t) * std::exp(-t / decay[k]);
    v += n.white() * 0.4f * std::exp(-t / 0.001f);
    w[i] = v;
  }
  return w;
}

Wave coinsFalling(uint64_t seed, int count, float spread) {
  Noise n(seed);
  Wave w = silence(spread + 0.25f);
  for (int i = 0; i < count; ++i) {
    const float at = i == 0 ? 0 : n.between(0.015f, spread);
    addAt(w, ring(n, n.between(1500, 2300)), at, i == 0 ? 1.0f : n.between(0.3f, 0.8f));
  }
  normalise(w, 0.7f);
  return w;
}

// A card leaving the deck: noise through a band that sweeps up, then a soft tap.
Wave swish(uint64_t seed, float length, float from, float to, float tap) {
  Noise n(seed);
  Wave w = silence(length + 0.03f);
  BandPass bp;
  const auto total = static_cast<float>(length * RATE);
  for (size_t i = 0; i < w.size(); ++i) {
    // Holding p at 1 through the extra 0.03 s keeps the base of pow from going negative, which
    // would give NaN. The envelope is 0 there.
    const float p = std::min(static_cast<float>(i) / total, 1.0f);
    bp.set(from + (to - from) * p, 1.4f);
    const float env = std::min(p / 0.15f, 1.0f) * std::pow(1 - p, 1.6f);
    w[i] = bp.run(n.white()) * env;
  }
  if (tap > 0) {
    BandPass low;
    low.set(900, 0.9f);
    Wave t = silence(0.03f);
    for (size_t i = 0; i < t.size(); ++i) t[i] = low.run(n.white()) * std::exp(-static_cast<float>(i) / (0.004f * RATE));
    addAt(w, t, length * 0.85f, tap);
  }
  normalise(w, 0.65f);
  return w;
}

// A knuckle on the felt: a low thump that drops in pitch.
Wave knock(Noise& n, float pitch) {
  Wave w = silence(0.12f);
  BandPass body;
  body.set(420 * pitch, 1.2f);
  float phase = 0;
  for (size_t i = 0; i < w.size(); ++i) {
    const float t = static_cast<float>(i) / RATE;
    const float f = 150 * pitch * (1 + 0.6f * std::exp(-t / 0.01f));
    // Phase is summed because f changes: sin(2 * PI * f * t) would apply the current f to all the
    // time gone by. At pitch 1, f starts at 240 Hz, passes 183 Hz after 10 ms and settles near
    // 150.
    phase += 2 * PI * f / RATE;
    w[i] = std::sin(phase) * std::exp(-t / 0.028f) + body.run(n.white()) * 1.8f * std::exp(-t / 0.006f);
  }
  return w;
}

Wave knocks(uint64_t seed, int count, float gap, float pitch) {
  Noise n(seed);
  Wave w = silence(0.05f);
  for (int i = 0; i < count; ++i) addAt(w, knock(n, pitch * n.between(0.95f, 1.05f)), static_cast<float>(i) * gap, i == 0 ? 1.0f : 0.8f);
  normalise(w, 0.85f);
  return w;
}

Wave click() {
  Noise n(99);
  Wave w = silence(0.03f);
  for (size_t i = 0; i < w.size(); ++i) {
    const float t = static_cast<float>(i) / RATE;
    w[i] = std::sin(2 * PI * 1800 * t) * std::exp(-t / 0.004f) + n.white() * 0.3f * std::exp(-t / 0.001f);
  }
  normalise(w, 0.5f);
  return w;
}

bool writeWav(const std::filesystem::path& file, const Wave& w) {
  std::ofstream out(file, std::ios::binary);
  if (!out) return false;
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  auto u16 = [&](uint16_t v) {
    out.put(static_cast<char>(v & 0xFF));
    out.put(static_cast<char>(v >> 8));
  };
  const auto bytes = static_cast<uint32_t>(w.size() * 2);
  out.write("RIFF", 4);
  // The RIFF size leaves out its first 8 bytes: 44 of header less 8.
  u32(36 + bytes);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(1);
  u32(RATE);
  u32(RATE * 2);
  u16(2);
  u16(16);
  out.write("data", 4);
  u32(bytes);
  // Clamped first, since a larger value would wrap in the 16-bit cast. 1.0 becomes 32767 and -1.0
  // becomes -32767.
  for (float v : w) u16(static_cast<uint16_t>(static_cast<int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767))));
  return static_cast<bool>(out);
}

}  // namespace

// Returns the number of clips written, or -1 at the first that fails; files already written stay
// on disk.
int makeSounds(const std::filesystem::path& out) {
  std::filesystem::create_directories(out / "sounds");
  struct Clip {
    const char* name;
    Wave wave;
  };
  const Clip clips[] = {
      {"chip1", chipsFalling(11, 2, 0.04f, 1.0f)},
      {"chip2", chipsFalling(12, 4, 0.12f, 0.97f)},
      {"chip3", chipsFalling(13, 7, 0.22f, 0.95f)},
      {"chips", chipsFalling(14, 18, 0.5f, 0.92f)},
      {"coin1", coinsFalling(21, 1, 0.0f)},
      {"coin2", coinsFalling(22, 3, 0.1f)},
      {"coin3", coinsFalling(23, 6, 0.2f)},
      {"coins", coinsFalling(24, 14, 0.45f)},
      {"deal1", swish(31, 0.14f, 1400, 4800, 0.5f)},
      {"deal2", swish(32, 0.16f, 1200, 4200, 0.6f)},
      {"deal3", swish(33, 0.13f, 1600, 5200, 0.45f)},
      {"check1", knocks(41, 2, 0.11f, 1.0f)},
      {"check2", knocks(42, 2, 0.09f, 0.9f)},
      {"check3", knocks(43, 1, 0.0f, 1.1f)},
      {"fold1", swish(51, 0.24f, 700, 2000, 0.3f)},
      {"fold2", swish(52, 0.28f, 600, 1800, 0.2f)},
      {"fold3", swish(53, 0.22f, 800, 2400, 0.35f)},
      {"fold4", swish(54, 0.3f, 500, 1500, 0.25f)},
      {"fold5", swish(55, 0.2f, 900, 2600, 0.3f)},
      {"click", click()},
  };
  int written = 0;
  for (const Clip& c : clips) {
    if (!writeWav(out / "sounds" / (std::string(c.name) + ".wav"), c.wave)) return -1;
    ++written;
  }
  return written;
}

}  // namespace lumi::art
