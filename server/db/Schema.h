#pragma once
// The league schema, created and brought up to date by the server itself at
// start-up. Each version is a list of statements per back end; the version
// reached is kept in schema_version.
#include "db/Database.h"

namespace lumi::server {

constexpr int SCHEMA_VERSION = 7;

// Applies what is missing. Throws DbError, also for a database written by a
// newer server. Safe when two servers start at once on one database.
// upTo stops at an older version (tests of the migrations).
void MigrateSchema(Database& db, int upTo = SCHEMA_VERSION);
int SchemaVersion(Database& db);

}  // namespace lumi::server
