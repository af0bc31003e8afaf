#include "ServerConfig.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <functional>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "league/protocol/LeagueProtocol.h"

namespace lumi::server {
namespace {

std::string trim(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t' || s[a] == '\r')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r' || s[b - 1] == '\n')) --b;
  return s.substr(a, b - a);
}

bool parseInt(const std::string& text, int64_t lo, int64_t hi, int64_t* out) {
  int64_t v = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || ec != std::errc() || ptr != text.data() + text.size() || v < lo || v > hi) return false;
  *out = v;
  return true;
}

std::vector<std::string> splitList(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream in(text);
  std::string item;
  while (std::getline(in, item, ',')) {
    item = trim(item);
    if (!item.empty()) out.push_back(item);
  }
  return out;
}

bool isSecretKey(const std::string& key) { return key.size() >= 3 && key.compare(key.size() - 3, 3, "key") == 0; }

// Hides a value in the process list without changing argv's layout.
void scrub(char* text, size_t from = 0) {
  for (size_t i = from; text[i] != '\0'; ++i) text[i] = 'x';
}

// Both forms a password takes in a URL: user:password@ and password= among
// the parameters (in either case).
void scrubPassword(char* url) {
  if (const char* scheme = std::strstr(url, "://"); scheme != nullptr) {
    char* start = const_cast<char*>(scheme) + 3;
    char* at = std::strchr(start, '@');
    char* colon = std::strchr(start, ':');
    if (at != nullptr && colon != nullptr && colon < at) {
      for (char* c = colon + 1; c < at; ++c) *c = 'x';
    }
  }
  for (char* p = url; *p != '\0'; ++p) {
    if (strncasecmp(p, "password=", 9) != 0 || (p != url && p[-1] != '?' && p[-1] != '&' && p[-1] != ' ')) continue;
    for (p += 9; *p != '\0' && *p != '&' && *p != ' '; ++p) *p = 'x';
    if (*p == '\0') break;
  }
}

}  // namespace

int DefaultDatabaseThreads(const std::string& dbUrl, int networkThreads) {
  const int n = std::max(1, networkThreads);
  // SQLite works on these threads' own cores; a PostgreSQL thread mostly
  // waits for its server's answer, so more of them keep more queries going.
  return dbUrl.rfind("sqlite:", 0) == 0 ? n : std::clamp(2 * n, 4, 16);
}

std::string DefaultServerDataDir() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg != nullptr && xdg[0] == '/') return std::string(xdg) + "/lumileague";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0') return std::string(home) + "/.local/share/lumileague";
  return "lumileague-data";
}

bool ReadSettingsFile(const std::string& path, std::map<std::string, std::string>* values, std::string* error) {
  // A folder opens as an empty stream: it would pass for a file with no settings.
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    *error = "the settings file " + path + " is a folder";
    return false;
  }
  std::ifstream in(path);
  if (!in) {
    *error = "cannot read settings file " + path;
    return false;
  }
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    line = trim(line);
    if (line.empty() || line[0] == '#') continue;
    const size_t eq = line.find('=');
    if (eq == std::string::npos || trim(line.substr(0, eq)).empty()) {
      *error = path + ":" + std::to_string(number) + ": expected \"key = value\"";
      return false;
    }
    (*values)[trim(line.substr(0, eq))] = trim(line.substr(eq + 1));
  }
  return true;
}

bool ApplyServerSettings(const std::map<std::string, std::string>& values, ServerConfig* c, std::string* error) {
  LeagueSettings& l = c->league;
  struct IntKey {
    const char* key;
    int64_t lo, hi;
    std::function<void(int64_t)> set;
  };
  auto param = [](int& field) { return [&field](int64_t v) { field = static_cast<int>(v); }; };
  auto both = [&l](int protocol::RemoteParams::*field) {
    return [&l, field](int64_t v) {
      l.classic.*field = static_cast<int>(v);
      l.tournament.*field = static_cast<int>(v);
    };
  };
  const std::vector<IntKey> ints = {
      {"server.threads", 1, 256, [c](int64_t v) { c->listener.threads = static_cast<int>(v); }},
      {"server.request_timeout_ms", 100, 600000, [c](int64_t v) { c->listener.requestTimeoutMs = static_cast<int>(v); }},
      {"server.max_connections", 16, 1000000, [c](int64_t v) { c->listener.maxConnections = static_cast<int>(v); }},
      {"server.max_connections_per_address", 1, 1000000, [c](int64_t v) { c->listener.maxConnectionsPerAddress = static_cast<int>(v); }},
      {"server.max_connections_per_network", 1, 1000000, [c](int64_t v) { c->listener.maxConnectionsPerNetwork = static_cast<int>(v); }},
      {"server.plain_beyond_loopback", 0, 1, [c](int64_t v) { c->listener.plainBeyondLoopback = v != 0; }},
      {"server.ws_forwarded_for", 0, 1, [c](int64_t v) { c->listener.webSocketForwardedFor = v != 0; }},
      {"server.first_frame_timeout_ms", 100, 600000, [c](int64_t v) { c->listener.firstFrameTimeoutMs = static_cast<int>(v); }},
      {"db.threads", 1, 256, [c](int64_t v) { c->listener.databaseThreads = static_cast<int>(v); }},
      {"db.queue", 1, 1000000, [c](int64_t v) { c->listener.databaseQueue = static_cast<int>(v); }},
      {"db.statement_timeout_ms", 1, 3600000, [c](int64_t v) { c->database.statementTimeoutMs = static_cast<int>(v); }},
      {"db.lock_timeout_ms", 1, 3600000, [c](int64_t v) { c->database.lockTimeoutMs = static_cast<int>(v); }},
      {"signup.per_device_per_day", 1, 1000000, [&l](int64_t v) { l.signupsPerDevicePerDay = static_cast<int>(v); }},
      {"signup.per_address_per_hour", 1, 1000000, [&l](int64_t v) { l.signupsPerAddressPerHour = static_cast<int>(v); }},
      {"counts.per_address_per_hour", 1, 1000000, [&l](int64_t v) { l.countsPerAddressPerHour = static_cast<int>(v); }},
      {"counts.per_network_per_hour", 1, 10000000, [&l](int64_t v) { l.countsPerNetworkPerHour = static_cast<int>(v); }},
      {"counts.keep_seconds", 86400, 3660LL * 86400, [&l](int64_t v) { l.keepCountsSeconds = v; }},
      {"league.points_key", 0, INT64_MAX, [c](int64_t v) { c->pointsKey = v; }},
      {"league.length_seconds", 60, 366LL * 86400, [&l](int64_t v) { l.lengthSeconds = v; }},
      {"league.freeze_seconds", 0, 366LL * 86400, [&l](int64_t v) { l.freezeSeconds = v; }},
      {"league.join_window_seconds", 0, 366LL * 86400, [&l](int64_t v) { l.joinWindowSeconds = v; }},
      {"league.size", 1, 25, [&l](int64_t v) { l.size = static_cast<int>(v); }},
      {"league.name_suggestions", 1, 50, [&l](int64_t v) { l.nameSuggestions = static_cast<int>(v); }},
      {"league.keep_ended_seconds", 0, 3660LL * 86400, [&l](int64_t v) { l.keepEndedSeconds = v; }},
      {"points.max_jump", 0, INT64_MAX / 4, [&l](int64_t v) { l.points.maxJump = v; }},
      {"points.max_per_second", 0, INT64_MAX / (1LL << 32), [&l](int64_t v) { l.points.maxPerSecond = v; }},
      {"experiment.classic", 0, 65535, param(l.classic.experimentNum)},
      {"experiment.tournament", 0, 65535, param(l.tournament.experimentNum)},
      {"params.newRulesBot", 0, 65535, both(&protocol::RemoteParams::newRulesBot)},
      {"params.largerBetOnTurn", 0, 65535, both(&protocol::RemoteParams::largerBetOnTurn)},
      {"params.allInOnRiver", 0, 65535, both(&protocol::RemoteParams::allInOnRiver)},
      {"params.adjustToUserPFR", 0, 65535, both(&protocol::RemoteParams::adjustToUserPFR)},
      {"params.looserPlay", 0, 65535, both(&protocol::RemoteParams::looserPlay)},
      {"params.initialRaiseAmount", 0, 65535, both(&protocol::RemoteParams::initialRaiseAmount)},
      {"params.newAIVariation", 0, 65535, both(&protocol::RemoteParams::newAIVariation)},
      {"params.newAIVariation2", 0, 65535, both(&protocol::RemoteParams::newAIVariation2)},
  };
  auto text = [&l](std::string protocol::RemoteParams::*field) {
    return [&l, field](const std::string& v) {
      l.classic.*field = v;
      l.tournament.*field = v;
    };
  };
  const std::map<std::string, std::function<void(const std::string&)>> texts = {
      {"server.listen", [c](const std::string& v) { c->listener.listen = splitList(v); }},
      {"server.tls_listen", [c](const std::string& v) { c->listener.tlsListen = splitList(v); }},
      {"server.tls_cert", [c](const std::string& v) { c->listener.tlsCertificateFile = v; }},
      {"server.tls_key", [c](const std::string& v) { c->listener.tlsKeyFile = v; }},
      {"server.ws_listen", [c](const std::string& v) { c->listener.webSocketListen = splitList(v); }},
      {"server.ws_origins", [c](const std::string& v) { c->listener.webSocketOrigins = splitList(v); }},
      {"server.db", [c](const std::string& v) { c->db = v; }},
      {"server.data_dir", [c](const std::string& v) { c->dataDir = v; }},
      {"download.ios_message", text(&protocol::RemoteParams::iosDownloadMessage)},
      {"download.ios_link", text(&protocol::RemoteParams::iosDownloadLink)},
      {"download.android_message", text(&protocol::RemoteParams::androidDownloadMessage)},
      {"download.android_link", text(&protocol::RemoteParams::androidDownloadLink)},
  };
  for (const auto& [key, value] : values) {
    if (auto t = texts.find(key); t != texts.end()) {
      t->second(value);
      continue;
    }
    bool known = false;
    for (const auto& k : ints) {
      if (key != k.key) continue;
      known = true;
      int64_t v = 0;
      if (!parseInt(value, k.lo, k.hi, &v)) {
        // Never repeat a secret's value back.
        *error = key + ": " + (isSecretKey(key) ? std::string("not a valid value") : "\"" + value + "\" is not a number") +
                 " from " + std::to_string(k.lo) + " to " + std::to_string(k.hi);
        return false;
      }
      k.set(v);
    }
    if (!known) {
      *error = "unknown setting \"" + key + "\"";
      return false;
    }
  }
  return true;
}

std::string ServerUsage() {
  return "usage: lumileague [options]\n"
         "\n"
         "The Lumivale Poker league server: answers the game's league requests on TCP.\n"
         "\n"
         "  --listen HOST:PORT   address to serve in plain TCP, loopback only; repeat for several\n"
         "                       (default 127.0.0.1:20005 when no --tls-listen is given)\n"
         "  --tls-listen HOST:PORT  address to serve in TLS 1.3; repeat for several\n"
         "  --tls-cert FILE      the TLS certificate chain (PEM)\n"
         "  --tls-key FILE       the TLS private key (PEM)\n"
         "  --ws-listen HOST:PORT  address to serve to browsers (WebSocket), loopback only; repeat for several\n"
         "                       (none by default; put a TLS proxy in front of it for wss)\n"
         "  --db URL             sqlite:PATH or postgresql://... (default sqlite:DATA_DIR/league.db)\n"
         "  --key K              the points key shared with the game (default: the local-play key);\n"
         "                       prefer --key-file or league.points_key in the settings file\n"
         "  --key-file PATH      read the points key from a file\n"
         "  --data-dir DIR       folder of the default SQLite file (default $XDG_DATA_HOME/lumileague)\n"
         "  --config FILE        settings file of \"key = value\" lines\n"
         "                       (default $XDG_CONFIG_HOME/lumileague/settings.conf when it exists)\n"
         "  --set KEY=VALUE      one setting, over the file's\n"
         "  --threads N          event-loop threads (default: the cores this process may run on, at most 8)\n"
         "  --help, --version\n"
         "\n"
         "Settings: server.listen, server.db, server.data_dir, server.threads,\n"
         "server.request_timeout_ms (10000), server.first_frame_timeout_ms (2500),\n"
         "server.max_connections (10000), server.max_connections_per_address (100),\n"
         "server.max_connections_per_network (400), server.tls_listen, server.tls_cert, server.tls_key,\n"
         "server.plain_beyond_loopback (0: plain TCP and WebSocket on loopback addresses only),\n"
         "server.ws_listen, server.ws_origins (the page origins browsers may connect from,\n"
         "comma separated; default http://127.0.0.1:*,http://localhost:*,http://[::1]:*),\n"
         "server.ws_forwarded_for (0; 1: a proxy on loopback names each client in X-Forwarded-For),\n"
         "db.threads (SQLite: the network threads, PostgreSQL: twice them, 4 to 16), db.queue (4096), db.statement_timeout_ms (5000), db.lock_timeout_ms (5000),\n"
         "signup.per_device_per_day (5), signup.per_address_per_hour (60),\n"
         "counts.per_address_per_hour (30), counts.per_network_per_hour (300), counts.keep_seconds (7776000),\n"
         "league.points_key,\n"
         "league.length_seconds (604800), league.freeze_seconds (3600),\n"
         "league.join_window_seconds (86400), league.size (25), league.name_suggestions (8),\n"
         "league.keep_ended_seconds (2592000), points.max_jump (100000000),\n"
         "points.max_per_second (1000000), experiment.classic, experiment.tournament,\n"
         "params.newRulesBot, params.largerBetOnTurn, params.allInOnRiver, params.adjustToUserPFR,\n"
         "params.looserPlay, params.initialRaiseAmount, params.newAIVariation, params.newAIVariation2,\n"
         "download.ios_message, download.ios_link, download.android_message, download.android_link.\n"
         "A PostgreSQL password is best kept in PGPASSWORD or ~/.pgpass rather than in the URL.\n";
}

ParseOutcome ParseServerArguments(int argc, char** argv, ServerConfig* out, std::string* error) {
  ServerConfig c;
  c.pointsKey = protocol::LOCAL_POINTS_KEY;
  c.listener.threads = std::clamp(UsableCores(), 1, 8);

  std::string configFile;
  bool configGiven = false;
  std::map<std::string, std::string> sets;
  std::vector<std::string> listens, tlsListens, wsListens;
  std::string tlsCert, tlsKey;
  std::string db, keyText, keyFile, dataDir, threads;
  bool keyGiven = false;

  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&](const char* flag) -> char* {
      if (i + 1 >= argc) {
        *error = std::string(flag) + " needs a value";
        return nullptr;
      }
      return argv[++i];
    };
    if (arg == "--help" || arg == "-h") return ParseOutcome::Help;
    if (arg == "--version") return ParseOutcome::Version;
    char* v = nullptr;
    if (arg == "--listen") {
      if ((v = value("--listen")) == nullptr) return ParseOutcome::Error;
      listens.emplace_back(v);
    } else if (arg == "--tls-listen") {
      if ((v = value("--tls-listen")) == nullptr) return ParseOutcome::Error;
      tlsListens.emplace_back(v);
    } else if (arg == "--ws-listen") {
      if ((v = value("--ws-listen")) == nullptr) return ParseOutcome::Error;
      wsListens.emplace_back(v);
    } else if (arg == "--tls-cert") {
      if ((v = value("--tls-cert")) == nullptr) return ParseOutcome::Error;
      tlsCert = v;
    } else if (arg == "--tls-key") {
      if ((v = value("--tls-key")) == nullptr) return ParseOutcome::Error;
      tlsKey = v;
    } else if (arg == "--db") {
      if ((v = value("--db")) == nullptr) return ParseOutcome::Error;
      db = v;
      scrubPassword(v);
    } else if (arg == "--key") {
      if ((v = value("--key")) == nullptr) return ParseOutcome::Error;
      keyText = v;
      keyGiven = true;
      scrub(v);
    } else if (arg == "--key-file") {
      if ((v = value("--key-file")) == nullptr) return ParseOutcome::Error;
      keyFile = v;
    } else if (arg == "--data-dir") {
      if ((v = value("--data-dir")) == nullptr) return ParseOutcome::Error;
      dataDir = v;
    } else if (arg == "--config") {
      if ((v = value("--config")) == nullptr) return ParseOutcome::Error;
      configFile = v;
      configGiven = true;
    } else if (arg == "--threads") {
      if ((v = value("--threads")) == nullptr) return ParseOutcome::Error;
      threads = v;
    } else if (arg == "--set") {
      if ((v = value("--set")) == nullptr) return ParseOutcome::Error;
      const std::string assignment = v;
      const size_t eq = assignment.find('=');
      if (eq == std::string::npos || trim(assignment.substr(0, eq)).empty()) {
        *error = "--set needs KEY=VALUE";
        return ParseOutcome::Error;
      }
      const std::string key = trim(assignment.substr(0, eq));
      sets[key] = trim(assignment.substr(eq + 1));
      if (isSecretKey(key)) scrub(v, eq + 1);
    } else {
      *error = "unknown argument \"" + arg + "\"";
      return ParseOutcome::Error;
    }
  }

  if (!configGiven) {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    std::string candidate;
    if (xdg != nullptr && xdg[0] == '/') {
      candidate = std::string(xdg) + "/lumileague/settings.conf";
    } else if (home != nullptr && home[0] != '\0') {
      candidate = std::string(home) + "/.config/lumileague/settings.conf";
    }
    std::error_code ec;
    if (!candidate.empty() && std::filesystem::exists(candidate, ec)) configFile = candidate;
  }
  std::map<std::string, std::string> values;
  if (!configFile.empty() && !ReadSettingsFile(configFile, &values, error)) return ParseOutcome::Error;
  for (const auto& [k, v] : sets) values[k] = v;
  if (!ApplyServerSettings(values, &c, error)) return ParseOutcome::Error;

  if (!listens.empty()) c.listener.listen = listens;
  if (!tlsListens.empty()) c.listener.tlsListen = tlsListens;
  if (!wsListens.empty()) c.listener.webSocketListen = wsListens;
  // With TLS asked for, plain TCP only where asked for too.
  if (!c.listener.tlsListen.empty() && listens.empty() && values.count("server.listen") == 0) c.listener.listen.clear();
  if (!tlsCert.empty()) c.listener.tlsCertificateFile = tlsCert;
  if (!tlsKey.empty()) c.listener.tlsKeyFile = tlsKey;
  if (!db.empty()) c.db = db;
  if (!dataDir.empty()) c.dataDir = dataDir;
  if (!threads.empty()) {
    int64_t n = 0;
    if (!parseInt(threads, 1, 256, &n)) {
      *error = "--threads: \"" + threads + "\" is not a number from 1 to 256";
      return ParseOutcome::Error;
    }
    c.listener.threads = static_cast<int>(n);
  }
  if (!keyFile.empty()) {
    std::ifstream in(keyFile);
    std::stringstream text;
    text << in.rdbuf();
    if (!in) {
      *error = "cannot read the key file " + keyFile;
      return ParseOutcome::Error;
    }
    keyText = trim(text.str());
    keyGiven = true;
  }
  if (keyGiven && !parseInt(keyText, 0, INT64_MAX, &c.pointsKey)) {
    *error = "the points key must be a number from 0 to " + std::to_string(INT64_MAX);
    return ParseOutcome::Error;
  }
  std::vector<std::string> all = c.listener.listen;
  all.insert(all.end(), c.listener.tlsListen.begin(), c.listener.tlsListen.end());
  all.insert(all.end(), c.listener.webSocketListen.begin(), c.listener.webSocketListen.end());
  for (const auto& address : all) {
    std::string host;
    int port = 0;
    if (!SplitHostPort(address, &host, &port)) {
      *error = "not a HOST:PORT address: \"" + address + "\"";
      return ParseOutcome::Error;
    }
  }
  for (const auto& address : c.listener.listen) {
    std::string host;
    int port = 0;
    if (!c.listener.plainBeyondLoopback && SplitHostPort(address, &host, &port) && !IsLoopbackHost(host)) {
      *error = "plain TCP serves loopback only, not \"" + address + "\": serve it with --tls-listen, or set server.plain_beyond_loopback=1";
      return ParseOutcome::Error;
    }
  }
  for (const auto& address : c.listener.webSocketListen) {
    std::string host;
    int port = 0;
    if (!c.listener.plainBeyondLoopback && SplitHostPort(address, &host, &port) && !IsLoopbackHost(host)) {
      *error = "the browser listener serves loopback only, not \"" + address +
               "\": put a TLS proxy in front of it on this machine, or set server.plain_beyond_loopback=1";
      return ParseOutcome::Error;
    }
  }
  if (!c.listener.tlsListen.empty() && (c.listener.tlsCertificateFile.empty() || c.listener.tlsKeyFile.empty())) {
    *error = "TLS addresses need --tls-cert and --tls-key (server.tls_cert, server.tls_key)";
    return ParseOutcome::Error;
  }
  if (all.empty()) {
    *error = "nothing to listen on";
    return ParseOutcome::Error;
  }
  if (c.dataDir.empty()) c.dataDir = DefaultServerDataDir();
  if (c.db.empty()) c.db = "sqlite:" + c.dataDir + "/league.db";
  if (c.listener.databaseThreads == 0) c.listener.databaseThreads = DefaultDatabaseThreads(c.db, c.listener.threads);
  *out = std::move(c);
  return ParseOutcome::Run;
}

}  // namespace lumi::server
