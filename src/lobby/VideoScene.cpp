#include "lobby/VideoScene.h"

#include "lobby/StreamVideo.h"
#include "platform/Keys.h"
#include "platform/Scenes.h"
#include "platform/Util.h"
#include "ui/RedCloseBox.h"
#include "ui/Widgets.h"

namespace lumi {

void VideoScene::Build() {
  SceneObject* root = Scenes::CreateRoot(SCENE.str());
  SceneObject* cam = root->AddChild("Camera");
  cam->Add<Camera>()->background = {0.02f, 0.03f, 0.04f, 1};
  SceneObject* canvas = root->AddChild("Canvas");
  canvas->Add<Canvas>();
  const Vec2 centre{0.5f, 0.5f};

  SceneObject* panel = widgets::Element(canvas, "Panel", centre, {0, 0}, {720, 1280});
  auto* group = panel->Add<CanvasGroup>();
  auto* backdrop = panel->Add<Sprite>();
  backdrop->drawBlank = true;
  backdrop->color = {0, 0, 0, 1};
  // The video's own shape (9 by 16), as large as the screen allows.
  SceneObject* picture = widgets::Element(panel, "Image", centre, {0, -10}, {630, 1120});
  auto* image = picture->Add<Sprite>();
  image->raycastTarget = false;

  auto* player = panel->Add<VideoPlayer>();
  player->video = VIDEO;
  auto* stream = root->Add<StreamVideo>();
  stream->image = image;
  stream->videoPlayer = player;
  stream->panel = group;
  stream->animator = root->AddChild("Animator")->Add<CustomAnimator>();

  // Outside the panel: usable before the video shows, and if it never does.
  RedCloseBox* close = RedCloseBox::Make(canvas, {1, 1}, {-56, -56});
  Util::AddEventTriggerListener(close->object(), PointerEventType::Click, [stream] { stream->StopVideo(); });
  // Esc does what the close box does.
  KeyMap::Map(Key::Escape, CLOSE_ACTION);
  KeyActions::Bind(CLOSE_ACTION, root, [stream, close] {
    stream->StopVideo();
    close->Close();
  });
}

void VideoScene::Register() { Scenes::Register(SCENE, &VideoScene::Build); }

}  // namespace lumi
