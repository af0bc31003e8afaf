/*
 * Checks the environment name, reads and advances a small install record in the data folder, and
 * keeps the outcome as session state behind one mutex. Initialize does the file work on the
 * calling thread with the lock released, then posts the completion callback to the main frame
 * loop. The accessors copy a field out under the lock, so another thread may ask while a start is
 * under way. Reset clears the memory only; the record stays on disk, and the next Initialize
 * counts on from it.
 */
#include "platform/AppServices.h"

#include <mutex>
#include <random>

#include "platform/Clock.h"
#include "platform/DataFolder.h"
#include "platform/FrameLoop.h"
#include "platform/Session.h"
#include "util/Files.h"
#include "util/Log.h"
#include "util/Message.h"

namespace lumi {
namespace {

struct ServiceState {
  std::mutex mutex;
  AppServices::State state = AppServices::State::NotInitialized;
  std::string environment;
  std::string error;
  int64_t launches = 0;
  std::string installId;
};

ServiceState& services() { return Session::Current().state<ServiceState>(); }

// Accepts 1 to 64 characters: "beta-2" passes, "Beta" fails on its capital. The test is by byte,
// so non-ASCII letters fail too.
bool validEnvironment(const std::string& name) {
  if (name.empty() || name.size() > 64) return false;
  for (char c : name) {
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_')) return false;
  }
  return true;
}

std::string newInstallId() {
  std::random_device device;
  static const char* digits = "0123456789abcdef";
  std::string id;
  // Four random bits pick each digit, 128 bits in all. advanceRecord takes any other length than
  // 32 for no id, so the two numbers must change together.
  for (int i = 0; i < 32; ++i) id.push_back(digits[device() & 15]);
  return id;
}

// Reads and advances the install record; the error text is empty on success.
std::string advanceRecord(const std::string& environment, int64_t& launches, std::string& installId) {
  const auto path = DataFolder::Path() / "app-services";
  launches = 0;
  installId.clear();
  int64_t firstStart = Clock::Current().LocalTicks();
  std::string unreadable;
  auto bytes = files::readWhole(path, &unreadable);
  if (!unreadable.empty()) {
    // Something that is no record stands in its place (a folder): set aside.
    const auto aside = DataFolder::KeepDamaged(path);
    logging::warning("the install record cannot be read (" + unreadable + ")" +
                     (aside ? "; kept as " + aside->string() : std::string()));
  }
  if (bytes) {
    try {
      // The reads must keep the order of the writes below. The environment is written last and not
      // read back.
      Message in(std::move(*bytes));
      installId = in.readString();
      firstStart = in.read8Bytes();
      launches = in.read8Bytes();
    } catch (const std::exception&) {
      // A short record can throw after the id was read; clearing it makes this count as a new
      // install.
      installId.clear();
      launches = 0;
    }
  }
  if (installId.size() != 32) installId = newInstallId();
  // Counts the present start: a new record gives 1, a stored 4 gives 5.
  ++launches;
  Message out;
  out.writeString(installId);
  out.write8Bytes(firstStart);
  out.write8Bytes(launches);
  out.writeString(environment);
  const Bytes data = out.returnBytes();
  try {
    files::replaceAtomically(path, data.data(), data.size(), files::PRIVATE_FILE);
  } catch (const std::exception& e) {
    return std::string("cannot write the install record: ") + e.what();
  }
  return {};
}

}  // namespace

void AppServices::Initialize(const std::string& environment, Done done) {
  ServiceState& s = services();
  std::string error;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    s.state = State::Initializing;
    s.environment = environment;
  }
  if (!validEnvironment(environment)) {
    error = "unknown environment name \"" + environment + "\"";
  } else {
    int64_t launches = 0;
    std::string id;
    error = advanceRecord(environment, launches, id);
    // Stored before the state turns to Initialized, so whoever sees that state finds the count and
    // id in place.
    std::lock_guard<std::mutex> lock(s.mutex);
    s.launches = launches;
    s.installId = id;
  }
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    s.state = error.empty() ? State::Initialized : State::Failed;
    s.error = error;
  }
  if (done) {
    FrameLoop::Main().Post([done = std::move(done), error] { done(error.empty(), error); });
  }
}

AppServices::State AppServices::state() {
  std::lock_guard<std::mutex> lock(services().mutex);
  return services().state;
}

std::string AppServices::environment() {
  std::lock_guard<std::mutex> lock(services().mutex);
  return services().environment;
}

std::string AppServices::error() {
  std::lock_guard<std::mutex> lock(services().mutex);
  return services().error;
}

int64_t AppServices::launchCount() {
  std::lock_guard<std::mutex> lock(services().mutex);
  return services().launches;
}

std::string AppServices::installId() {
  std::lock_guard<std::mutex> lock(services().mutex);
  return services().installId;
}

void AppServices::Reset() {
  ServiceState& s = services();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.state = State::NotInitialized;
  s.environment.clear();
  s.error.clear();
  s.launches = 0;
  s.installId.clear();
}

}  // namespace lumi
