#pragma once
// Sound in the browser build: each clip's file handed to the page once and
// decoded by Web Audio, then played at the loudness its depth gives. The
// page's audio starts with the player's first touch, key or click, as
// browsers require; sounds asked for before that stay silent.
#include <set>
#include <string>

#include "platform/Audio.h"

namespace lumi::web {

class WebAudio : public Audio {
 public:
  void Play(const std::string& clip, float depth) override;

 private:
  std::set<std::string> loaded_, missing_;
};

}  // namespace lumi::web
