// lumivideo: makes the short strategy video at build time from frames drawn
// here (the felt, two cards dealt, chips pushed into the pot, captions) and
// an optional spoken voice (a WAV file, from espeak-ng when it is there),
// encoded with FFmpeg's libraries as MPEG-4 video and AAC sound in an MP4.
//   lumivideo --out FILE [--voice FILE.wav] [--seconds S]
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "../art/Raster.h"

namespace {

using lumi::art::Raster;
using lumi::art::RGBA;
using lumi::art::hex;

// The frame Raster, the encoder, the colour conversion and toBytes all take their size from here,
// and the sound track and AAC encoder share RATE. Width and height must stay even, because YUV420P
// halves the colour planes both ways.
constexpr int WIDTH = 360, HEIGHT = 640, FPS = 30, RATE = 44100;
constexpr float PI = 3.14159265f;

int failWith(const std::string& why) {
  std::fprintf(stderr, "lumivideo: %s\n", why.c_str());
  return 1;
}

// A PCM WAV file as mono floats at its own rate; empty when it is not one.
std::vector<float> readWav(const std::string& path, int* rate) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened leaves this empty, and the size check below then returns no
  // samples.
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // WAV numbers are little-endian. Neither reader checks bounds, so the caller must know that the
  // bytes are there.
  auto u32 = [&](size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) | static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 2])) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3])) << 24;
  };
  auto u16 = [&](size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8);
  };
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) return {};
  int channels = 0, bits = 0;
  std::vector<float> out;
  // Walks the chunks, each a four-letter tag, a size and a body. The condition keeps the eight
  // header bytes inside the file.
  for (size_t at = 12; at + 8 <= bytes.size();) {
    const uint32_t size = u32(at + 4);
    const size_t body = at + 8;
    // espeak-ng writes to a pipe with an unknown (huge) data size.
    const size_t end = std::min(bytes.size(), body + static_cast<size_t>(size));
    // The "fmt " chunk has to come before "data": until it is read, bits and channels are 0 and a
    // data chunk is passed over.
    if (std::memcmp(bytes.data() + at, "fmt ", 4) == 0 && end - body >= 16) {
      channels = u16(body + 2);
      *rate = static_cast<int>(u32(body + 4));
      bits = u16(body + 14);
    } else if (std::memcmp(bytes.data() + at, "data", 4) == 0 && bits == 16 && channels > 0) {
      // Steps over one sample of every channel but keeps only the first, so stereo advances 4
      // bytes and drops the right side. A cut-off last step is left out.
      for (size_t i = body; i + 2 * static_cast<size_t>(channels) <= end; i += 2 * static_cast<size_t>(channels)) {
        out.push_back(static_cast<float>(static_cast<int16_t>(u16(i))) / 32768.0f);
      }
    }
    // Chunks are padded to an even length: a body of 5 bytes is followed by one spare byte, so the
    // next header is 6 bytes after the body's start.
    at = body + size + (size & 1);
    // Where size_t has 32 bits, a huge size can wrap round and send the walk backwards; this ends
    // it.
    if (at < body) break;
  }
  return out;
}

// The sound track: the voice (resampled) from a quarter second in, and a
// soft click each time a chip lands.
std::vector<float> soundTrack(const std::vector<float>& voice, int voiceRate, float seconds) {
  std::vector<float> track(static_cast<size_t>(seconds * RATE), 0.0f);
  // Voice samples per track sample. A 22050 Hz voice gives 0.5, so track sample 3 reads position
  // 1.5, halfway between voice[1] and voice[2].
  const double step = static_cast<double>(voiceRate) / RATE;
  const size_t start = RATE / 4;
  for (size_t i = 0; start + i < track.size(); ++i) {
    const double at = static_cast<double>(i) * step;
    const auto k = static_cast<size_t>(at);
    // Interpolation needs the following sample too, so the voice stops at its last one. An empty
    // voice stops here at once.
    if (k + 1 >= voice.size()) break;
    const double f = at - static_cast<double>(k);
    track[start + i] += static_cast<float>((1 - f) * voice[k] + f * voice[k + 1]) * 0.9f;
  }
  // The fixed seed gives the same clicks on each run; the unsigned arithmetic below is meant to
  // wrap.
  uint32_t noise = 12345;
  for (int chip = 0; chip < 4; ++chip) {
    // Clicks fall at 2.0, 2.35, 2.7 and 3.05 s, which is when drawFrame's chips come to rest.
    // Change the timing in both places together.
    const auto at = static_cast<size_t>((2.0f + 0.35f * static_cast<float>(chip)) * RATE);
    // Each click lasts 50 ms, by which time the decay has brought it to about 1% of its start.
    // Clicks past the end of a short track are dropped.
    for (size_t i = 0; i < RATE / 20 && at + i < track.size(); ++i) {
      noise = noise * 1664525u + 1013904223u;
      const float t = static_cast<float>(i) / RATE;
      // The top 24 bits, divided by 2^23 and less 1, give noise from -1 to just under 1.
      const float n = static_cast<float>(noise >> 8) / 8388608.0f - 1.0f;
      track[at + i] += 0.25f * std::exp(-t * 90) * (0.6f * n + 0.4f * std::sin(2 * PI * 2400 * t));
    }
  }
  // Voice and click can add up to more than full scale, about 0.9 + 0.25.
  for (float& s : track) s = std::clamp(s, -1.0f, 1.0f);
  return track;
}

// Smooth start and stop: 0.25 gives 0.156 and 0.5 gives 0.5. The clamp lets callers pass times
// before or after a move, which then rests at 0 or 1.
float ease(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

Raster cardPicture(const char* rank, bool red) {
  Raster card(96, 134);
  // The grey shape is 2 pixels larger on each side than the near-white one drawn over it, which
  // leaves a thin rim.
  card.fill([](float x, float y) { return lumi::art::sdRoundRect(x, y, 48, 67, 47, 66, 9); }, hex(0xB9BCC4));
  card.fill([](float x, float y) { return lumi::art::sdRoundRect(x, y, 48, 67, 45, 64, 8); }, hex(0xFCFBF7));
  const RGBA ink = red ? hex(0xC8102E) : hex(0x16161D);
  lumi::art::drawText(card, rank, 24, 24, 26, ink, true);
  lumi::art::drawText(card, red ? "\u2665" : "\u2660", 48, 78, 54, ink, false);
  return card;
}

Raster chipPicture(RGBA colour) {
  Raster chip(48, 48);
  chip.fill([](float x, float y) { return lumi::art::sdCircle(x, y, 24, 24, 23); }, colour);
  chip.fill([](float x, float y) { return lumi::art::sdRing(x, y, 24, 24, 17, 2.5f); }, hex(0xFFFFFF, 0.9f));
  return chip;
}

// One frame at time t (seconds) of a video `seconds` long.
void drawFrame(Raster& frame, const Raster& background, const Raster& ace, const Raster& king, const Raster& chip,
               float t, float seconds) {
  // The caller reuses one Raster for all frames, so the background must go first to cover the
  // previous frame.
  frame.draw(background, 0, 0, WIDTH, HEIGHT);
  lumi::art::drawText(frame, "Strategy", WIDTH / 2.0f, 60, 34, hex(0xF5D778), true);
  // Two cards dealt from the top, one after the other.
  const float a = ease((t - 0.3f) / 0.6f), k = ease((t - 0.7f) / 0.6f);
  // At -140 the 134-high card is wholly above the frame; it comes to rest at 190. The king starts
  // 0.4 s later and lands beside it, at 84 + 96 = 180.
  frame.draw(ace, 84, -140 + a * 330, 96, 134);
  frame.draw(king, 180, -140 + k * 330, 96, 134);
  // Chips slide to the pot and pile up.
  for (int i = 0; i < 4; ++i) {
    // Chip i sets off at 1.6 + 0.35i s and lands 0.4 s later, in step with the clicks in
    // soundTrack.
    const float c = ease((t - 1.6f - 0.35f * static_cast<float>(i)) / 0.4f);
    // A chip that has not set off would otherwise show at its starting point, y = 600, which is
    // inside the frame.
    if (c <= 0) continue;
    // Each chip rests 8 pixels above the one before: 400, 392, 384, 376.
    const float y = 600 - c * (600 - (400 - 8.0f * static_cast<float>(i)));
    frame.draw(chip, 156, y, 48, 48);
  }
  const char* caption = t < 1.5f ? "Early position: play tight" : t < 3.2f ? "Raise your strong hands" : "Fold the rest";
  lumi::art::drawText(frame, caption, WIDTH / 2.0f, 520, 22, hex(0xFFFFFF), true);
  // A bar that runs the length of the video.
  const float done = std::clamp(t / seconds, 0.0f, 1.0f);
  // Centre and half-width grow together, so the left end stays at x = 20. Halfway through, the
  // centre is 100 and the half-width 80, so the bar spans 20 to 180.
  frame.fill([&](float x, float y) { return lumi::art::sdRoundRect(x, y, 20 + done * 160, 610, done * 160, 4, 4); },
             hex(0xF5D778));
}

// Turns pictures and a mono track into an MP4. Call Open first, then AddPicture with rising
// indexes and AddSound, then Finish once; both kinds of frame go through send. It owns all its
// FFmpeg objects through raw pointers, so it must not be copied.
class Encoder {
 public:
  // Also runs after an Open that stopped halfway, so members may still be null, which these free
  // calls accept. The file is closed before the context that holds its handle is freed. No trailer
  // is written here; that is left to Finish.
  ~Encoder() {
    if (sws_ != nullptr) sws_freeContext(sws_);
    av_frame_free(&picture_);
    av_frame_free(&sound_);
    av_packet_free(&packet_);
    avcodec_free_context(&video_);
    avcodec_free_context(&audio_);
    if (out_ != nullptr) {
      if ((out_->oformat->flags & AVFMT_NOFILE) == 0) avio_closep(&out_->pb);
      avformat_free_context(out_);
    }
  }

  bool Open(const std::string& path, std::string* error) {
    if (avformat_alloc_output_context2(&out_, nullptr, "mp4", path.c_str()) < 0 || out_ == nullptr) return fail("no MP4 muxer", error);
    const AVCodec* vc = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    const AVCodec* ac = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (vc == nullptr || ac == nullptr) return fail("no MPEG-4 or AAC encoder", error);
    video_ = avcodec_alloc_context3(vc);
    video_->width = WIDTH;
    video_->height = HEIGHT;
    // Time is counted in frames, so a picture's pts is simply its index.
    video_->time_base = {1, FPS};
    video_->framerate = {FPS, 1};
    video_->pix_fmt = AV_PIX_FMT_YUV420P;
    video_->bit_rate = 1200000;
    video_->gop_size = FPS;
    audio_ = avcodec_alloc_context3(ac);
    audio_->sample_fmt = AV_SAMPLE_FMT_FLTP;
    audio_->sample_rate = RATE;
    av_channel_layout_default(&audio_->ch_layout, 2);
    audio_->bit_rate = 96000;
    audio_->time_base = {1, RATE};
    // MP4 keeps the codec settings in the file header rather than in the packets. The flag only
    // works if set before avcodec_open2.
    if ((out_->oformat->flags & AVFMT_GLOBALHEADER) != 0) {
      video_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
      audio_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    if (avcodec_open2(video_, vc, nullptr) < 0 || avcodec_open2(audio_, ac, nullptr) < 0) return fail("cannot open the encoders", error);
    videoStream_ = avformat_new_stream(out_, nullptr);
    audioStream_ = avformat_new_stream(out_, nullptr);
    // Copied after the encoders are opened, since opening fills in the settings data that the MP4
    // header needs.
    avcodec_parameters_from_context(videoStream_->codecpar, video_);
    avcodec_parameters_from_context(audioStream_->codecpar, audio_);
    // Only a request: avformat_write_header may choose another time base, which is why send
    // rescales each packet.
    videoStream_->time_base = video_->time_base;
    audioStream_->time_base = audio_->time_base;
    if ((out_->oformat->flags & AVFMT_NOFILE) == 0 && avio_open(&out_->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) {
      return fail("cannot write " + path, error);
    }
    if (avformat_write_header(out_, nullptr) < 0) return fail("cannot write the header", error);
    picture_ = av_frame_alloc();
    picture_->format = video_->pix_fmt;
    picture_->width = WIDTH;
    picture_->height = HEIGHT;
    av_frame_get_buffer(picture_, 0);
    sound_ = av_frame_alloc();
    sound_->format = audio_->sample_fmt;
    // The encoder sets frame_size when it is opened, so the sound frame can't be made earlier.
    sound_->nb_samples = audio_->frame_size;
    av_channel_layout_copy(&sound_->ch_layout, &audio_->ch_layout);
    sound_->sample_rate = RATE;
    av_frame_get_buffer(sound_, 0);
    packet_ = av_packet_alloc();
    // Size is the same on both sides; only the pixel format changes.
    sws_ = sws_getContext(WIDTH, HEIGHT, AV_PIX_FMT_RGBA, WIDTH, HEIGHT, AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
    return sws_ != nullptr || fail("no colour conversion", error);
  }

  bool AddPicture(const std::vector<uint8_t>& rgba, int64_t index) {
    // The encoder may still hold the last picture's buffer; this gives a private one before it is
    // overwritten.
    av_frame_make_writable(picture_);
    const uint8_t* src[1] = {rgba.data()};
    const int stride[1] = {WIDTH * 4};
    sws_scale(sws_, src, stride, 0, HEIGHT, picture_->data, picture_->linesize);
    picture_->pts = index;
    return send(video_, videoStream_, picture_);
  }

  // Every sample of the track, in the encoder's frames.
  bool AddSound(const std::vector<float>& track) {
    const auto n = static_cast<size_t>(audio_->frame_size);
    for (size_t at = 0; at < track.size(); at += n) {
      av_frame_make_writable(sound_);
      auto* left = reinterpret_cast<float*>(sound_->data[0]);
      auto* right = reinterpret_cast<float*>(sound_->data[1]);
      // The mono track goes to both channels, and the last frame is filled up with silence. With
      // 1024-sample frames, a 5 s track of 220500 samples takes 216 frames, the last with 340
      // samples and 684 zeros.
      for (size_t i = 0; i < n; ++i) left[i] = right[i] = at + i < track.size() ? track[at + i] : 0.0f;
      // The audio time base is 1/RATE, so the pts is the sample position.
      sound_->pts = static_cast<int64_t>(at);
      if (!send(audio_, audioStream_, sound_)) return false;
    }
    return true;
  }

  bool Finish() {
    // A null frame makes an encoder give up the packets it was holding back. Both must be drained
    // before the trailer, and neither takes frames afterwards.
    if (!send(video_, videoStream_, nullptr) || !send(audio_, audioStream_, nullptr)) return false;
    return av_write_trailer(out_) == 0;
  }

 private:
  static bool fail(const std::string& why, std::string* error) {
    *error = why;
    return false;
  }
  // Hands over one frame, then writes whatever packets are ready. One frame may yield none or
  // several, so EAGAIN (more input wanted) and EOF (drained) both count as success.
  bool send(AVCodecContext* codec, AVStream* stream, AVFrame* frame) {
    if (avcodec_send_frame(codec, frame) < 0) return false;
    for (;;) {
      const int r = avcodec_receive_packet(codec, packet_);
      if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
      if (r < 0) return false;
      // From the encoder's ticks to the stream's: picture 45 at 1/30 s becomes 23040 if the muxer
      // chose 1/15360.
      av_packet_rescale_ts(packet_, codec->time_base, stream->time_base);
      packet_->stream_index = stream->index;
      // The muxer takes over the packet's data and leaves packet_ blank, ready for the next round.
      if (av_interleaved_write_frame(out_, packet_) < 0) return false;
    }
  }

  AVFormatContext* out_ = nullptr;
  AVCodecContext *video_ = nullptr, *audio_ = nullptr;
  // Owned by out_ and freed with it, so the destructor does not free them itself.
  AVStream *videoStream_ = nullptr, *audioStream_ = nullptr;
  AVFrame *picture_ = nullptr, *sound_ = nullptr;
  AVPacket* packet_ = nullptr;
  SwsContext* sws_ = nullptr;
};

// Packs the picture as RGBA rows without gaps, the stride AddPicture assumes. The Raster must be
// at least WIDTH by HEIGHT. Channels are clamped and rounded, so 0.5 becomes 128.
std::vector<uint8_t> toBytes(const Raster& r) {
  std::vector<uint8_t> out(static_cast<size_t>(WIDTH) * HEIGHT * 4);
  for (int y = 0; y < HEIGHT; ++y) {
    for (int x = 0; x < WIDTH; ++x) {
      const RGBA& c = r.at(x, y);
      uint8_t* p = &out[(static_cast<size_t>(y) * WIDTH + static_cast<size_t>(x)) * 4];
      p[0] = static_cast<uint8_t>(std::lround(std::clamp(c.r, 0.0f, 1.0f) * 255));
      p[1] = static_cast<uint8_t>(std::lround(std::clamp(c.g, 0.0f, 1.0f) * 255));
      p[2] = static_cast<uint8_t>(std::lround(std::clamp(c.b, 0.0f, 1.0f) * 255));
      p[3] = 255;
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  std::string out, voicePath;
  float seconds = 5;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // An option given last, without its value, fails this test and ends at the usage message.
    if (a == "--out" && i + 1 < argc) {
      out = argv[++i];
    } else if (a == "--voice" && i + 1 < argc) {
      voicePath = argv[++i];
    } else if (a == "--seconds" && i + 1 < argc) {
      // Text that is not a number reads as 0 and so becomes 1 second.
      seconds = std::clamp(std::strtof(argv[++i], nullptr), 1.0f, 30.0f);
    } else {
      std::fputs("usage: lumivideo --out FILE [--voice FILE.wav] [--seconds S]\n", stderr);
      return 2;
    }
  }
  if (out.empty()) return failWith("--out is needed");
  std::string error;
  // Fonts have to be ready before cardPicture and drawFrame draw any text.
  if (SDL_Init(0) != 0 || !lumi::art::Fonts::Init(&error)) return failWith("fonts: " + error);

  // Starting at RATE keeps the division below defined when there is no voice.
  int voiceRate = RATE;
  std::vector<float> voice;
  if (!voicePath.empty()) {
    voice = readWav(voicePath, &voiceRate);
    if (voice.empty()) std::fprintf(stderr, "lumivideo: no voice in %s; the video has only its clicks\n", voicePath.c_str());
  }
  const float voiceSeconds = static_cast<float>(voice.size()) / static_cast<float>(voiceRate);
  // Stretches the video to fit the voice: a quarter second before it and half a second after. A 6
  // s voice turns the default 5 s into 6.75 s. Beyond the 30 s limit the voice is cut off.
  seconds = std::max(seconds, std::min(30.0f, voiceSeconds + 0.75f));

  Raster background(WIDTH, HEIGHT);
  // A constant distance of -1 counts every pixel as inside the shape, so the colour function
  // paints the whole picture.
  background.fill([](float, float) { return -1.0f; },
                  [](float x, float y) {
                    // 0 at the centre and 1 at 384 pixels away. The corners are about 367 away, so
                    // they come close to the darker green.
                    const float d = std::hypot(x - WIDTH / 2.0f, y - HEIGHT / 2.0f) / (HEIGHT * 0.6f);
                    return lumi::art::mix(hex(0x1F7A45), hex(0x0B3B22), std::clamp(d, 0.0f, 1.0f));
                  });
  const Raster ace = cardPicture("A", false), king = cardPicture("K", true), chip = chipPicture(hex(0x2D6CDF));

  Encoder encoder;
  if (!encoder.Open(out, &error)) return failWith(error);
  // Rounded to whole frames: 6.75 s is 202.5 frames and gives 203.
  const int frames = static_cast<int>(std::lround(seconds * FPS));
  Raster frame(WIDTH, HEIGHT);
  for (int i = 0; i < frames; ++i) {
    drawFrame(frame, background, ace, king, chip, static_cast<float>(i) / FPS, seconds);
    if (!encoder.AddPicture(toBytes(frame), i)) return failWith("cannot encode frame " + std::to_string(i));
  }
  if (!encoder.AddSound(soundTrack(voice, voiceRate, seconds))) return failWith("cannot encode the sound");
  // The MP4 index is written with the trailer; without this step players could not read the file.
  if (!encoder.Finish()) return failWith("cannot finish " + out);
  lumi::art::Fonts::Quit();
  SDL_Quit();
  std::printf("lumivideo: %s, %d frames of %dx%d at %d fps, %.2f s, %s\n", out.c_str(), frames, WIDTH, HEIGHT, FPS, seconds,
              voice.empty() ? "clicks only" : "with a voice");
  return 0;
}
