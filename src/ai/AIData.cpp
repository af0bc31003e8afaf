#include "ai/AIData.h"

#include <stdexcept>

#include "ai/Charts.h"
#include "ai/Opponents.h"
#include "ai/Range.h"
#include "ai/State.h"
#include "ai/Statistics.h"
#include "util/Log.h"

namespace lumi {

bool AIData::loaded_ = false;

void AIData::ensureLoaded() {
  if (!loaded_) load();
}

void AIData::load() {
  loaded_ = false;
  Range::init();
  Charts::init();
  State::init();
  Statistics::Reset();
  Statistics::Init();
  Opponents::LoadShipped();
  loaded_ = true;
}

bool AIData::tryLoad(std::string& error) {
  try {
    load();
    return true;
  } catch (const std::exception& e) {
    error = e.what();
    logging::error(std::string("the computer opponents' data could not be loaded: ") + e.what());
    return false;
  }
}

}  // namespace lumi
