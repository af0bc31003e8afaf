#pragma once
// lumileague's configuration: built-in defaults for local play, then a
// settings file ("key = value" lines, '#' comments), then --set overrides,
// then the explicit flags.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "league/LeagueService.h"
#include "net/LeagueListener.h"
#include "util/Cores.h"  // UsableCores, which the network threads are sized from

namespace lumi::server {

struct ServerConfig {
  ListenerOptions listener;
  std::string db;
  DatabaseOptions database;
  int64_t pointsKey = 0;
  LeagueSettings league;
  std::string dataDir;
};

enum class ParseOutcome { Run, Help, Version, Error };

// May overwrite secrets in argv (the points key, a database password) so
// that they do not show in the process list.
ParseOutcome ParseServerArguments(int argc, char** argv, ServerConfig* out, std::string* error);
std::string ServerUsage();

// Database threads when db.threads is not set: as many as network threads for
// SQLite (work done in this process, fewer hand-overs measured faster),
// twice as many for PostgreSQL (each statement waits on a round trip), 4 to
// 16: with the standings answered from memory the pool has only the writes
// and the reads memory cannot answer, and idle threads only wake each other.
int DefaultDatabaseThreads(const std::string& dbUrl, int networkThreads);

// $XDG_DATA_HOME/lumileague, else ~/.local/share/lumileague.
std::string DefaultServerDataDir();

// Applies settings (as from a file) to a configuration; false with a message
// naming the key for an unknown key or a bad value.
bool ApplyServerSettings(const std::map<std::string, std::string>& values, ServerConfig* config, std::string* error);
bool ReadSettingsFile(const std::string& path, std::map<std::string, std::string>* values, std::string* error);

}  // namespace lumi::server
