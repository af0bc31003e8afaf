// lumileague-load: measures a league server the way the game uses it — one
// SYNC_STATS3 per fresh connection — from many concurrent clients, optionally
// while holding many idle connections open. Either against a running server
// (--target) or against one it starts itself in this process (--db). With
// --bare it measures the bare exchange (bench/server) the same way in the
// same run and prints the league server's share of it.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "BareExchange.h"
#include "ServerConfig.h"
#include "db/Schema.h"
#include "league/protocol/LeagueProtocol.h"
#include "league/protocol/Replies.h"
#include "league/protocol/Requests.h"
#include "net/LeagueListener.h"
#include "util/Log.h"

using namespace lumi;
using namespace lumi::server;
using Clock = std::chrono::steady_clock;

namespace {

// A thread count of 0 means the option was not given; parse accepts nothing below 1 for either, so
// 0 cannot come from the command line.
struct Options {
  std::string target;
  std::string db;
  int clients = 64;
  double seconds = 5;
  int idle = 0;
  int users = 200;
  int serverThreads = 0;
  int databaseThreads = 0;
  bool bare = false;
};

const char* USAGE =
    "usage: lumileague-load (--target HOST:PORT | --db URL) [options]\n"
    "\n"
    "  --target HOST:PORT   a running lumileague\n"
    "  --db URL             start a server in this process on 127.0.0.1 with this\n"
    "                       database (sqlite:PATH or postgresql://...)\n"
    "  --clients N          concurrent clients (64)\n"
    "  --seconds S          how long to measure (5)\n"
    "  --idle N             idle connections held open during the run (0)\n"
    "  --users N            league users to create first (200)\n"
    "  --server-threads N   network threads of the in-process server (its usable cores, at most 8)\n"
    "  --db-threads N       database threads of the in-process server (as the server chooses)\n"
    "  --bare               then the same load on a bare exchange of the same framing\n"
    "                       (a fixed 724-byte reply, no database, as many network threads)\n"
    "\n"
    "Prints requests per second and the p50/p99 latency of SYNC_STATS3 over fresh\n"
    "connections. Exits 1 when a request failed or an idle connection was dropped.\n";

// Returns a connected descriptor that the caller must close, or -1 with nothing left open. The
// host must be a dotted IPv4 address, since inet_pton resolves no names.
int connectTo(const std::string& host, int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  if (::inet_pton(AF_INET, host.c_str(), &addr.sin_addr) != 1 || ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  // A request goes out in two small sends; without this the second could wait for the first to be
  // acknowledged, and that wait would show up in the latencies.
  const int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  // Limits each send and receive to 5 seconds, so a silent server gives a failed request and not a
  // client thread that never joins.
  timeval tv{5, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  return fd;
}

// A stream may deliver the 5 header bytes as 2 and then 3, hence the loop. A close by the peer (0)
// and an error or timeout (-1) both fail, even when part of the data has arrived.
bool readExactly(int fd, uint8_t* out, size_t n) {
  size_t done = 0;
  while (done < n) {
    const ssize_t r = ::recv(fd, out + done, n - done, 0);
    if (r <= 0) return false;
    done += static_cast<size_t>(r);
  }
  return true;
}

// One exchange as the game makes it; the reply's own status, or -1.
int exchange(const std::string& host, int port, const Bytes& body, Bytes* reply = nullptr) {
  const int fd = connectTo(host, port);
  if (fd < 0) return -1;
  const Bytes frame = protocol::requestFrame(body);
  int status = -1;
  uint8_t header[5];
  // MSG_NOSIGNAL turns a connection the server has closed into a failed send; a SIGPIPE would end
  // the whole run. Any short send, short read or other transport status leaves the status at -1.
  if (::send(fd, frame.data(), 4, MSG_NOSIGNAL) == 4 &&
      ::send(fd, frame.data() + 4, frame.size() - 4, MSG_NOSIGNAL) == static_cast<ssize_t>(frame.size() - 4) &&
      readExactly(fd, header, 5) && header[0] == protocol::TRANSPORT_OK) {
    Bytes in(protocol::readUint32(header + 1));
    if (in.size() <= protocol::MAX_REPLY_BODY && readExactly(fd, in.data(), in.size()) && !in.empty()) {
      status = in[0];
      if (reply != nullptr) *reply = std::move(in);
    }
  }
  ::close(fd);
  return status;
}

// Fills o from the command line. False makes main print the usage and exit with 2, for --help as
// for a mistake. Options are checked one by one, and the last line checks what they add up to.
bool parse(int argc, char** argv, Options* o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto next = [&](std::string* out) {
      if (i + 1 >= argc) return false;
      *out = argv[++i];
      return true;
    };
    std::string v;
    if (a == "--help") return false;
    // With its value missing, next fails and control falls through to the general value check
    // below, which fails for the same reason.
    if (a == "--target" && next(&o->target)) continue;
    if (a == "--db" && next(&o->db)) continue;
    if (a == "--bare") {
      o->bare = true;
      continue;
    }
    // Takes the value before the option's name is known, so an unknown option is refused either
    // here, when it comes last, or in the final else.
    if (!next(&v)) return false;
    // Whole numbers only: "4x" or "-1" is a mistake, not 4 or the default.
    auto whole = [&v](int lo, int hi, int* out) {
      int n = 0;
      auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
      // A number too large for an int sets ec. The option is written only after all the checks, so
      // a refused value leaves it unchanged.
      if (v.empty() || ec != std::errc() || end != v.data() + v.size() || n < lo || n > hi) return false;
      *out = n;
      return true;
    };
    if (a == "--clients") {
      if (!whole(1, 4096, &o->clients)) return false;
    } else if (a == "--seconds") {
      char* end = nullptr;
      o->seconds = std::strtod(v.c_str(), &end);
      if (v.empty() || end != v.c_str() + v.size()) return false;
    } else if (a == "--idle") {
      if (!whole(0, 100000, &o->idle)) return false;
    } else if (a == "--users") {
      if (!whole(1, 100000, &o->users)) return false;
    } else if (a == "--server-threads") {
      if (!whole(1, 256, &o->serverThreads)) return false;
    } else if (a == "--db-threads") {
      if (!whole(1, 256, &o->databaseThreads)) return false;
    } else {
      return false;
    }
  }
  // Exactly one of --target and --db must be given: both or neither makes the two sides equal. The
  // bounds on seconds also refuse "nan" and "inf", which strtod accepts.
  return (o->target.empty() != o->db.empty()) && o->clients > 0 && o->clients <= 4096 && o->seconds > 0 && o->seconds <= 600 &&
         o->idle >= 0 && o->idle <= 100000 && o->users > 0 && o->users <= 100000;
}

// Expects ascending values. The index is p times the size, rounded down: for 5 values p 0.50 gives
// 2.5 and so index 2, the middle one. The cap keeps p 1 on the last value, and an empty run gives
// 0.
double percentile(const std::vector<double>& sorted, double p) {
  if (sorted.empty()) return 0;
  const size_t i = std::min(sorted.size() - 1, static_cast<size_t>(p * static_cast<double>(sorted.size())));
  return sorted[i];
}

// The result of one or more measured spans. Only successful requests have a latency, so requests()
// and perSecond() leave the failed ones out.
struct Figures {
  double seconds = 0;
  std::vector<double> latencies;  // ms, sorted by print()
  uint64_t failed = 0;
  size_t requests() const { return latencies.size(); }
  double perSecond() const { return seconds > 0 ? static_cast<double>(latencies.size()) / seconds : 0; }
  // Seconds add up along with the samples, so the rate over several turns is total requests over
  // total time and not a mean of rates.
  void add(Figures&& more) {
    seconds += more.seconds;
    failed += more.failed;
    latencies.insert(latencies.end(), more.latencies.begin(), more.latencies.end());
  }
  // Sorts in place first, as both percentile and the maximum taken from back() depend on the
  // order.
  void print() {
    std::sort(latencies.begin(), latencies.end());
    std::printf("  %.0f requests/s, p50 %.2f ms, p99 %.2f ms, max %.2f ms, %llu failed\n", perSecond(), percentile(latencies, 0.50),
                percentile(latencies, 0.99), latencies.empty() ? 0.0 : latencies.back(), static_cast<unsigned long long>(failed));
  }
};

// o.clients clients, each sending SYNC_STATS3 for a random user over a fresh
// connection, for `seconds` after half a second of warming up.
Figures measure(const Options& o, double seconds, const std::string& host, int port,
                const std::vector<std::pair<std::string, std::string>>& users) {
  // The two flags steer the clients: measuring opens and closes the counted window, stop ends the
  // loops. Each client writes only its own slot in latencies and errors, both sized before the
  // first thread starts, so no lock is needed.
  std::atomic<bool> measuring{false}, stop{false};
  std::vector<std::vector<double>> latencies(static_cast<size_t>(o.clients));
  std::vector<uint64_t> errors(static_cast<size_t>(o.clients), 0);
  std::vector<std::thread> clients;
  for (int c = 0; c < o.clients; ++c) {
    clients.emplace_back([&, c] {
      // A seed fixed by the client's number gives client 0 seed 1 and client 1 seed 7920: clients
      // differ, but each draws its users in the same order in every call.
      std::mt19937 pick(static_cast<unsigned>(c) * 7919u + 1);
      auto& mine = latencies[static_cast<size_t>(c)];
      // Keeps the vector from growing, and copying itself, inside the measured loop until 200000
      // samples.
      mine.reserve(200000);
      while (!stop.load(std::memory_order_relaxed)) {
        // users must not be empty, or the remainder would divide by zero; main creates at least
        // one.
        const auto& [user, secret] = users[pick() % users.size()];
        const Bytes request = protocol::SyncStatsRequest{user, "0_0", secret}.encode().returnBytes();
        // The clock starts after the request body is encoded, and the time covers connecting,
        // sending, reading the reply and closing.
        const auto start = Clock::now();
        const int status = exchange(host, port, request);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        // What counts is when a request ends: one begun during the warm-up that ends inside the
        // window is kept with its full latency, and one that ends after the window is dropped,
        // failed or not.
        if (!measuring.load(std::memory_order_relaxed)) continue;
        if (status == protocol::SUCCESS) {
          mine.push_back(ms);
        } else {
          ++errors[static_cast<size_t>(c)];
        }
      }
    });
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // warm up
  const auto begin = Clock::now();
  measuring = true;
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  measuring = false;
  // Uses the time that really passed, because sleep_for may run longer than asked and the rate
  // would come out too high.
  const double elapsed = std::chrono::duration<double>(Clock::now() - begin).count();
  stop = true;
  // The vectors below may be read only once every client has finished writing to them.
  for (auto& t : clients) t.join();

  Figures f;
  for (size_t c = 0; c < latencies.size(); ++c) {
    f.latencies.insert(f.latencies.end(), latencies[c].begin(), latencies[c].end());
    f.failed += errors[c];
  }
  f.seconds = elapsed;
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!parse(argc, argv, &o)) {
    std::fputs(USAGE, stderr);
    return 2;
  }
  // Each idle connection takes a descriptor, and with --db both of its ends are in this process:
  // 5000 idle connections need 10000 descriptors.
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) == 0) {
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
  }
  logging::setThreshold(logging::Level::Warning);

  // The server under test, when this process runs it.
  std::unique_ptr<Database> db;
  // Declared in the order they are built, so they are destroyed the other way round: the listener
  // goes before the handler it calls, the handler before the service, and the service before the
  // database.
  std::unique_ptr<LeagueService> service;
  std::unique_ptr<RequestHandler> handler;
  std::unique_ptr<LeagueListener> listener;
  std::string host;
  int port = 0;
  if (!o.db.empty()) {
    const int threads = o.serverThreads > 0 ? o.serverThreads : std::clamp(UsableCores(), 1, 8);
    ListenerOptions lo;
    lo.threads = threads;
    lo.databaseThreads = o.databaseThreads > 0 ? o.databaseThreads : DefaultDatabaseThreads(o.db, threads);
    try {
      DatabaseOptions dbo;
      // The thread counts must be set in lo before it is asked for the effective number, so that
      // sessions and database threads match.
      dbo.poolSize = static_cast<size_t>(lo.effectiveDatabaseThreads());
      db = Database::Open(o.db, dbo);
      MigrateSchema(*db);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "lumileague-load: %s\n", e.what());
      return 1;
    }
    LeagueSettings settings;
    // Every user of the run signs up from this one address.
    settings.signupsPerAddressPerHour = o.users + 1;
    service = std::make_unique<LeagueService>(*db, settings, [] {
      return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    });
    handler = std::make_unique<RequestHandler>(*service, protocol::LOCAL_POINTS_KEY);
    // Port 0 lets the system choose a free port, which is why the port is read back only after
    // Start.
    lo.listen = {"127.0.0.1:0"};
    lo.threads = threads;
    // Idle connections must outlast the run, and every client here shares one address.
    lo.requestTimeoutMs = static_cast<int>((o.seconds + 30) * 1000);
    // An idle connection never sends a first frame, so that timeout has to be as long as the run
    // as well.
    if (o.idle > 0) lo.firstFrameTimeoutMs = lo.requestTimeoutMs;
    // Room for the idle connections plus a margin for closed ones the server has not let go of
    // yet: 64 clients and no idle ones give 1280.
    lo.maxConnections = o.idle + o.clients * 4 + 1024;
    lo.maxConnectionsPerAddress = lo.maxConnections;
    lo.maxConnectionsPerNetwork = lo.maxConnections;
    listener = std::make_unique<LeagueListener>(lo, *handler);
    listener->Start();
    host = "127.0.0.1";
    port = listener->Port();
    std::printf("server: in this process, %s, %d network threads, %d database threads\n", db->description().c_str(), threads,
                lo.effectiveDatabaseThreads());
  } else if (!SplitHostPort(o.target, &host, &port)) {
    std::fprintf(stderr, "lumileague-load: --target needs HOST:PORT\n");
    return 2;
  }

  // Users spread over leagues, as a real server would hold them.
  std::mt19937_64 random{std::random_device{}()};
  // Goes into the names and device ids, so that a run on a database already used by earlier runs
  // is unlikely to meet its old users.
  const std::string run = std::to_string(random() % 1000000);
  // Each user with the secret its signup returned, as the game keeps it.
  std::vector<std::pair<std::string, std::string>> users;
  for (int i = 0; i < o.users; ++i) {
    const std::string name = "Load" + run + "x" + std::to_string(i);
    Bytes reply;
    if (exchange(host, port, protocol::CreateUserRequest{"load-device-" + run + "-" + std::to_string(i), name, ""}.encode().returnBytes(), &reply) !=
        protocol::SUCCESS) {
      std::fprintf(stderr, "lumileague-load: could not create user %s on %s:%d\n", name.c_str(), host.c_str(), port);
      return 1;
    }
    // The reply still begins with the status byte that exchange has checked; decode has to start
    // after it.
    Message m(reply);
    m.readByte();
    users.emplace_back(name, protocol::CreateUserReply::decode(m).secret);
  }

  std::vector<int> idle;
  for (int i = 0; i < o.idle; ++i) {
    const int fd = connectTo(host, port);
    if (fd < 0) {
      std::fprintf(stderr, "lumileague-load: idle connection %d refused: %s\n", i, std::strerror(errno));
      // The run goes on with the connections that did open, but allIdleOpen is then false and the
      // exit status is 1.
      break;
    }
    idle.push_back(fd);
  }
  const bool allIdleOpen = static_cast<int>(idle.size()) == o.idle;

  // With the bare exchange, the two are measured in turns of a second or
  // so, so that what else the machine does meanwhile weighs on both alike.
  const int threads = o.serverThreads > 0 ? o.serverThreads : std::clamp(UsableCores(), 1, 8);
  std::unique_ptr<bench::BareExchange> bare;
  Figures league, yardstick;
  if (o.bare) {
    bare = std::make_unique<bench::BareExchange>(threads);
    bare->Start();
    // For 5 seconds this gives 5 turns of 1 second, for 2.5 it gives 2 turns of 1.25, and for 0.4
    // a single turn. Each turn warms up afresh.
    const int turns = std::max(1, static_cast<int>(o.seconds));
    for (int turn = 0; turn < turns; ++turn) {
      league.add(measure(o, o.seconds / turns, host, port, users));
      yardstick.add(measure(o, o.seconds / turns, "127.0.0.1", bare->Port(), users));
    }
    bare->Stop();
  } else {
    league = measure(o, o.seconds, host, port, users);
  }
  // Were the idle connections held all along?
  int dropped = 0;
  for (int fd : idle) {
    pollfd p{fd, POLLIN, 0};
    // Nothing is ever sent on these connections, so a quiet one gives 0 at once. A close by the
    // server makes it readable, and errors are reported without being asked for. This has to come
    // before the listener is stopped below, or the shutdown itself could count as drops.
    if (::poll(&p, 1, 0) != 0) ++dropped;
    ::close(fd);
  }

  std::printf("SYNC_STATS3 over fresh connections: %d clients, %.1f s, %zu requests\n", o.clients, league.seconds, league.requests());
  league.print();
  if (o.idle > 0) {
    std::printf("  idle connections: %zu of %d opened, %d dropped during the run\n", idle.size(), o.idle, dropped);
  }
  if (listener) listener->Stop();
  uint64_t failed = league.failed;
  if (o.bare) {
    std::printf("bare exchange (%d network threads, no database), the same load in turns with it:\n", threads);
    yardstick.print();
    std::printf("  league server / bare exchange: %.2f of its requests/s\n",
                yardstick.perSecond() > 0 ? league.perSecond() / yardstick.perSecond() : 0.0);
    // A failure on the bare side fails the run too, since the ratio printed above would then
    // compare unequal loads.
    failed += yardstick.failed;
  }
  return failed == 0 && allIdleOpen && dropped == 0 ? 0 : 1;
}
