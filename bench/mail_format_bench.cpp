// The cost of writing one letter as mail: FormatMessage alone, and with the
// mbox entry made from it, over letters as the game writes them
// (generated_letters.h), one thread. Each iteration formats one letter; the
// time per iteration is the time per letter.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "cli/mail_format.h"
#include "generated_letters.h"

namespace {

// The letters' names and bytes, and the files the mail writer takes, which
// view them.
struct GeneratedFiles {
    std::vector<std::pair<std::string, std::string>> held;
    std::vector<korvel::LetterFile> files;
};

const std::vector<korvel::LetterFile>& Letters() {
    static const GeneratedFiles letters = [] {
        constexpr int kCount = 210;  // every sender with every subject and body length
        GeneratedFiles made;
        made.held.reserve(kCount);
        for (int i = 0; i < kCount; ++i)
            made.held.emplace_back(korvel::bench::GeneratedLetterName(i, kCount),
                                   korvel::bench::GeneratedLetter(i));
        for (const auto& [name, bytes] : made.held)
            made.files.push_back({name, bytes, [] { return std::int64_t{1'800'000'000}; }});
        return made;
    }();
    return letters.files;
}

void FormatMessage(benchmark::State& state) {
    const auto& letters = Letters();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(korvel::FormatMessage(letters[i]));
        i = (i + 1) % letters.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(FormatMessage);

void MboxEntry(benchmark::State& state) {
    const auto& letters = Letters();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(korvel::MboxEntry(korvel::FormatMessage(letters[i])));
        i = (i + 1) % letters.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(MboxEntry);

}  // namespace

BENCHMARK_MAIN();
