/*
 * Plays a video by decoding it with FFmpeg into RGBA pictures and 16-bit sound. Prepare opens the
 * file on another thread; IsPrepared is polled until it takes over the finished Decoder, attaches
 * a sound stream and shows the first picture. After Play, each Update advances the clock,
 * publishes the pictures that are due under pictureName and pushes the sound decoded with them.
 * The Decoder works one picture ahead, so its pictureTime belongs to the next picture to show.
 * Only the opening leaves the caller's thread; decoding happens inside IsPrepared and Update.
 */
#include "platform/VideoPlayer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <chrono>
#include <cstring>
#include <vector>

#include "platform/LivePictures.h"
#include "platform/Resources.h"
#include "util/Log.h"

namespace lumi {

// One open video: the container, its picture and sound decoders, and the
// conversions to RGBA and to the sound stream's samples.
class VideoPlayer::Decoder {
 public:
  // These calls accept null pointers, so a Decoder that Open gave up on halfway is released here
  // as well.
  ~Decoder() {
    av_frame_free(&frame_);
    av_packet_free(&packet_);
    if (scale_ != nullptr) sws_freeContext(scale_);
    swr_free(&resample_);
    avcodec_free_context(&video_);
    avcodec_free_context(&audio_);
    avformat_close_input(&format_);
  }

  static std::unique_ptr<Decoder> Open(const std::string& path, std::string* error) {
    auto d = std::make_unique<Decoder>();
    if (avformat_open_input(&d->format_, path.c_str(), nullptr, nullptr) < 0) {
      *error = "cannot open " + path;
      return nullptr;
    }
    if (avformat_find_stream_info(d->format_, nullptr) < 0) {
      *error = "cannot read the streams of " + path;
      return nullptr;
    }
    d->videoIndex_ = av_find_best_stream(d->format_, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (d->videoIndex_ < 0 || !openCodec(d->format_->streams[d->videoIndex_], &d->video_)) {
      *error = "no picture to decode in " + path;
      return nullptr;
    }
    d->audioIndex_ = av_find_best_stream(d->format_, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    // Sound is optional: a missing or undecodable track leaves the index at -1 and the video plays
    // silently, whereas a missing picture fails the opening.
    if (d->audioIndex_ >= 0 && !openCodec(d->format_->streams[d->audioIndex_], &d->audio_)) d->audioIndex_ = -1;
    d->width = d->video_->width;
    d->height = d->video_->height;
    // Source and target sizes are equal, so only the pixel format changes.
    d->scale_ = sws_getContext(d->width, d->height, d->video_->pix_fmt, d->width, d->height, AV_PIX_FMT_RGBA, SWS_BILINEAR,
                               nullptr, nullptr, nullptr);
    d->frame_ = av_frame_alloc();
    d->packet_ = av_packet_alloc();
    if (d->scale_ == nullptr || d->frame_ == nullptr || d->packet_ == nullptr) {
      *error = "cannot convert the pictures of " + path;
      return nullptr;
    }
    return d;
  }

  // Sound is converted for this stream from now on.
  void SoundFor(int rate, int channels) {
    // Has to come before the first NextPicture, because the resampler is built from these values
    // at the first sound frame and then kept.
    rate_ = rate;
    channels_ = channels;
  }

  // Decodes up to the next picture (sound met on the way is kept in
  // `sound`); false at the end of the video or on damage.
  bool NextPicture() {
    for (;;) {
      // The decoder is asked for a picture before it is fed, since one packet may yield none or
      // several.
      const int got = avcodec_receive_frame(video_, frame_);
      if (got == 0) {
        const int64_t pts = frame_->best_effort_timestamp == AV_NOPTS_VALUE ? 0 : frame_->best_effort_timestamp;
        // Timestamps count in units of the stream's time base: 45000 at 1/90000 is 0.5 seconds.
        pictureTime = static_cast<double>(pts) * av_q2d(format_->streams[videoIndex_]->time_base);
        // The converter writes whole vector words past a row's end: it gets
        // rows of its own, padded, and the picture takes them tight.
        const int stride = (width * 4 + 63) / 64 * 64;
        scratch_.resize(static_cast<size_t>(stride) * static_cast<size_t>(height) + 64);
        uint8_t* planes[1] = {scratch_.data()};
        const int strides[1] = {stride};
        sws_scale(scale_, frame_->data, frame_->linesize, 0, height, planes, strides);
        const auto row = static_cast<size_t>(width) * 4;
        rgba.resize(row * static_cast<size_t>(height));
        for (int y = 0; y < height; ++y) {
          std::memcpy(rgba.data() + row * static_cast<size_t>(y), scratch_.data() + static_cast<size_t>(stride) * static_cast<size_t>(y), row);
        }
        av_frame_unref(frame_);
        return true;
      }
      // EAGAIN means the decoder wants another packet. Other results, or EAGAIN after the end,
      // finish the video.
      if (got != AVERROR(EAGAIN) || ended_) return false;
      if (av_read_frame(format_, packet_) < 0) {
        // The end: what the decoders still hold comes out.
        ended_ = true;
        // A null packet puts the decoder into draining, so the next turns of the loop fetch its
        // remaining pictures until it reports the end.
        avcodec_send_packet(video_, nullptr);
        if (audio_ != nullptr) {
          avcodec_send_packet(audio_, nullptr);
          drainSound();
        }
        continue;
      }
      if (packet_->stream_index == videoIndex_) {
        avcodec_send_packet(video_, packet_);
      } else if (packet_->stream_index == audioIndex_) {
        // Sound frames are received into the same frame_ as pictures, which is free at this point
        // because no picture is being held.
        if (avcodec_send_packet(audio_, packet_) == 0) drainSound();
      }
      // Releases the packet on each turn, including those of streams that are not played.
      av_packet_unref(packet_);
    }
  }

  int width = 0, height = 0;
  double pictureTime = 0;
  // Rows lie tight, width * 4 bytes each, and are overwritten by the next NextPicture.
  std::vector<uint8_t> rgba;
  std::vector<int16_t> sound;  // interleaved, not yet handed on

 private:
  // On failure the context may stay allocated in the caller's pointer; the destructor frees it.
  static bool openCodec(AVStream* stream, AVCodecContext** context) {
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (codec == nullptr) return false;
    *context = avcodec_alloc_context3(codec);
    if (*context == nullptr || avcodec_parameters_to_context(*context, stream->codecpar) < 0) return false;
    (*context)->thread_count = 1;
    return avcodec_open2(*context, codec, nullptr) == 0;
  }

  void drainSound() {
    while (avcodec_receive_frame(audio_, frame_) == 0) {
      // Created at the first frame, which tells the source layout, format and rate.
      if (resample_ == nullptr) {
        AVChannelLayout out{};
        av_channel_layout_default(&out, channels_);
        if (swr_alloc_set_opts2(&resample_, &out, AV_SAMPLE_FMT_S16, rate_, &frame_->ch_layout,
                                static_cast<AVSampleFormat>(frame_->format), frame_->sample_rate, 0, nullptr) < 0 ||
            swr_init(resample_) < 0) {
          swr_free(&resample_);
          av_frame_unref(frame_);
          return;
        }
      }
      // An upper bound per channel: the buffer grows to it and is then cut to what was made. With
      // room for 1200, 1115 made and two channels, it grows by 2400 values and keeps 2230. A
      // failed conversion keeps none.
      const int room = swr_get_out_samples(resample_, frame_->nb_samples);
      const size_t before = sound.size();
      sound.resize(before + static_cast<size_t>(room) * static_cast<size_t>(channels_));
      uint8_t* out[1] = {reinterpret_cast<uint8_t*>(sound.data() + before)};
      const int made = swr_convert(resample_, out, room, const_cast<const uint8_t**>(frame_->extended_data), frame_->nb_samples);
      sound.resize(before + static_cast<size_t>(std::max(made, 0)) * static_cast<size_t>(channels_));
      av_frame_unref(frame_);
    }
  }

  std::vector<uint8_t> scratch_;
  AVFormatContext* format_ = nullptr;
  AVCodecContext* video_ = nullptr;
  AVCodecContext* audio_ = nullptr;
  int videoIndex_ = -1, audioIndex_ = -1;
  SwsContext* scale_ = nullptr;
  SwrContext* resample_ = nullptr;
  AVFrame* frame_ = nullptr;
  AVPacket* packet_ = nullptr;
  int rate_ = 44100, channels_ = 2;
  bool ended_ = false;
};

VideoPlayer::VideoPlayer() = default;

// Copies only what to play and where to show it. The copy has no decoder or sound stream from the
// original and needs its own Prepare.
VideoPlayer::VideoPlayer(const VideoPlayer& other)
    : ComponentOf<VideoPlayer>(other), video(other.video), pictureName(other.pictureName) {}

VideoPlayer::~VideoPlayer() {
  // A video still opening is waited for here, never left to run on.
  if (opening_.valid()) opening_.wait();
}

void VideoPlayer::Prepare() {
  Stop();
  // An earlier opening is waited for and dropped, never taken for this one.
  if (opening_.valid()) opening_.get();
  decoder_.reset();
  prepared_ = finished_ = false;
  error_.clear();
  time_ = 0;
  pictures_ = 0;
  const auto path = Resources::Find(video);
  if (!path) {
    // No opening is started here, so IsPrepared stays false until another Prepare.
    error_ = "no video \"" + video + "\"";
    logging::warning(error_);
    return;
  }
  // The task captures the path by value and touches no member, so it shares nothing with the
  // player until the future is taken.
  opening_ = std::async(std::launch::async, [file = path->string()]() -> std::unique_ptr<Decoder> {
    std::string why;
    auto decoder = Decoder::Open(file, &why);
    if (!decoder) logging::warning("the video cannot be played: " + why);
    return decoder;
  });
}

bool VideoPlayer::IsPrepared() {
  if (prepared_) return true;
  // A wait of zero seconds only polls, so a frame is never held up by the opening.
  if (!opening_.valid() || opening_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return false;
  // Taking the result leaves the future invalid, so after a failure later calls return false
  // without trying again.
  decoder_ = opening_.get();
  if (!decoder_) {
    error_ = "the video \"" + video + "\" cannot be played";
    return false;
  }
  sound_ = Audio::Current().OpenStream();
  // The rate and channels must be known before NextPicture, which may already decode sound on its
  // way to the first picture.
  decoder_->SoundFor(sound_->Rate(), sound_->Channels());
  if (!decoder_->NextPicture()) {
    error_ = "the video \"" + video + "\" has no picture";
    decoder_.reset();
    return false;
  }
  // The first picture is there to see while the panel fades in.
  showNextPicture();
  prepared_ = true;
  return true;
}

// Needs a decoded picture waiting in the decoder. It publishes that one and decodes the following
// one, so finished_ is set as soon as the last picture is shown.
void VideoPlayer::showNextPicture() {
  LivePictures::Publish(pictureName, decoder_->width, decoder_->height, decoder_->rgba);
  ++pictures_;
  if (!decoder_->NextPicture()) finished_ = true;
}

void VideoPlayer::Play() {
  // A call made before the video is ready is not remembered; the caller has to call again.
  if (!IsPrepared() || finished_) return;
  playing_ = true;
}

// Keeps the decoder and the time reached, so Play can carry on with the pictures from there.
void VideoPlayer::Stop() {
  playing_ = false;
  if (sound_) sound_->Stop();
}

int VideoPlayer::Width() const { return decoder_ ? decoder_->width : 0; }
int VideoPlayer::Height() const { return decoder_ ? decoder_->height : 0; }
size_t VideoPlayer::SoundFramesPlayed() const { return sound_ ? sound_->PushedFrames() : 0; }

void VideoPlayer::Update(float dt) {
  if (!playing_ || !decoder_) return;
  // After a long frame several pictures are published in a row to catch up. With pictures 0.04 s
  // apart, a first dt of 0.1 shows those at 0.04 and 0.08 and leaves the one at 0.12 waiting.
  time_ += dt;
  while (!finished_ && decoder_->pictureTime <= time_) showNextPicture();
  // The sound decoded so far goes out at once; the stream plays it in time.
  if (!decoder_->sound.empty()) {
    // Push counts frames, one sample for each channel, so 2230 stereo values are 1115 frames.
    sound_->Push(decoder_->sound.data(), decoder_->sound.size() / static_cast<size_t>(sound_->Channels()));
    decoder_->sound.clear();
  }
  // Ends without calling Stop, so the sound stream is not told to stop when the last picture
  // appears.
  if (finished_) playing_ = false;
}

void VideoPlayer::OnDestroy() {
  // An opening still under way is not awaited here but in the destructor.
  Stop();
  LivePictures::Remove(pictureName);
}

}  // namespace lumi
