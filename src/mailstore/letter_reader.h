#pragma once

// The one parallel reader of a mail directory's letters: the window's scan,
// korvel-cli's list, search and export read through it. The letters of a
// listing are handed out in listing order to a fixed set of reader threads,
// started once per run; each letter is opened once and read once, its
// header alone or its whole text, and handed over while its file is open.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "file_system.h"

namespace korvel {

// What a run does at a letter it cannot read: stop there, as the window's
// list does, or note it and read on, as a command that reports every
// unreadable letter at its end does.
enum class OnUnreadableEntry { Stop, ReadOn };

// The entries of a directory listing that match "*.msg": their names one
// after another, each ended by a NUL so that it can be opened where it lies,
// and whether the listing reported each as a regular file.
class LetterListing {
public:
    void Add(std::string_view name, bool regular);
    std::size_t Size() const { return starts_.size(); }
    std::size_t NameBytes() const { return names_.size() - starts_.size(); }
    std::string_view Name(std::size_t i) const {
        return std::string_view(names_.c_str() + (starts_[i] & kOffsetMask));
    }
    bool Regular(std::size_t i) const { return (starts_[i] & kRegular) != 0; }
    void Free();

private:
    static constexpr std::uint32_t kRegular = 0x80000000u;
    static constexpr std::uint32_t kOffsetMask = 0x7FFFFFFFu;
    std::string names_;
    std::vector<std::uint32_t> starts_;
};

// The message entries of `directory` (ForEachMessageEntry), listed once.
LetterListing ListMessageEntries(const DirectoryHandle& directory);

// How much of each letter is read.
enum class LetterExtent {
    // The header: the first 512 bytes, more only when the four header lines
    // do not end within them. A header longer than 64 KiB (a line of any
    // length, or lines that no CR ends) is read through, and handed over
    // as the list reads it: each of its four lines up to its 64th byte,
    // with its line end, so that it never costs more memory than that.
    Header,
    // The whole file, up to a limit.
    Whole,
};

// One letter as a reader hands it over. Valid during the call it is passed
// to; its file is open meanwhile.
class LetterRead {
public:
    std::size_t index = 0;  // its place in the listing
    std::string_view name;
    // Read: what was read (see LetterExtent); empty when unreadable.
    std::string_view bytes;
    // Whole: the file holds more than the limit; `bytes` is empty then.
    bool tooLarge = false;
    // 0 when the letter was read, else the IoError code of why it was not.
    int errorCode = 0;

    bool Read() const { return errorCode == 0; }
    // When the letter's file was last modified (seconds since 1970-01-01
    // UTC), asked of the system only now. Throws IoError.
    std::int64_t Modified() const;

private:
    friend class LetterReadRun;
    FileReading* file_ = nullptr;
};

struct LetterReadOptions {
    LetterExtent extent = LetterExtent::Header;
    // Whole: the most bytes a letter may have.
    std::size_t maxBytes = std::size_t{1} << 20;
    OnUnreadableEntry onUnreadable = OnUnreadableEntry::ReadOn;
    // Reader threads; 0: as ReaderThreadPlan chooses, measured on the way.
    unsigned threads = 0;
};

// What a run gave.
struct LetterReadResult {
    // The most reader threads that read at once during the run.
    unsigned threads = 0;
    // Stop: the letters before the first one, in listing order, that could
    // not be read (all of them when every one could); ReadOn: all of them.
    std::size_t completed = 0;
    // Stop: the IoError code of that first letter; none when every letter
    // could be read. ReadOn: always none.
    std::optional<int> errorCode;
};

// --- Choosing the number of readers ------------------------------------------

// How many reader threads to start, and how many a run may grow to.
struct ReaderThreadPlan {
    unsigned start = 1;
    unsigned most = 1;
};

// Readers while reading is bound by the processor: past about 8 the kernel's
// lock of the process's file table, which every open and close takes, costs
// more than another reader gains (see the README's Benchmarks).
inline constexpr unsigned kCpuBoundReaders = 8;
// Readers for letters that must come from a disk: enough reads in flight to
// keep its queue full.
inline constexpr unsigned kMostReaders = 64;
// Letters for every reader started: a thread costs about what reading a few
// headers costs.
inline constexpr std::size_t kLettersPerReader = 32;

// The plan for `letters` letters on `cores` cores: one reader a core to
// start with, at least 2 (one waiting for the disk while the other works)
// and at most `startCap`, growing up to 64, and never more than one for
// every 32 letters.
ReaderThreadPlan PlanReaderThreads(std::size_t letters, unsigned cores,
                                   unsigned startCap = kCpuBoundReaders);

// The most readers a run starts with on this system: kCpuBoundReaders on
// Linux; 2 on Windows, where every open is a request to the system (under
// Wine to its one server, which serves them in turn: 8 readers took 1.4 to
// 1.8 times as long as one there), so that the readers grow from 2 only
// where growing pays.
unsigned StartingReadersCap();

// The most reader threads a run of `letters` letters with `options` uses:
// every `thread` handed to its work is below it.
unsigned MostReaderThreads(std::size_t letters, const LetterReadOptions& options);

// What a stretch of reading cost, measured while it ran.
struct ReaderStretch {
    unsigned readers = 1;  // reading throughout the stretch
    double wallSeconds = 0;
    double cpuSeconds = 0;    // of the whole process over the stretch
    std::size_t letters = 0;  // taken by the readers during it
};

// The readers to run after `stretch`, at most `most`, given the stretch
// before it (`previous`, none for the first):
// - as many as in `previous` when the readers were more in `stretch` and
//   did not take at least a tenth more letters a second: the growth did not
//   pay (under Wine, whose one server serves every request in turn, it
//   costs), and they grow no more;
// - twice as many while the readers spent less than half their time on a
//   processor, or kept busy less than half of the `cores` when they are
//   more than those: they were waiting for the disk, and more reads in
//   flight keep it busier;
// - as many as before otherwise: the cores, or the kernel's locks, set the
//   pace, and more readers would only add processor time.
unsigned ReadersAfter(const ReaderStretch& stretch, const ReaderStretch* previous, unsigned most,
                      unsigned cores);

// The cores this process may run on (its affinity: `taskset` counts).
unsigned UsableCores();
// Prepares a started reader thread (never the calling one) for reading
// many files. On Linux it gives the thread a table of open files of its
// own, so that readers do not queue for the lock of the shared one.
void SetUpReaderThread();
// The processor time of the whole process so far, in seconds.
double ProcessCpuSeconds();
// Whether a read that gives less than asked of a regular file of
// `directory` is its end, so that a whole read stops there: on Linux for
// the local file systems that promise it (ext4, XFS, Btrfs, tmpfs, F2FS,
// ZFS). Network and FUSE file systems may give less in the middle of a
// file, and on Windows the system's many file systems are not told apart:
// there a whole read goes on until a read gives nothing.
bool ShortReadEndsFile(const DirectoryHandle& directory);

// --- Reading -----------------------------------------------------------------

// Called for every letter handed out, on the thread that read it (`thread`,
// below the plan's `most`, or `options.threads` when given), failed ones
// included. May be called from several threads at once.
using LetterWork = std::function<void(const LetterRead& letter, unsigned thread)>;

// Reads the letters of `listing` (entries of `directory`) and hands each to
// `work`. The calling thread reads too; the other readers are started once,
// for this call, and end before it returns, so they read with the file
// access rights the calling thread has (on Linux, setfsuid is per thread).
// Letters are taken in listing order, a few at a time, by whichever reader
// is free.
//
// Stop: once a letter cannot be read, letters listed after it are no longer
// taken; those already being read may still be handed to `work`, and
// `completed` tells where the letters in order end. An exception from
// `work` ends the run: it is rethrown on the calling thread once every
// reader has ended.
LetterReadResult ReadLetters(const DirectoryHandle& directory, const LetterListing& listing,
                             const LetterReadOptions& options, const LetterWork& work);

// A letter made into what one writer takes in order, on a reader thread.
// Called for failed letters too.
template <typename Made>
using LetterMaker = std::function<Made(const LetterRead& letter, unsigned thread)>;

// Reads as ReadLetters does, makes every letter into a `Made` on the
// reader threads (`make`), and hands those to `deliver` on the calling
// thread, in listing order; between deliveries the calling thread reads
// and makes letters too. At most `window` letters are made and not yet
// delivered at any time, so memory stays bounded whatever the letters'
// number. Stop: delivery ends after the first letter that could not be
// read. An exception from `make` or `deliver` ends the run and is rethrown
// once every reader has ended. The readers, the calling thread among them,
// are as many as the plan starts with (or `options.threads`; they do not
// grow), each taking one letter at a time; `thread` is below that count.
// `index` is the letter's place in the listing, as in `letter.index`.
template <typename Made>
LetterReadResult ReadLettersInOrder(
    const DirectoryHandle& directory, const LetterListing& listing,
    const LetterReadOptions& options, std::size_t window, const LetterMaker<Made>& make,
    const std::function<void(std::size_t index, Made&& made)>& deliver);

// The untyped core of ReadLettersInOrder: `make` stores what it made in
// slot `index % window` of the caller's own, `deliver` takes it from there.
LetterReadResult ReadLettersInOrderInto(
    const DirectoryHandle& directory, const LetterListing& listing,
    const LetterReadOptions& options, std::size_t window,
    const std::function<void(const LetterRead& letter, unsigned thread, std::size_t slot)>& make,
    const std::function<void(std::size_t index, std::size_t slot)>& deliver);

template <typename Made>
LetterReadResult ReadLettersInOrder(
    const DirectoryHandle& directory, const LetterListing& listing,
    const LetterReadOptions& options, std::size_t window, const LetterMaker<Made>& make,
    const std::function<void(std::size_t index, Made&& made)>& deliver) {
    if (window == 0) window = 1;
    std::vector<std::optional<Made>> pending(window);
    return ReadLettersInOrderInto(
        directory, listing, options, window,
        [&](const LetterRead& letter, unsigned thread, std::size_t slot) {
            pending[slot].emplace(make(letter, thread));
        },
        [&](std::size_t index, std::size_t slot) {
            Made made = std::move(*pending[slot]);
            pending[slot].reset();
            deliver(index, std::move(made));
        });
}

}  // namespace korvel
