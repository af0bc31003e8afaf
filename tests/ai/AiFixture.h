#pragma once
// The shipped data loaded once per test binary, and resource folders a test
// can fill with files of its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "ai/AIData.h"
#include "ai/Statistics.h"
#include "engine/AppConfig.h"
#include "engine/Bits.h"
#include "engine/Game.h"
#include "platform/Resources.h"
#include "support/TestSupport.h"
#include "util/Message.h"

namespace lumi::test {

inline void loadShippedData() {
  static const bool loaded = [] {
    AIData::load();
    return true;
  }();
  (void)loaded;
}

// Points the resources at a temporary folder for the test's lifetime; the
// shipped tables are loaded again afterwards.
class ScratchResources {
 public:
  ScratchResources() : previous_(Resources::Root()) { Resources::SetRoot(dir_.path()); }
  ~ScratchResources() {
    Resources::SetRoot(previous_);
    AIData::load();
  }
  void write(const std::string& file, const std::string& bytes) {
    const auto path = dir_.path() / file;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }
  void write(const std::string& file, const Message& m) {
    const Bytes b = m.returnBytes();
    write(file, std::string(b.begin(), b.end()));
  }

 private:
  TempDir dir_;
  std::filesystem::path previous_;
};

class AiTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    loadShippedData();
    // The reset left no odds cached; the tables are built afresh.
    Statistics::Init();
    Game::SetTableBlinds(1);
    Game::random().setSeed(4242);
    Bits::Singleton().setSeed(99);
  }
};

}  // namespace lumi::test
