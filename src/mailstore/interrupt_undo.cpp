#include "interrupt_undo.h"

#include <algorithm>
#include <array>
#include <atomic>

#include "interrupt_undo_system.h"

namespace korvel {

namespace {

// A slot is free, being filled (not yet to be undone), or live.
enum SlotState : int { kFree = 0, kFilling = 1, kLive = 2 };

// As many writes at once as the program ever has: an export writes one file
// at a time, an archive holds one mbox, its dot-lock and its journal.
constexpr std::size_t kSlots = 16;

struct Slot {
    std::atomic<int> state{kFree};
    UndoStep step;
};

std::array<Slot, kSlots> table;

static_assert(std::atomic<int>::is_always_lock_free, "the handler reads the table lock-free");

int Record(const UndoStep& step) {
    for (std::size_t i = 0; i < table.size(); ++i) {
        int expected = kFree;
        if (!table[i].state.compare_exchange_strong(expected, kFilling)) continue;
        table[i].step = step;
        table[i].state.store(kLive);
        return static_cast<int>(i);
    }
    return -1;
}

}  // namespace

InterruptUndo& InterruptUndo::operator=(InterruptUndo&& other) noexcept {
    if (this != &other) {
        Forget();
        slot_ = other.slot_;
        other.slot_ = -1;
    }
    return *this;
}

InterruptUndo InterruptUndo::RemoveEntry(std::intptr_t directory, std::string_view name) {
    UndoStep step;
    if (name.empty() || name.size() >= step.name.size()) return InterruptUndo();
    step.kind = UndoKind::RemoveEntry;
    step.handle = directory;
    std::copy(name.begin(), name.end(), step.name.begin());
    step.name[name.size()] = '\0';
    return InterruptUndo(Record(step));
}

InterruptUndo InterruptUndo::RemoveFile(std::intptr_t file) {
    UndoStep step;
    step.kind = UndoKind::RemoveFile;
    step.handle = file;
    return InterruptUndo(Record(step));
}

InterruptUndo InterruptUndo::CutBack(std::intptr_t file, std::uint64_t size) {
    UndoStep step;
    step.kind = UndoKind::CutBack;
    step.handle = file;
    step.size = size;
    return InterruptUndo(Record(step));
}

void InterruptUndo::Forget() noexcept {
    if (slot_ < 0) return;
    table[static_cast<std::size_t>(slot_)].state.store(kFree);
    slot_ = -1;
}

void UndoInterruptedWrites() noexcept {
    for (const UndoKind kind : {UndoKind::CutBack, UndoKind::RemoveFile, UndoKind::RemoveEntry}) {
        for (Slot& slot : table) {
            if (slot.state.load() == kLive && slot.step.kind == kind) Undo(slot.step);
        }
    }
}

}  // namespace korvel
