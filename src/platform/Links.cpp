/*
 * Reduces a link to a form that may be opened and passes it to the session's opener, by default a
 * spawned xdg-open. Open goes through Normalise first, and an empty result means refused. The
 * opener is replaced and read under a mutex, and SetOpener returns the old one so that a Recorder
 * can put it back.
 */
#include "platform/Links.h"

#include <spawn.h>
#include <sys/wait.h>

#include <mutex>
#include <thread>

#include "platform/Session.h"
#include "util/Log.h"

extern char** environ;

namespace lumi {
namespace {

// The session's way out to a browser.
struct OpenerState {
  static constexpr int TEARDOWN = Session::SERVICES;
  std::mutex mutex;
  Links::Opener opener = &Links::OpenWithXdg;
};

OpenerState& openerState() { return Session::Current().state<OpenerState>(); }
std::mutex& openerMutex() { return openerState().mutex; }
Links::Opener& opener() { return openerState().opener; }

bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

bool plainText(const std::string& url) {
  // Unsigned, so bytes of 0x80 and above pass; as negative chars they would fall under the 0x20
  // limit.
  for (unsigned char c : url) {
    if (c <= 0x20 || c == 0x7F) return false;
  }
  return !url.empty() && url.size() <= 2048;
}

}  // namespace

std::string Links::Normalise(const std::string& url) {
  if (!plainText(url)) return {};
  if (startsWith(url, "https://") || startsWith(url, "http://") || startsWith(url, "mailto:")) return url;
  // The prefix is 17 characters long, so what follows its question mark, such as id=x, is carried
  // over.
  if (startsWith(url, "market://details?")) return "https://play.google.com/store/apps/details?" + url.substr(17);
  if (startsWith(url, "itms-apps://")) return "https://" + url.substr(12);
  return {};
}

bool Links::Open(const std::string& url) {
  const std::string target = Normalise(url);
  if (target.empty()) {
    logging::warning("refused to open a link that is not a web, store or mail address");
    return false;
  }
  Opener o;
  {
    std::lock_guard<std::mutex> lock(openerMutex());
    // Copied so the call below runs unlocked; an opener calling SetOpener would otherwise
    // deadlock.
    o = opener();
  }
  return o ? o(target) : false;
}

Links::Opener Links::SetOpener(Opener o) {
  std::lock_guard<std::mutex> lock(openerMutex());
  Opener previous = std::move(opener());
  opener() = std::move(o);
  return previous;
}

bool Links::OpenWithXdg(const std::string& url) {
  std::string program = "xdg-open";
  std::vector<char*> argv{program.data(), const_cast<char*>(url.c_str()), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv.data(), environ) != 0) {
    logging::warning("could not start xdg-open to open a link");
    return false;
  }
  // Reap the child without blocking the game.
  std::thread([pid] {
    int status = 0;
    waitpid(pid, &status, 0);
  }).detach();
  // Means only that the process started, not that a page opened.
  return true;
}

Links::Recorder::Recorder() {
  previous_ = SetOpener([this](const std::string& url) {
    opened_.push_back(url);
    return true;
  });
}

// Nested recorders must end in reverse order, or an ended one is installed again.
Links::Recorder::~Recorder() { SetOpener(previous_); }

}  // namespace lumi
