#pragma once

// The table entries of interrupt_undo.h and how each system undoes one
// (interrupt_undo_posix.cpp, interrupt_undo_windows.cpp).

#include <array>
#include <cstdint>

namespace korvel {

enum class UndoKind { RemoveEntry, RemoveFile, CutBack };

struct UndoStep {
    UndoKind kind = UndoKind::RemoveEntry;
    std::intptr_t handle = -1;
    std::uint64_t size = 0;
    std::array<char, 256> name{};
};

// Undoes `step`; async-signal-safe.
void Undo(const UndoStep& step) noexcept;

}  // namespace korvel
