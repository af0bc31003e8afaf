// The strategy video screen pushed by name: the video is prepared, fades in
// over a second, decodes pictures that change as it plays and hands its
// sound to the platform audio; the close box (or Esc) stops it and returns.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "lobby/StreamVideo.h"
#include "lobby/VideoScene.h"
#include "platform/Keys.h"
#include "platform/LivePictures.h"
#include "ui/RedCloseBox.h"
#include "ui/UiFixture.h"

namespace lumi {
namespace {

// The silent player, keeping the streams it opened.
class StreamAudio : public SilentAudio {
 public:
  std::shared_ptr<AudioStream> OpenStream() override {
    auto stream = std::make_shared<SilentAudioStream>();
    streams.push_back(stream);
    return stream;
  }
  std::vector<std::shared_ptr<SilentAudioStream>> streams;
};

class VideoTest : public test::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    sound = std::make_shared<StreamAudio>();
    Audio::Set(sound);
    VideoScene::Register();
    Scenes::LoadNow(STARTUP);
    SceneStack::PushScene(TABLES);
    frames(1);
  }
  StreamVideo* stream() {
    SceneObject* root = Scenes::FindRoot(VideoScene::SCENE);
    return root != nullptr ? root->Get<StreamVideo>() : nullptr;
  }
  // Frames until the video is prepared; opening runs on a thread of its own.
  bool untilPrepared() {
    for (int i = 0; i < 500 && stream()->Waiting(); ++i) {
      frames(1);
      if (stream()->Waiting()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return !stream()->Waiting();
  }
  static double greenShare(const LivePicture& p) {
    int green = 0, all = 0;
    for (size_t i = 0; i + 3 < p.rgba.size(); i += 4 * 97, ++all) {
      green += p.rgba[i + 1] > p.rgba[i] + 30 && p.rgba[i + 1] > p.rgba[i + 2] + 20 ? 1 : 0;
    }
    return all > 0 ? static_cast<double>(green) / all : 0;
  }
  std::shared_ptr<StreamAudio> sound;
};

TEST_F(VideoTest, PushedByNameItFadesInPlaysAndItsCloseBoxStopsItAndReturns) {
  ASSERT_TRUE(SceneStack::PushScene(VideoScene::SCENE));
  frames(2);
  ASSERT_EQ(Scenes::CurrentName(), VideoScene::SCENE);
  StreamVideo* video = stream();
  ASSERT_NE(video, nullptr);
  // It starts clear, waiting for the player (which opens the file on a thread
  // of its own: on a busy machine it may already be ready a frame later).
  if (video->Waiting()) {
    EXPECT_EQ(video->panel->alpha, 0.0f);
  } else {
    EXPECT_LT(video->panel->alpha, 0.1f);
  }
  ASSERT_TRUE(untilPrepared());
  ASSERT_TRUE(video->videoPlayer->Error().empty()) << video->videoPlayer->Error();
  EXPECT_EQ(video->image->pictureName, video->videoPlayer->pictureName);
  EXPECT_TRUE(video->videoPlayer->IsPlaying());
  const auto first = LivePictures::Get(video->image->pictureName);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->width, 360);
  EXPECT_EQ(first->height, 640);
  EXPECT_GT(greenShare(*first), 0.5) << "the felt is the decoded picture's ground";

  // Half a second: half faded in, about fifteen pictures on.
  frames(30);
  EXPECT_GT(video->panel->alpha, 0.35f);
  EXPECT_LT(video->panel->alpha, 0.65f);
  const auto later = LivePictures::Get(video->image->pictureName);
  EXPECT_GT(later->version, first->version);
  EXPECT_NE(later->rgba, first->rgba) << "the pictures change as it plays";
  EXPECT_GE(video->videoPlayer->PicturesShown(), 14);
  frames(31);
  EXPECT_EQ(video->panel->alpha, 1.0f);
  ASSERT_EQ(sound->streams.size(), 1u);
  EXPECT_GT(sound->streams[0]->PushedFrames(), 44100u / 2) << "its sound reaches the platform audio";

  SceneObject* close = Scenes::FindRoot(VideoScene::SCENE)->FindDeep("RedCloseBox");
  ASSERT_NE(close, nullptr);
  ASSERT_TRUE(tap(close));
  EXPECT_FALSE(video->videoPlayer->IsPlaying());
  EXPECT_TRUE(sound->streams[0]->stopped());
  frames(1);
  EXPECT_EQ(Scenes::CurrentName(), "Tables");
  EXPECT_EQ(SceneStack::scenes(), (std::vector<std::string>{"Tables", "Startup"}));
  EXPECT_EQ(taps["Tables"], 0);
}

TEST_F(VideoTest, StoppedItHoldsItsPictureAndPlaysToItsEndOtherwise) {
  ASSERT_TRUE(SceneStack::PushScene(VideoScene::SCENE));
  frames(2);
  ASSERT_TRUE(untilPrepared());
  VideoPlayer* player = stream()->videoPlayer;
  frames(20);
  ASSERT_TRUE(player->IsPlaying());
  stream()->StopVideo();
  const int shown = player->PicturesShown();
  EXPECT_GE(shown, 10);
  frames(30);
  EXPECT_EQ(player->PicturesShown(), shown);

  // Played again from the start, to the end: every picture, then it ends.
  stream()->Play();
  ASSERT_TRUE(untilPrepared());
  for (int i = 0; i < 60 * 10 && !player->Finished(); ++i) frames(1);
  EXPECT_TRUE(player->Finished());
  EXPECT_FALSE(player->IsPlaying());
  EXPECT_GT(player->PicturesShown(), 30 * 5) << "a video of more than five seconds at 30 pictures a second";
}

TEST_F(VideoTest, AVideoThatIsNotThereStaysHiddenAndTheScreenStillCloses) {
  ASSERT_TRUE(SceneStack::PushScene(VideoScene::SCENE));
  frames(2);
  StreamVideo* video = stream();
  video->videoPlayer->video = "videos/no_such_video";
  video->Play();
  ASSERT_TRUE(untilPrepared());
  EXPECT_FALSE(video->videoPlayer->Error().empty());
  frames(70);
  EXPECT_EQ(video->panel->alpha, 0.0f);
  ASSERT_TRUE(tap(Scenes::FindRoot(VideoScene::SCENE)->FindDeep("RedCloseBox")));
  frames(1);
  EXPECT_EQ(Scenes::CurrentName(), "Tables");
}

TEST_F(VideoTest, EscStopsItAndReturnsAsTheCloseBoxDoes) {
  ASSERT_TRUE(SceneStack::PushScene(VideoScene::SCENE));
  frames(2);
  ASSERT_TRUE(untilPrepared());
  frames(10);
  ASSERT_TRUE(stream()->videoPlayer->IsPlaying());
  EXPECT_TRUE(KeyInput::Press(Key::Escape));
  EXPECT_FALSE(stream()->videoPlayer->IsPlaying());
  EXPECT_TRUE(sound->streams.back()->stopped());
  frames(1);
  EXPECT_EQ(Scenes::CurrentName(), "Tables");
  EXPECT_EQ(SceneStack::scenes(), (std::vector<std::string>{"Tables", "Startup"}));
}

}  // namespace
}  // namespace lumi
