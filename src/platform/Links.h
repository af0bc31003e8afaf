#pragma once
// Opening links in the browser, the app store or the mail client. Links can
// come from the league server, so only plain web, store and mail addresses are
// opened, and they go to the opener as one argument, never through a shell.
#include <functional>
#include <string>
#include <vector>

namespace lumi {

class Links {
 public:
  using Opener = std::function<bool(const std::string& url)>;

  // True when the link was handed to the opener.
  static bool Open(const std::string& url);

  // What Open hands over: store links become their web pages on a desktop;
  // the empty text when the link is refused.
  static std::string Normalise(const std::string& url);

  // The default opener runs xdg-open; tests install a recorder.
  static Opener SetOpener(Opener opener);
  static bool OpenWithXdg(const std::string& url);

  // A recorder for tests: installs itself and keeps every opened link.
  class Recorder {
   public:
    Recorder();
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;
    const std::vector<std::string>& opened() const { return opened_; }

   private:
    Opener previous_;
    std::vector<std::string> opened_;
  };
};

}  // namespace lumi
