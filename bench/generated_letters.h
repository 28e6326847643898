#pragma once

// The letters the start-up and Windows scan benchmarks generate: as the game
// writes them, from six senders (one with a Windows-1252 letter) about five
// subjects, with bodies of 4 to 10 lines; letter `i` of `n` is named
// (n - i).msg with six digits, so that the names come in an order that is not
// the list order.

#include <cstdio>
#include <string>

namespace korvel::bench {

inline std::string GeneratedLetterName(int i, int n) {
    char name[32];
    std::snprintf(name, sizeof name, "%06d.msg", n - i);
    return name;
}

inline std::string GeneratedLetter(int i) {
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
    return text;
}

}  // namespace korvel::bench
