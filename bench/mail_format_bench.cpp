// The cost of writing one letter as mail: FormatMessage alone, and with the
// mbox entry made from it, over letters as the game writes them
// (generated_letters.h), one thread. Each iteration formats one letter; the
// time per iteration is the time per letter.

#include <benchmark/benchmark.h>

#include <vector>

#include "cli/mail_format.h"
#include "generated_letters.h"

namespace {

const std::vector<korvel::LetterFile>& Letters() {
    static const std::vector<korvel::LetterFile> letters = [] {
        constexpr int kCount = 210;  // every sender with every subject and body length
        std::vector<korvel::LetterFile> made;
        for (int i = 0; i < kCount; ++i)
            made.push_back({korvel::bench::GeneratedLetterName(i, kCount),
                            korvel::bench::GeneratedLetter(i), 1'800'000'000});
        return made;
    }();
    return letters;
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
