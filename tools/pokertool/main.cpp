// pokertool: the command line for players and developers.
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Commands.h"

namespace lumi::tool {

namespace {
// A static inside a function is built on first use. Registrars in other files run in no fixed
// order, and a plain global list might not exist yet when the first one adds to it.
std::vector<Command>& registry() {
  static std::vector<Command> list;
  return list;
}
}  // namespace

// Sorting after each addition keeps the list in name order whatever order the files start up in.
Registrar::Registrar(const Command& command) {
  auto& list = registry();
  list.push_back(command);
  std::sort(list.begin(), list.end(), [](const Command& a, const Command& b) { return std::strcmp(a.name, b.name) < 0; });
}

const std::vector<Command>& commands() { return registry(); }

namespace {

void printUsage(std::FILE* out) {
  std::fprintf(out, "usage: pokertool [--help] [--version] <command> [arguments]\n\ncommands:\n");
  for (const auto& c : commands()) {
    const std::string head = std::string(c.name) + (c.synopsis[0] != '\0' ? std::string(" ") + c.synopsis : "");
    std::fprintf(out, "  %-44s %s\n", head.c_str(), c.summary);
  }
  std::fprintf(out, "\n'pokertool <command> --help' describes one command.\n");
}

// Returns null when no name matches, otherwise a pointer into the list, which holds only until
// another command is added.
const Command* find(const std::string& name) {
  for (const auto& c : commands()) {
    if (name == c.name) return &c;
  }
  return nullptr;
}

}  // namespace

// i and out change only on success. The whole text must be a number: "12x" stops strtoll at the x
// and is refused. strtoll doesn't clear errno itself, so it is zeroed first to make ERANGE mean
// this call.
bool optionNumber(const std::vector<std::string>& args, size_t& i, int64_t lo, int64_t hi, int64_t& out) {
  if (i + 1 >= args.size()) return false;
  const std::string& text = args[i + 1];
  char* end = nullptr;
  errno = 0;
  const long long v = std::strtoll(text.c_str(), &end, 10);
  if (text.empty() || end == text.c_str() || *end != '\0' || errno == ERANGE || v < lo || v > hi) return false;
  out = v;
  ++i;
  return true;
}

int usageError(const std::string& command, const std::string& message) {
  std::fprintf(stderr, "pokertool: %s\n", message.c_str());
  // main passes an empty name when no command is known; that finds nothing, so the full list is
  // printed.
  if (const Command* c = find(command)) {
    std::fprintf(stderr, "usage: pokertool %s %s\n", c->name, c->synopsis);
  } else {
    printUsage(stderr);
  }
  return 2;
}

}  // namespace lumi::tool

int main(int argc, char** argv) {
  using namespace lumi::tool;
  if (argc < 2) {
    printUsage(stderr);
    return 2;
  }
  const std::string first = argv[1];
  if (first == "--help" || first == "-h" || first == "help") {
    printUsage(stdout);
    return 0;
  }
  if (first == "--version") return find("version")->run({});
  if (!first.empty() && first[0] == '-') return usageError("", "unknown option " + first);
  const Command* command = find(first);
  if (command == nullptr) return usageError("", "unknown command " + first);
  std::vector<std::string> args(argv + 2, argv + argc);
  // Recognised only directly after the command's name; anywhere later, the command itself receives
  // it as an argument.
  if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
    std::printf("usage: pokertool %s %s\n\n%s\n", command->name, command->synopsis, command->summary);
    return 0;
  }
  try {
    return command->run(args);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "pokertool %s: %s\n", command->name, e.what());
    return 1;
  }
}
