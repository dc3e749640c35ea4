// The hook's work inside one run, without the process around it: parse the
// state file of 20 sessions, fold one event in, serialise it again.

#include "bench/hook/StateFixture.h"
#include "hook/EventRules.h"
#include "hook/StateDocument.h"

#include <benchmark/benchmark.h>

namespace {

void foldOneEvent(benchmark::State& state)
{
    const double now = 1'700'000'000;
    const std::string file = qv::bench::stateDocument(20, 3, now).dump();
    const auto event = qv::parseHookEvent(
        R"({"hook_event_name":"PostToolUse","session_id":"5f0c3a1e-1000-4c1b-9d3e-7a2b6c8d9e0f","tool_name":"Edit","tool_input":{"file_path":"/home/me/src/a.cpp"}})");
    for (auto _ : state) {
        auto root = qv::StateDocument::load(file);
        qv::foldEvent(root, *event, now);
        benchmark::DoNotOptimize(qv::StateDocument::serialise(root));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.size()));
}
BENCHMARK(foldOneEvent);

} // namespace

BENCHMARK_MAIN();
