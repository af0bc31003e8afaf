#pragma once
// pokertool's subcommands. Each Command*.cpp file registers its commands with
// a static Registrar; run() takes the arguments after the command's name and
// returns the exit code: 0 success, 1 failure (a broken invariant, a failed
// check), 2 bad usage.
#include <cstdint>
#include <string>
#include <vector>

namespace lumi::tool {

struct Command {
  const char* name;
  const char* synopsis;  // arguments, for the usage text
  const char* summary;
  int (*run)(const std::vector<std::string>& args);
};

// Sorted by name.
const std::vector<Command>& commands();

struct Registrar {
  explicit Registrar(const Command& command);
};

// Prints "pokertool: <message>" and the command's usage to stderr; returns 2.
int usageError(const std::string& command, const std::string& message);

// Reads the value after the option at args[i] as a whole number within
// [lo, hi] and steps i past it; false when it is missing, not a number or out
// of range.
bool optionNumber(const std::vector<std::string>& args, size_t& i, int64_t lo, int64_t hi, int64_t& out);

}  // namespace lumi::tool
