#include "platform/web/WebLeague.h"

#include <emscripten.h>
#include <emscripten/threading.h>

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

#include "league/TcpClient.h"
#include "platform/Settings.h"

// Whether the page came over https (a worker's location is the page's origin).
EM_JS(int, lumi_page_is_https, (), { return self.location.protocol === 'https:' ? 1 : 0; });

namespace lumi::web {
namespace {

// Shared by the waiting request thread and the page's completion, which
// may come after the waiter gave up: the last of the two frees it.
struct Pending {
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;
  int status = 0;
  int closeCode = 0;
  Bytes reply;
  std::string url;
  Bytes frame;
};

// The page's own scheme decides: a page that came over https may only open
// wss (the browser refuses anything else from it), and one that came in the
// clear (local play, a phone on a home network) gains nothing from TLS to
// the league, so it speaks ws unless "league.tls" is "on".
std::string urlFor(const LeagueExchangeRequest& r) {
  const bool secure = lumi_page_is_https() != 0 || Settings::Get("league.tls") == "on";
  const bool v6 = r.host.find(':') != std::string::npos;
  return std::string(secure ? "wss://" : "ws://") + (v6 ? "[" + r.host + "]" : r.host) + ":" + std::to_string(r.port) + "/";
}

}  // namespace
}  // namespace lumi::web

// The page's answer (lumi.js, on the page's thread): status 0 with the reply
// message (malloc'd, taken here), 1 closed or refused (with the close code),
// 2 out of time.
extern "C" EMSCRIPTEN_KEEPALIVE void lumi_league_done(void* holder, int status, int closeCode, uint8_t* reply, int size) {
  auto* shared = static_cast<std::shared_ptr<lumi::web::Pending>*>(holder);
  {
    lumi::web::Pending& p = **shared;
    std::lock_guard<std::mutex> lock(p.mutex);
    p.status = status;
    p.closeCode = closeCode;
    if (reply != nullptr && size > 0) p.reply.assign(reply, reply + size);
    p.finished = true;
  }
  (*shared)->done.notify_all();
  free(reply);
  delete shared;
}

namespace lumi::web {

Bytes BrowserLeagueExchange(const LeagueExchangeRequest& request) {
  // The page's thread must go back to the browser for the socket's events.
  if (emscripten_is_main_runtime_thread()) throw NetworkFailure("league requests are made from the page's own thread");
  const auto now = std::chrono::steady_clock::now();
  if (request.deadline <= now) throw NetworkFailure("no time left for the request");
  const int64_t leftMs = std::chrono::duration_cast<std::chrono::milliseconds>(request.deadline - now).count();
  // The reply comes in one message, so one wait for it: the read bound and
  // the request's deadline, whichever ends first.
  const int totalMs = static_cast<int>(std::min<int64_t>(leftMs, int64_t{request.connectMs} + request.readMs));
  auto pending = std::make_shared<Pending>();
  pending->url = urlFor(request);
  pending->frame = request.frame;
  auto* holder = new std::shared_ptr<Pending>(pending);
  MAIN_THREAD_ASYNC_EM_ASM({ LumiLeague.exchange($0, UTF8ToString($1), $2, $3, $4, $5); }, holder, pending->url.c_str(),
                           pending->frame.data(), static_cast<int>(pending->frame.size()), request.connectMs, totalMs);
  std::unique_lock<std::mutex> lock(pending->mutex);
  // The page ends every exchange by its own timers; this bound only keeps a
  // page that never answers (closing down) from holding the thread.
  if (!pending->done.wait_for(lock, std::chrono::milliseconds(totalMs + 2000), [&] { return pending->finished; })) {
    throw NetworkFailure("the page never answered the league request");
  }
  if (pending->status == 0) return std::move(pending->reply);
  if (pending->status == 2) throw NetworkFailure("no reply from " + pending->url + " in time");
  throw NetworkFailure("the connection to " + pending->url + " closed without a reply (" + std::to_string(pending->closeCode) + ")");
}

}  // namespace lumi::web
