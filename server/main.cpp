// lumileague: the league server of Lumivale Poker.
#include <netdb.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <chrono>
#include <csignal>
#include <cstdio>

#include "ServerConfig.h"
#include "db/Schema.h"
#include "league/protocol/LeagueProtocol.h"
#include "util/Log.h"

#ifndef LUMI_VERSION
#define LUMI_VERSION "0.0.0"
#endif

using namespace lumi;
using namespace lumi::server;

namespace {

// Every idle connection holds a descriptor; the default soft limit is often 1024.
void raiseDescriptorLimit() {
  rlimit limit{};
  // A failure here is not fatal: the limit stays as it was and the server starts all the same.
  if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
  }
}

bool loopback(const std::string& address) {
  std::string host;
  int port = 0;
  return SplitHostPort(address, &host, &port) && (host.rfind("127.", 0) == 0 || host == "::1" || host == "localhost");
}

// Binds each address once and lets go, so that an address this machine
// cannot serve is refused before the database is opened (or created).
bool canListenOn(const std::vector<std::string>& addresses, std::string* error) {
  for (const auto& address : addresses) {
    std::string host;
    int port = 0;
    if (!SplitHostPort(address, &host, &port)) {
      *error = "not a HOST:PORT address: \"" + address + "\"";
      return false;
    }
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0 || found == nullptr) {
      *error = "cannot listen on " + address + ": no such address";
      return false;
    }
    const int fd = ::socket(found->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    // As the listener binds: several servers may share a port.
    if (fd >= 0) {
      setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
      setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &one, sizeof one);
    }
    const bool bound = fd >= 0 && ::bind(fd, found->ai_addr, found->ai_addrlen) == 0;
    // Saved at once, because close and freeaddrinfo may overwrite errno before the message is
    // built.
    const int why = errno;
    if (fd >= 0) ::close(fd);
    freeaddrinfo(found);
    if (!bound) {
      *error = "cannot listen on " + address + ": " + std::strerror(why);
      return false;
    }
  }
  return true;
}

}  // namespace

// Exits with 0 after help, version or a stop by signal, 2 for bad arguments, and 1 when the server
// cannot start.
int main(int argc, char** argv) {
  ServerConfig config;
  std::string error;
  switch (ParseServerArguments(argc, argv, &config, &error)) {
    case ParseOutcome::Help: std::fputs(ServerUsage().c_str(), stdout); return 0;
    case ParseOutcome::Version: std::printf("lumileague %s\n", LUMI_VERSION); return 0;
    case ParseOutcome::Error:
      std::fprintf(stderr, "lumileague: %s\n\n%s", error.c_str(), ServerUsage().c_str());
      return 2;
    case ParseOutcome::Run: break;
  }

  // The loop threads inherit this mask, so only the main thread takes the signals.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  // Must come before any thread is started. Blocked signals stay pending until sigwait takes them,
  // so a SIGTERM during the migration does not cut it short but stops the server once it is up.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  // A client that hangs up early then makes a write fail with EPIPE, where the default action
  // would end the process.
  std::signal(SIGPIPE, SIG_IGN);
  raiseDescriptorLimit();

  // The trial covers the plain and the WebSocket addresses; tlsListen is not in it.
  std::vector<std::string> plainAddresses = config.listener.listen;
  plainAddresses.insert(plainAddresses.end(), config.listener.webSocketListen.begin(), config.listener.webSocketListen.end());
  if (!canListenOn(plainAddresses, &error)) {
    std::fprintf(stderr, "lumileague: %s\n", error.c_str());
    return 1;
  }

  try {
    // One session for each database thread: the network threads never wait on storage.
    config.database.poolSize = static_cast<size_t>(config.listener.effectiveDatabaseThreads());
    auto db = Database::Open(config.db, config.database);
    MigrateSchema(*db);
    // Service, handler and listener refer to one another in this order and are destroyed in
    // reverse, also when Start throws.
    LeagueService service(*db, config.league, [] {
      return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    });
    RequestHandler handler(service, config.pointsKey);
    LeagueListener listener(config.listener, handler);
    listener.Start();

    bool exposed = false;
    for (const auto& a : config.listener.listen) exposed = exposed || !loopback(a);
    for (const auto& a : config.listener.tlsListen) exposed = exposed || !loopback(a);
    for (const auto& a : config.listener.webSocketListen) exposed = exposed || !loopback(a);
    // Even a loopback WebSocket address counts as exposed when forwarded addresses are in use, as
    // a proxy on this machine then brings in clients from elsewhere.
    exposed = exposed || (config.listener.webSocketForwardedFor && !config.listener.webSocketListen.empty());
    // Only a warning: the server keeps running with that key.
    if (exposed && config.pointsKey == protocol::LOCAL_POINTS_KEY) {
      logging::warning("serving beyond this machine with the local-play points key; set league.points_key");
    }
    std::string endpoints;
    const auto bound = listener.Endpoints();
    // Relies on Endpoints listing plain addresses first, then TLS, then WebSocket. With 2 plain, 1
    // TLS and 1 WebSocket, indices 0 and 1 get no label, 2 gets TLS and 3 gets WebSocket.
    for (size_t i = 0; i < bound.size(); ++i) {
      const size_t plain = config.listener.listen.size(), tls = config.listener.tlsListen.size();
      endpoints += (endpoints.empty() ? "" : " ") + bound[i] + (i >= plain + tls ? " (WebSocket)" : i >= plain ? " (TLS)" : "");
    }
    logging::info("database " + db->description() + ", schema version " + std::to_string(SchemaVersion(*db)));
    logging::info(std::to_string(config.listener.threads) + " network threads, " + std::to_string(config.listener.effectiveDatabaseThreads()) +
                  " database threads");
    std::printf("lumileague listening on %s\n", endpoints.c_str());
    // Into a pipe or file stdout is buffered in blocks, and the line would otherwise sit there
    // until the server stops.
    std::fflush(stdout);

    int signal = 0;
    // The main thread sleeps here while the listener's threads serve. Only the two signals blocked
    // above end the wait.
    sigwait(&stopSignals, &signal);
    logging::info(std::string("stopping on ") + (signal == SIGINT ? "SIGINT" : "SIGTERM"));
    listener.Stop();
  } catch (const std::exception& e) {
    // Reached when opening the database, migrating it or starting the listener throws; what was
    // already built has been destroyed by then.
    std::fprintf(stderr, "lumileague: %s\n", e.what());
    return 1;
  }
  return 0;
}
