// Full scans of the Codex reader over eight active logs of 100 MB each that
// grow between scans, as while eight agents work at once. The logs are written
// under /tmp when the program starts and removed when it ends.
//
//   build/bench/codex-scan-bench [--log-megabytes=N]
//
// Reports the time of one scan and, as counters, the bytes the process read
// during it (from /proc/self/io) and the sessions it returned.

#include "core/readers/CodexReader.h"
#include "core/sys/Clock.h"
#include "core/sys/Files.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int logCount = 8;
size_t logBytes = 100'000'000;

// The bytes this process has read so far, page cache hits included.
int64_t bytesReadSoFar()
{
    std::ifstream io("/proc/self/io");
    std::string key;
    int64_t value = 0;
    while (io >> key >> value) {
        if (key == "rchar:")
            return value;
    }
    return 0;
}

std::string isoNow()
{
    const double now = qv::SystemClock().now();
    const auto seconds = static_cast<long long>(now);
    const qv::LocalDate date = qv::civilFromDays(seconds / 86400);
    const long long second = seconds % 86400;
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", date.year, date.month, date.day, second / 3600,
                       second / 60 % 60, second % 60, static_cast<int>((now - seconds) * 1000));
}

std::string record(const std::string& at, std::string_view type, const std::string& payload)
{
    return fmt::format(R"({{"timestamp":"{}","type":"{}","payload":{}}})", at, type, payload) + "\n";
}

// One turn of an agent at work: a prompt, six commands with their output and
// usage, the agent's remarks, and the end of the task. About 26 KB.
std::string turn(int number)
{
    const std::string at = isoNow();
    const std::string output(1500, 'o');
    std::string text = record(at, "event_msg", R"({"type":"task_started","model_context_window":272000})");
    text += record(at, "response_item",
                   fmt::format(R"({{"type":"message","role":"user","content":[{{"type":"input_text","text":"Turn {}: )"
                               R"(make the build faster and keep the tests green"}}]}})",
                               number));
    for (int step = 0; step < 6; ++step) {
        const std::string call = fmt::format("call_{}_{}", number, step);
        text += record(at, "response_item",
                       fmt::format(R"({{"type":"function_call","name":"exec_command","arguments":)"
                                   R"("{{\"cmd\":\"cargo test -p core_{}\"}}","call_id":"{}"}})",
                                   step, call));
        text += record(at, "response_item",
                       fmt::format(R"({{"type":"function_call_output","call_id":"{}","output":"{}"}})", call, output));
        text += record(at, "event_msg",
                       fmt::format(R"({{"type":"item_completed","item":{{"type":"CommandExecution",)"
                                   R"("command":"cargo test -p core_{}","parsed_cmd":[],"aggregated_output":"{}"}}}})",
                                   step, output));
        text += record(at, "token_usage_record",
                       fmt::format(R"({{"response_id":"resp_{}","usage":{{"input_tokens":{},"cached_input_tokens":)"
                                   R"({},"output_tokens":{}}},"model_context_window":272000}})",
                                   call, 40000 + step * 1000, 30000, 800));
        text += record(at, "event_msg",
                       fmt::format(R"({{"type":"token_count","info":{{"total_token_usage":{{"total_tokens":{}}},)"
                                   R"("last_token_usage":{{"input_tokens":{},"output_tokens":800}},)"
                                   R"("model_context_window":272000}}}})",
                                   number * 100 + step, 40000 + step * 1000));
        const std::string remark = fmt::format("Step {} of turn {} passed. Moving on to the next crate.", step, number);
        text += record(at, "response_item",
                       fmt::format(R"({{"type":"message","role":"assistant","content":[{{"type":"output_text",)"
                                   R"("text":"{}"}}]}})",
                                   remark));
        text += record(at, "event_msg",
                       fmt::format(R"({{"type":"item_completed","item":{{"type":"AgentMessage","content":)"
                                   R"({{"text":"{}"}}}}}})",
                                   remark));
    }
    text += record(at, "event_msg", R"({"type":"task_complete"})");
    return text;
}

class ActiveLogs {
public:
    ActiveLogs()
    {
        std::string pattern = "/tmp/qv-codex-bench-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("cannot create a folder under /tmp");
        m_home = pattern;
        const qv::SystemClock clock;
        const qv::LocalDate today = clock.localDate(clock.now());
        const std::string folder = fmt::format("{}/.codex/sessions/{:04}/{:02}/{:02}", m_home, today.year, today.month,
                                               today.day);
        std::filesystem::create_directories(folder);
        for (int i = 0; i < logCount; ++i)
            m_paths.push_back(fmt::format("{}/rollout-bench-{:04}-aaaa-bbbb-cccc-dddd-{:012}.jsonl", folder, i, i));
        write();
    }
    ActiveLogs(const ActiveLogs&) = delete;
    ActiveLogs& operator=(const ActiveLogs&) = delete;
    ~ActiveLogs()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_home, ignored);
    }

    [[nodiscard]] std::string codexFolder() const { return m_home + "/.codex"; }

    // Each agent finishes one more turn.
    void grow()
    {
        ++m_turn;
        const std::string more = turn(m_turn);
        for (const std::string& path : m_paths)
            std::ofstream(path, std::ios::app | std::ios::binary) << more;
    }

private:
    void write()
    {
        const std::string head =
            record(isoNow(), "session_meta", R"({"id":"bench","cwd":"/home/dev/projects/engine"})");
        std::string body;
        while (body.size() < logBytes)
            body += turn(++m_turn);
        for (size_t i = 0; i < m_paths.size(); ++i) {
            std::ofstream out(m_paths[i], std::ios::binary | std::ios::trunc);
            out << head << body;
        }
    }

    std::string m_home;
    std::vector<std::string> m_paths;
    int m_turn = 0;
};

ActiveLogs& logs()
{
    static ActiveLogs instance;
    return instance;
}

void scanGrowingLogs(benchmark::State& state)
{
    const qv::SystemClock clock;
    qv::CodexReader reader(logs().codexFolder(), clock);
    (void)reader.scan();
    int64_t bytes = 0;
    size_t sessions = 0;
    for (auto _ : state) {
        state.PauseTiming();
        logs().grow();
        const int64_t before = bytesReadSoFar();
        state.ResumeTiming();
        sessions = reader.scan().size();
        state.PauseTiming();
        bytes += bytesReadSoFar() - before;
        state.ResumeTiming();
    }
    state.counters["bytes_read_per_scan"] = benchmark::Counter(static_cast<double>(bytes) / state.iterations());
    state.counters["sessions"] = static_cast<double>(sessions);
}

void scanUnchangedLogs(benchmark::State& state)
{
    const qv::SystemClock clock;
    qv::CodexReader reader(logs().codexFolder(), clock);
    (void)reader.scan();
    int64_t bytes = 0;
    for (auto _ : state) {
        const int64_t before = bytesReadSoFar();
        benchmark::DoNotOptimize(reader.scan());
        bytes += bytesReadSoFar() - before;
    }
    state.counters["bytes_read_per_scan"] = benchmark::Counter(static_cast<double>(bytes) / state.iterations());
}

BENCHMARK(scanGrowingLogs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(scanUnchangedLogs)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg.starts_with("--log-megabytes="))
            logBytes = std::stoul(std::string(arg.substr(16))) * 1'000'000;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
