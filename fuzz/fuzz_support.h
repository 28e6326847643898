#pragma once

// Shared by the fuzz targets: invariant checks that stop the run with a
// report, and a scratch directory for inputs that must be files.

#include <string>

namespace korvel::fuzz {

// Reports the broken invariant and aborts, which libFuzzer records as a crash
// together with the input that caused it.
[[noreturn]] void Fail(const char* what, const char* file, int line);

// A fresh directory below $TMPDIR (or /tmp), made on first use and removed
// with its content when the process ends.
const std::string& ScratchDirectory();

// Makes `path` hold exactly `bytes`.
void WriteFile(const std::string& path, const std::string& bytes);

}  // namespace korvel::fuzz

#define FUZZ_CHECK(condition) \
    ((condition) ? void(0) : ::korvel::fuzz::Fail(#condition, __FILE__, __LINE__))
