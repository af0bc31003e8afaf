#pragma once
// pokertool's subcommands. Each takes the arguments after its name and
// returns the process exit code: 0 success, 1 failure, 2 bad usage.
#include <string>
#include <vector>

namespace lumi::tool {

struct Command {
  const char* name;
  const char* synopsis;  // arguments, for the usage text
  const char* summary;
  int (*run)(const std::vector<std::string>& args);
};

const std::vector<Command>& commands();

int runVersion(const std::vector<std::string>& args);

// Prints "pokertool: <message>" and the command's usage to stderr; returns 2.
int usageError(const std::string& command, const std::string& message);

}  // namespace lumi::tool
