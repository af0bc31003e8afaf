// lumileague: the league server of Lumivale Poker.
#include <pthread.h>
#include <sys/resource.h>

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

}  // namespace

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
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  std::signal(SIGPIPE, SIG_IGN);
  raiseDescriptorLimit();

  try {
    // One session for each database thread: the network threads never wait on storage.
    config.database.poolSize = static_cast<size_t>(config.listener.effectiveDatabaseThreads());
    auto db = Database::Open(config.db, config.database);
    MigrateSchema(*db);
    LeagueService service(*db, config.league, [] {
      return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    });
    RequestHandler handler(service, config.pointsKey);
    LeagueListener listener(config.listener, handler);
    listener.Start();

    bool exposed = false;
    for (const auto& a : config.listener.listen) exposed = exposed || !loopback(a);
    for (const auto& a : config.listener.tlsListen) exposed = exposed || !loopback(a);
    if (exposed && config.pointsKey == protocol::LOCAL_POINTS_KEY) {
      logging::warning("serving beyond this machine with the local-play points key; set league.points_key");
    }
    std::string endpoints;
    const auto bound = listener.Endpoints();
    for (size_t i = 0; i < bound.size(); ++i) {
      endpoints += (endpoints.empty() ? "" : " ") + bound[i] + (i >= config.listener.listen.size() ? " (TLS)" : "");
    }
    logging::info("database " + db->description() + ", schema version " + std::to_string(SchemaVersion(*db)));
    logging::info(std::to_string(config.listener.threads) + " network threads, " + std::to_string(config.listener.effectiveDatabaseThreads()) +
                  " database threads");
    std::printf("lumileague listening on %s\n", endpoints.c_str());
    std::fflush(stdout);

    int signal = 0;
    sigwait(&stopSignals, &signal);
    logging::info(std::string("stopping on ") + (signal == SIGINT ? "SIGINT" : "SIGTERM"));
    listener.Stop();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "lumileague: %s\n", e.what());
    return 1;
  }
  return 0;
}
