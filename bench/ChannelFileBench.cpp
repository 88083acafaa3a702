// Reading and writing channel files of 100 and 100,000 entries; the rate
// should not fall as the file grows.
#include "core/ChannelFile.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The number at the end makes each entry distinct and barely changes its length: 29 bytes for
// entry 0, 33 for entry 99999.
std::vector<std::string> Table(int entries)
{
    std::vector<std::string> table;
    for (int i = 0; i < entries; ++i) table.push_back("https://example.org/channel/" + std::to_string(i));
    return table;
}

std::string Scratch()
{
    // The process id keeps two runs at once apart. Read and Write get the same path within one
    // process, so each removes the file when done.
    return (std::filesystem::temp_directory_path() / ("korvane-bench-" + std::to_string(getpid()))).string();
}

void Read(benchmark::State& state)
{
    const std::string path = Scratch();
    core::WriteChannelFile(Table(static_cast<int>(state.range(0))), path);
    // Taken from the file on disk, so the rate counts what surrounds the entries too.
    const auto bytes = static_cast<std::int64_t>(std::filesystem::file_size(path));
    for (auto _ : state) {
        const core::ChannelFileContents read = core::ReadChannelFile("about:blank", path);
        benchmark::DoNotOptimize(read.entries.data());
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    std::filesystem::remove(path);
}

void Write(benchmark::State& state)
{
    const std::string path = Scratch();
    const std::vector<std::string> table = Table(static_cast<int>(state.range(0)));
    // An untimed first write gives file_size a file to measure; every timed write then finds one
    // already there.
    core::WriteChannelFile(table, path);
    const auto bytes = static_cast<std::int64_t>(std::filesystem::file_size(path));
    for (auto _ : state) core::WriteChannelFile(table, path);
    state.SetBytesProcessed(state.iterations() * bytes);
    std::filesystem::remove(path);
}

}  // namespace

// Each Arg arrives as state.range(0), the entry count.
BENCHMARK(Read)->Arg(100)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(Write)->Arg(100)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
