/*
 * Registers the version command, which prints the version string that Device supplies and answers
 * any argument with a usage error.
 */
#include <cstdio>

#include "Commands.h"
#include "platform/Device.h"

namespace lumi::tool {
namespace {

int runVersion(const std::vector<std::string>& args) {
  if (!args.empty()) return usageError("version", "version takes no arguments");
  std::printf("pokertool %s\n", Device::Version().c_str());
  return 0;
}

const Registrar registrar({"version", "", "print the version", &runVersion});

}  // namespace
}  // namespace lumi::tool
