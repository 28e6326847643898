#pragma once

// The letters every benchmark generates: as the game writes them, from six
// senders (one with a Windows-1252 letter) about five subjects, with bodies
// of 4 to 10 lines; letter `i` of `n` is named (n - i).msg with six digits,
// so that the names come in an order that is not the list order. A word to
// search for can be planted in every hundredth letter.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace korvel::bench {

inline std::string GeneratedLetterName(int i, int n) {
    char name[32];
    std::snprintf(name, sizeof name, "%06d.msg", n - i);
    return name;
}

// The letters that hold the planted line: one in a hundred.
inline constexpr int kPlantedEvery = 100;

// Letter `i`; with `planted`, every kPlantedEvery-th letter ends with a line
// "Meet me at the <planted>." (the search benchmarks look for it).
inline std::string GeneratedLetter(int i, std::string_view planted = {}) {
    static const char* const kSenders[] = {"Aldric Thornwood",     "Ysolde Marrow",
                                           "Brother Fennick",      "Harbour Watch",
                                           "S\xe9verine d'Aubrac", "Quartermaster Brede"};
    static const char* const kSubjects[] = {
        "Grain for the winter", "Re: the lanterns of the abbey", "Storm warning",
        "Your order: rope, tar, two oars",
        "A very long subject line about the drowned chapel and its bell"};
    std::string text = "From: " + std::string(kSenders[i % 6]) +
                       "\r\nTo: Ysolde Marrow, Aldric Thornwood\r\nSubject: " + kSubjects[i % 5] +
                       "\r\nDate: Mon Dec " + std::to_string(10 + i % 18) +
                       ", 2026 05:" + std::to_string(10 + i % 50) + "\r\n" + std::string(60, '-') +
                       "\r\n";
    for (int line = 0; line < 4 + i % 7; ++line)
        text += "The tide will be low again in nine days; until then tell nobody.\r\n";
    if (!planted.empty() && i % kPlantedEvery == 0)
        text += "Meet me at the " + std::string(planted) + ".\r\n";
    return text;
}

// Writes the `n` generated letters into `dir`, made if need be.
inline void GenerateLetters(const std::filesystem::path& dir, int n,
                            std::string_view planted = {}) {
    std::filesystem::create_directories(dir);
    for (int i = 0; i < n; ++i) {
        const std::filesystem::path path = dir / GeneratedLetterName(i, n);
        std::ofstream out(path, std::ios::binary);
        out << GeneratedLetter(i, planted);
        if (!out) throw std::runtime_error("cannot write " + path.string());
    }
}

}  // namespace korvel::bench
