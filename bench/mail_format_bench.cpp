// The cost of writing one letter as mail: FormatMessage alone, and with the
// mbox entry made from it, over letters as the game writes them
// (generated_letters.h), one thread. Each iteration formats one letter; the
// time per iteration is the time per letter. Then the SHA-256 behind each
// letter's Message-ID, over a letter of 3 KB, with each block function and
// with Qt's SHA-256 that MessageIdDigits used before, in bytes a second.

#include <benchmark/benchmark.h>

#include <QCryptographicHash>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "cli/mail_format.h"
#include "generated_letters.h"
#include "mailstore/sha256.h"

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

// A letter of 3 KB (3,072 bytes): a generated one with more lines to its body.
const std::string& ThreeKilobyteLetter() {
    static const std::string letter = [] {
        std::string made = korvel::bench::GeneratedLetter(0);
        while (made.size() < 3072)
            made += "The tide will be low again in nine days; until then tell nobody.\r\n";
        made.resize(3072);
        return made;
    }();
    return letter;
}

// What MessageIdDigits hashes: the name, a NUL, the letter.
void Sha256Letter(benchmark::State& state, korvel::Sha256Blocks blocks) {
    if (blocks == nullptr) {
        state.SkipWithError("this processor has no SHA extensions");
        return;
    }
    const std::string& letter = ThreeKilobyteLetter();
    for (auto _ : state) {
        korvel::Sha256 hash(blocks);
        hash.Add("000042.msg");
        hash.Add(std::string_view("\0", 1));
        hash.Add(letter);
        benchmark::DoNotOptimize(hash.Finish());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(letter.size()));
}
BENCHMARK_CAPTURE(Sha256Letter, portable, &korvel::Sha256BlocksPortable);
BENCHMARK_CAPTURE(Sha256Letter, sha_extensions, korvel::Sha256BlocksOnShaExtensions());

void Sha256LetterQt(benchmark::State& state) {
    const std::string& letter = ThreeKilobyteLetter();
    for (auto _ : state) {
        QCryptographicHash hash(QCryptographicHash::Sha256);
        hash.addData(QByteArrayView("000042.msg"));
        hash.addData(QByteArrayView("\0", 1));
        hash.addData(QByteArrayView(letter.data(), static_cast<qsizetype>(letter.size())));
        benchmark::DoNotOptimize(hash.result());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(letter.size()));
}
BENCHMARK(Sha256LetterQt);

// The whole Message-ID's digits as the mail writer takes them.
void MessageIdDigits(benchmark::State& state) {
    const std::string& letter = ThreeKilobyteLetter();
    for (auto _ : state) benchmark::DoNotOptimize(korvel::MessageIdDigits("000042.msg", letter));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(letter.size()));
}
BENCHMARK(MessageIdDigits);

}  // namespace

BENCHMARK_MAIN();
