#pragma once

// What the start-up benchmarks of both systems share: mail directories of
// generated letters, start directories whose settings name them, and an
// error reporter that ends the benchmark, as a start-up that meets an error
// would make the figures meaningless.

#include <QString>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "generated_letters.h"
#include "ui/startup.h"

namespace korvel::bench {

class AbortingReporter final : public korvel::ErrorReporter {
public:
    void ShowError(const QString& caption, const QString& text) override {
        std::fprintf(stderr, "%s: %s\n", qPrintable(caption), qPrintable(text));
        std::abort();
    }
};

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

// `n` generated letters in `dir`, made if missing.
inline void GenerateMessages(const std::filesystem::path& dir, int n) { GenerateLetters(dir, n); }

// A start directory `name` in `root` whose settings file names `mail`.
inline std::filesystem::path StartDirectoryFor(const std::filesystem::path& root,
                                               const std::string& name,
                                               const std::filesystem::path& mail) {
    const std::filesystem::path start = root / name;
    std::filesystem::create_directories(start);
    WriteFile(start / "KORVEL.INI", mail.string() + "\r\n");
    return start;
}

}  // namespace korvel::bench
