// What one league request costs the game's client over loopback: a fresh
// connection, the frames, the reply and the close, in plain TCP and in TLS 1.3
// (handshake included, the certificate checked against its CA).
#include <benchmark/benchmark.h>

#include <array>

#include "league/TcpClient.h"
#include "league/protocol/LeagueProtocol.h"
#include "support/ServerTestSupport.h"

namespace lumi {
namespace {

// Member order matters: cert and scratch are ready before the constructor body uses them, and
// destruction runs in reverse, so the running server goes before the database it was started with,
// and the database before the scratch store that opened it.
struct Fixture {
  Fixture() {
    db = scratch.open();
    server::ListenerOptions options;
    // Port 0 lets the system pick a free port, so the real ones have to be asked of the running
    // server afterwards.
    options.listen = {"127.0.0.1:0"};
    options.tlsListen = {"127.0.0.1:0"};
    options.tlsCertificateFile = cert.certificateFile;
    options.tlsKeyFile = cert.keyFile;
    options.threads = 2;
    running = std::make_unique<test::RunningServer>(*db, options);
  }
  test::TestCertificate cert = test::MakeTestCertificate();
  test::ScratchDatabase scratch{"sqlite"};
  std::unique_ptr<server::Database> db;
  std::unique_ptr<test::RunningServer> running;
};

// Built on the first call and kept until the process exits, so both benchmarks share one server
// and its start-up falls outside the timed loop.
Fixture& fixture() {
  static Fixture f;
  return f;
}

void exchange(benchmark::State& state, bool tls) {
  Fixture& f = fixture();
  const int port = f.running->port(tls ? 1 : 0);
  Message body;
  body.write2Bytes(protocol::TOURNAMENT_PARAMS);
  const Bytes frame = protocol::requestFrame(body.returnBytes());
  TlsTrust trust;
  trust.caFile = f.cert.certificateFile;
  for (auto _ : state) {
    TcpClient client;
    client.Connect("127.0.0.1", port, 2000);
    if (tls) client.StartTls("127.0.0.1", trust, 2000);
    client.Write(frame.data(), frame.size(), 2000);
    std::array<uint8_t, 5> header{};
    client.ReadExactly(header.data(), header.size(), 2000);
    // Byte 0 of the header is skipped and the next four give the body length: a length of 300
    // means 305 bytes read in all.
    Bytes reply(protocol::readUint32(header.data() + 1));
    client.ReadExactly(reply.data(), reply.size(), 2000);
    client.Close();
    benchmark::DoNotOptimize(reply.data());
  }
}

void BM_PlainExchange(benchmark::State& state) { exchange(state, false); }
void BM_TlsExchange(benchmark::State& state) { exchange(state, true); }
BENCHMARK(BM_PlainExchange)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TlsExchange)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace lumi
