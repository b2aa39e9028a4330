// Parse of a file-details answer and the five reads of the file list, per file.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "json/json_library_script.h"
#include "json/json_object.h"
#include "platform/script/duktape_script_host.h"

namespace {

using zendra::JsonObject;
using zendra::Text;

const Text& FileDetails() {
  static const Text answer =
      R"({"result":{"FileName":"zd_server_2019_x64_dvd.iso",)"
      R"("SHA1":"4c5dd5a2c5e3e9d61e6a5b8c0f1d2e3f40516273","size":4781506560,)"
      R"("PostDateString":"2019-11-27",)"
      R"("DownLoad":"https://127.0.0.1:47443/download/zd_server_2019_x64_dvd.iso?t=8c1f0e2d"}})";
  return answer;
}

// One row of the file list: what LoadFiles does per file.
bool ReadOneFile(JsonObject& json) {
  if (!json.Parse(FileDetails())) return false;
  const char* paths[] = {"result.FileName", "result.DownLoad", "result.PostDateString",
                         "result.SHA1", "result.size"};
  std::size_t total = 0;
  for (const char* path : paths) total += json.GetText(path).size();
  return total > 0;
}

void BM_ParseAndReadFile(benchmark::State& state) {
  JsonObject json;
  for (auto _ : state) benchmark::DoNotOptimize(ReadOneFile(json));
}
BENCHMARK(BM_ParseAndReadFile)->Unit(benchmark::kMicrosecond);

// What every Parse pays before reading anything: a new engine with the library loaded.
void BM_HostSetUp(benchmark::State& state) {
  for (auto _ : state) {
    JsonObject json;
    benchmark::DoNotOptimize(json.GetScriptHost().Get());
  }
}
BENCHMARK(BM_HostSetUp)->Unit(benchmark::kMicrosecond);

void BM_EngineOnly(benchmark::State& state) {
  for (auto _ : state) {
    auto host = zendra::MakeDuktapeScriptHost();
    benchmark::DoNotOptimize(host.Get());
  }
}
BENCHMARK(BM_EngineOnly)->Unit(benchmark::kMicrosecond);

void BM_LibraryScriptOnly(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto host = zendra::MakeDuktapeScriptHost();
    host->SetLanguage(Text("JavaScript"));
    state.ResumeTiming();
    benchmark::DoNotOptimize(host->AddCode(zendra::JsonLibraryScript()));
  }
}
BENCHMARK(BM_LibraryScriptOnly)->Unit(benchmark::kMicrosecond);

long MaxRssKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// The process's CPU time, every thread's (the heap worker's too), and its minor page faults.
struct Usage {
  double cpuMicros;
  long minorFaults;
};

Usage ProcessUsage() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto micros = [](const timeval& time) { return time.tv_sec * 1e6 + time.tv_usec; };
  return {micros(usage.ru_utime) + micros(usage.ru_stime), usage.ru_minflt};
}

// Median and spread per file, and the peak resident size, over 1,000 cycles: back to back,
// and with a pause before each file as the network gives one (the time a row waits for).
void ReportCycles(std::chrono::microseconds pause) {
  constexpr int kCycles = 1000;
  const long rssBefore = MaxRssKiB();
  std::vector<double> micros;
  micros.reserve(kCycles);
  JsonObject json;
  int failures = 0;
  const Usage usageBefore = ProcessUsage();
  for (int i = 0; i < kCycles; ++i) {
    if (pause.count() > 0) std::this_thread::sleep_for(pause);
    const auto start = std::chrono::steady_clock::now();
    if (!ReadOneFile(json)) ++failures;
    const auto end = std::chrono::steady_clock::now();
    micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
  }
  const Usage usageAfter = ProcessUsage();
  const long rssAfter = MaxRssKiB();
  std::sort(micros.begin(), micros.end());
  std::printf("\n%d cycles of Parse + 5 GetText (file-details answer, %zu bytes), %lld us apart:\n",
              kCycles, FileDetails().size(), static_cast<long long>(pause.count()));
  std::printf("  median %.1f us, p90 %.1f us, max %.1f us per file, %d failures\n",
              micros[kCycles / 2], micros[kCycles * 9 / 10], micros.back(), failures);
  std::printf("  CPU %.1f us and %.1f minor page faults per file, all threads\n",
              (usageAfter.cpuMicros - usageBefore.cpuMicros) / kCycles,
              static_cast<double>(usageAfter.minorFaults - usageBefore.minorFaults) / kCycles);
  std::printf("  peak RSS %ld KiB before, %ld KiB after (growth %ld KiB)\n", rssBefore, rssAfter,
              rssAfter - rssBefore);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  ReportCycles(std::chrono::microseconds(0));
  ReportCycles(std::chrono::microseconds(2000));
  return 0;
}
