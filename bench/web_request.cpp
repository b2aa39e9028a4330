// Sequential form POSTs through WebRequest to a loopback HTTPS server, as the catalogue
// queries send them: once over the shared connection cache, once with a new connection
// (and TLS handshake) per request. Prints the median per request and their ratio.
#include "web/web_request.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/http/http_testing.h"
#include "tests/support/test_server.h"

namespace {

// Each benchmark runs this many repetitions of one timed request, so each vector below ends up
// with up to this many samples.
constexpr int kRequests = 200;

// Shared between Post, which fills them during the runs, and main, which reads them after
// RunSpecifiedBenchmarks returns.
std::unique_ptr<zendra::testing::TestServer> server;
std::vector<double> reuseMicros;
std::vector<double> freshMicros;
int reuseConnections = 0;
int freshConnections = 0;

void Post(benchmark::State& state, bool sharing, std::vector<double>& micros) {
  const zendra::ScopedConnectionSharing connections(sharing);
  // The server's connection count is read before and after the loop; the difference is added to
  // this mode's total, so over all repetitions it counts the connections the mode opened.
  const int connectionsBefore = server->ConnectionCount();
  zendra::Text cookies = "sid=bench";
  const zendra::Text url = server->Url("/Category/GetProduct");
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const zendra::Bytes body =
        zendra::WebRequest(url, {.method = 1, .body = "id=12345", .cookies = &cookies});
    micros.push_back(
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
            .count());
    // The time of a failed request is already pushed above, so it stays among the samples.
    if (body.empty()) state.SkipWithError("no answer");
  }
  (sharing ? reuseConnections : freshConnections) += server->ConnectionCount() - connectionsBefore;
}

// With an even count this takes the upper middle, e.g. 200 samples give index 100, the 101st
// smallest; empty gives 0, which main uses to skip the ratio.
double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  server = std::make_unique<zendra::testing::TestServer>();
  server->Answer(
      "/Category/GetProduct",
      zendra::testing::Reply{
          .body = R"({"Success":true,"Data":{"FileName":"a.iso","SHA1":"00","Size":"1"}})",
          .headers = {{"Content-Type", "application/json"}, {"Set-Cookie", "sid=bench"}}});

  for (const auto& [name, sharing, micros] :
       {std::tuple{"WebRequest/post/reused_connection", true, &reuseMicros},
        std::tuple{"WebRequest/post/new_connection", false, &freshMicros}}) {
    // The init-captures copy the loop's bindings, so each registered lambda keeps its own mode and
    // vector after the loop ends; only aggregates are printed, and the medians below come from the
    // collected samples.
    benchmark::RegisterBenchmark(name, [sharing = sharing, micros = micros](
                                           benchmark::State& s) { Post(s, sharing, *micros); })
        ->Iterations(1)
        ->Repetitions(kRequests)
        ->ReportAggregatesOnly(true)
        ->Unit(benchmark::kMicrosecond);
  }
  benchmark::RunSpecifiedBenchmarks();

  const double reuse = Median(reuseMicros);
  const double fresh = Median(freshMicros);
  std::printf("\n%d sequential POSTs each, loopback HTTPS\n", kRequests);
  std::printf("median per request, reused connection: %8.1f us (%d connections opened)\n", reuse,
              reuseConnections);
  std::printf("median per request, new connection:    %8.1f us (%d connections opened)\n", fresh,
              freshConnections);
  if (reuse > 0) std::printf("new / reused: %.1fx\n", fresh / reuse);
  server.reset();
  benchmark::Shutdown();
  return 0;
}
