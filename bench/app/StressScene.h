#pragma once
// The frame benchmark's scene: a full table's worth of moving objects (about
// 300 sprites and 40 labels) on a felt, built into the current scene.

namespace lumi::bench {

void BuildStressScene();

}  // namespace lumi::bench
