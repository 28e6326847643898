#pragma once

// Where the Windows benchmarks put their letters: a folder named for the
// benchmark and its process in Windows' temporary folder (removed by the
// benchmark at its end).

#include <windows.h>

#include <filesystem>
#include <string>

namespace korvel::bench {

// `prefix` and the process's number in the temporary folder; empty when the
// system names no temporary folder that fits.
inline std::filesystem::path TemporaryRoot(const std::string& prefix) {
    wchar_t temp[MAX_PATH + 1];
    const DWORD length = ::GetTempPathW(MAX_PATH + 1, temp);
    if (length == 0 || length > MAX_PATH) return {};
    return std::filesystem::path(temp) / (prefix + std::to_string(::GetCurrentProcessId()));
}

}  // namespace korvel::bench
