// bare_exchange: the league's framing answered with a fixed reply and no
// work, on 127.0.0.1, for lumileague-load --target to measure on its own.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "BareExchange.h"

// Reads the options, runs the server for a fixed time, then stops it and prints how many exchanges
// it served.
int main(int argc, char** argv) {
  int threads = 4, port = 0;
  double seconds = 60;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--threads") {
      threads = std::atoi(argv[i + 1]);
    } else if (a == "--port") {
      port = std::atoi(argv[i + 1]);
    } else if (a == "--seconds") {
      seconds = std::atof(argv[i + 1]);
    } else {
      // Zero ends the loop and is even, so the check below prints the usage. A valid line is the
      // program name plus pairs, hence odd: "--port 80" gives 3.
      argc = 0;
    }
  }
  // The negated range also refuses NaN, which atof can return.
  if (argc % 2 == 0 || threads < 1 || threads > 256 || port < 0 || port > 65535 || !(seconds > 0 && seconds <= 3600)) {
    std::fputs("usage: bare_exchange [--threads N] [--port P] [--seconds S (60, at most 3600)]\n", stderr);
    return 2;
  }
  lumi::bench::BareExchange server(threads);
  server.Start(port);
  std::printf("bare exchange on 127.0.0.1:%d, %d threads, for %.0f s\n", server.Port(), threads, seconds);
  // Piped output is buffered, so without this a reader would learn the port only at exit.
  std::fflush(stdout);
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  server.Stop();
  std::printf("served %llu\n", static_cast<unsigned long long>(server.served()));
  return 0;
}
