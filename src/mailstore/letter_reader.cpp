#include "letter_reader.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

#include "errors.h"

namespace korvel {

namespace {

using Clock = std::chrono::steady_clock;

// The first read of a header: the floor every scan is measured against
// reads as much, and the four header lines of a letter fit in it.
constexpr std::size_t kHeaderFirstRead = 512;
constexpr std::size_t kHeaderMoreRead = 4096;
// The most of a header held as the file has it; a longer one is kept as
// the list reads it (KeptHeader).
constexpr std::size_t kHeaderHeldBytes = 64 * 1024;
// A whole read starts with room for this much, which holds nearly every
// letter in one read; a buffer grown past kKeptBufferBytes for a large
// letter is given back after it.
constexpr std::size_t kWholeFirstRoom = 64 * 1024;
constexpr std::size_t kKeptBufferBytes = 256 * 1024;
// Entries a reader takes at once. Every update of the shared counter moves
// its cache line between the cores; taking a few at a time saves most of
// that while keeping the reads in flight close together.
constexpr std::size_t kClaim = 4;
// How long a stretch of reading is measured before the readers' number is
// looked at again.
constexpr auto kStretch = std::chrono::milliseconds(10);
constexpr char kEndOfText = 0x1A;

// A reader's buffer: bytes not set to anything before they are read into.
class ReadBuffer {
public:
    char* Data() { return data_.get(); }
    std::size_t Room() const { return room_; }
    // Room for at least `room` bytes, keeping the first `keep`.
    void Grow(std::size_t room, std::size_t keep) {
        if (room <= room_) return;
        auto grown = std::make_unique_for_overwrite<char[]>(room);
        if (keep > 0) std::memcpy(grown.get(), data_.get(), keep);
        data_ = std::move(grown);
        room_ = room;
    }
    void Trim() {
        if (room_ > kKeptBufferBytes) {
            data_.reset();
            room_ = 0;
        }
    }

private:
    std::unique_ptr<char[]> data_;
    std::size_t room_ = 0;
};

// How far `bytes`, the start of a letter, hold its four header lines: the
// place just past the fourth line end (a CR: the game's headers end their
// lines so) or past the end of the readable text (0x1A), or nothing when
// neither is among them. `from` and `ends` carry a scan on where an
// earlier call left it, so that bytes read later are looked at once.
std::optional<std::size_t> HeaderEnd(std::string_view bytes, std::size_t& from, int& ends) {
    while (from < bytes.size()) {
        // The next line end, then the end of the text before it, each found
        // by the C library's search, which takes many bytes at a step.
        const char* const start = bytes.data() + from;
        const auto* lineEnd =
            static_cast<const char*>(std::memchr(start, '\r', bytes.size() - from));
        const std::size_t before =
            lineEnd ? static_cast<std::size_t>(lineEnd - start) : bytes.size() - from;
        if (const auto* end = static_cast<const char*>(std::memchr(start, kEndOfText, before)))
            return static_cast<std::size_t>(end - bytes.data()) + 1;
        from += before;
        if (lineEnd == nullptr) return std::nullopt;
        ++from;
        if (++ends == 4) return from;
    }
    return std::nullopt;
}

// A header too long to hold, kept as the list reads it: each of its four
// lines up to kKeptLineBytes (the list takes no character past the 59th of
// a line), with its line end, and the end of the readable text where it
// comes. A line feed right after a carriage return belongs to the line end
// and is kept with it; every other byte past a line's kept ones is passed
// over, so a header line of any length costs no more memory than this.
class KeptHeader {
public:
    // Takes the next bytes of the file; true once the header is complete.
    bool Take(std::string_view bytes) {
        for (const char c : bytes) {
            if (afterReturn_) {
                afterReturn_ = false;
                if (c == '\n') {
                    kept_ += c;
                    continue;
                }
            }
            if (c == kEndOfText) {
                kept_ += c;
                return true;
            }
            if (c == '\r') {
                kept_ += c;
                if (++lines_ == 4) return true;
                afterReturn_ = true;
                inLine_ = 0;
                continue;
            }
            if (inLine_ < kKeptLineBytes) {
                kept_ += c;
                ++inLine_;
            }
        }
        return false;
    }
    const std::string& Bytes() const { return kept_; }

private:
    static constexpr std::size_t kKeptLineBytes = 64;
    std::string kept_;
    int lines_ = 0;
    std::size_t inLine_ = 0;
    bool afterReturn_ = false;
};

// Reads the header of the open `file` into `buffer`; returns the bytes read.
// The bytes are the file's first ones, up to its fourth line end, unless
// the header passes kHeaderHeldBytes: the rest is then read through, and
// what the buffer holds is the header as KeptHeader keeps it.
std::size_t ReadHeader(FileReading& file, ReadBuffer& buffer) {
    buffer.Grow(kHeaderFirstRead, 0);
    std::size_t size = file.Read(buffer.Data(), kHeaderFirstRead);
    std::size_t scanned = 0;
    int ends = 0;
    if (size < kHeaderFirstRead) {
        // Most likely the whole file; a regular file may still give more.
        if (size == 0 || HeaderEnd(std::string_view(buffer.Data(), size), scanned, ends))
            return size;
    }
    while (!HeaderEnd(std::string_view(buffer.Data(), size), scanned, ends)) {
        if (size >= kHeaderHeldBytes) {
            KeptHeader kept;
            bool complete = kept.Take(std::string_view(buffer.Data(), size));
            std::array<char, kHeaderMoreRead> more;
            while (!complete) {
                const std::size_t n = file.Read(more.data(), more.size());
                if (n == 0) break;
                complete = kept.Take(std::string_view(more.data(), n));
            }
            std::memcpy(buffer.Data(), kept.Bytes().data(), kept.Bytes().size());
            return kept.Bytes().size();
        }
        if (buffer.Room() - size < kHeaderMoreRead)
            buffer.Grow(std::min(2 * (size + kHeaderMoreRead), kHeaderHeldBytes), size);
        const std::size_t n = file.Read(buffer.Data() + size, buffer.Room() - size);
        if (n == 0) break;
        size += n;
    }
    return size;
}

// Reads the open `file` whole into `buffer`, at most `maxBytes`; returns the
// bytes read, or nothing with `tooLarge` set. `shortReadEnds`: a read that
// gives less than asked is the file's end (ShortReadEndsFile).
std::size_t ReadWhole(FileReading& file, ReadBuffer& buffer, std::size_t maxBytes, bool& tooLarge,
                      bool shortReadEnds) {
    buffer.Grow(std::min(kWholeFirstRoom, maxBytes + 1), 0);
    std::size_t size = 0;
    while (true) {
        if (size == buffer.Room()) {
            if (size > maxBytes) break;
            buffer.Grow(std::min(2 * size, maxBytes + 1), size);
        }
        const std::size_t room = buffer.Room() - size;
        const std::size_t n = file.Read(buffer.Data() + size, room);
        size += n;
        if (size > maxBytes) break;
        // Where a file gives less than asked only at its end, nearly every
        // letter is read in one call.
        if (n == 0 || (shortReadEnds && n < room)) return size;
    }
    tooLarge = true;
    return 0;
}

}  // namespace

void LetterListing::Add(std::string_view name, bool regular) {
    if (names_.size() > kOffsetMask) throw std::length_error("listing too long");
    starts_.push_back(static_cast<std::uint32_t>(names_.size()) | (regular ? kRegular : 0));
    names_.append(name);
    names_.push_back('\0');
}

void LetterListing::Free() {
    names_ = {};
    starts_ = {};
}

LetterListing ListMessageEntries(const DirectoryHandle& directory) {
    LetterListing listing;
    ForEachMessageEntry(directory,
                        [&](const std::string& name, bool regular) { listing.Add(name, regular); });
    return listing;
}

std::int64_t LetterRead::Modified() const {
    if (file_ == nullptr) throw IoError(errorCode);
    return file_->Modified();
}

ReaderThreadPlan PlanReaderThreads(std::size_t letters, unsigned cores, unsigned startCap) {
    const std::size_t byLetters = std::max<std::size_t>(1, letters / kLettersPerReader);
    const auto bounded = [&](std::size_t n) {
        return static_cast<unsigned>(std::max<std::size_t>(1, std::min(n, byLetters)));
    };
    const unsigned start = bounded(std::clamp(cores, 2u, std::max(startCap, 2u)));
    return {start, std::max(start, bounded(kMostReaders))};
}

unsigned MostReaderThreads(std::size_t letters, const LetterReadOptions& options) {
    if (options.threads != 0) return options.threads;
    return PlanReaderThreads(letters, UsableCores(), StartingReadersCap()).most;
}

unsigned ReadersAfter(const ReaderStretch& stretch, const ReaderStretch* previous, unsigned most,
                      unsigned cores) {
    const unsigned readers = std::max(stretch.readers, 1u);
    most = std::max(most, 1u);
    if (stretch.wallSeconds <= 0) return std::min(readers, most);
    if (previous != nullptr && previous->wallSeconds > 0 && readers > previous->readers) {
        const double rate = static_cast<double>(stretch.letters) / stretch.wallSeconds;
        const double before = static_cast<double>(previous->letters) / previous->wallSeconds;
        if (rate < 1.1 * before) return std::max(previous->readers, 1u);
    }
    // The processors' worth the process kept busy, against the readers or
    // the cores, whichever are fewer: readers beyond the cores that keep
    // them all busy only queue for them.
    const double busy = stretch.cpuSeconds / stretch.wallSeconds;
    if (busy < 0.5 * std::min(readers, std::max(cores, 1u)))
        return std::max(std::min(2 * readers, most), readers);
    return std::min(readers, most);
}

// What the readers of one run share while they read.
class LetterReadRun {
public:
    LetterReadRun(const DirectoryHandle& directory, const LetterListing& listing,
                  const LetterReadOptions& options)
        : directory_(directory),
          listing_(listing),
          options_(options),
          stop_(options.onUnreadable == OnUnreadableEntry::Stop),
          cores_(UsableCores()),
          shortReadEnds_(options.extent == LetterExtent::Whole && ShortReadEndsFile(directory)),
          firstFailed_(listing.Size()) {
        if (options.threads != 0) {
            plan_.start = plan_.most = options.threads;
        } else {
            plan_ = PlanReaderThreads(listing.Size(), cores_, StartingReadersCap());
        }
    }

    const ReaderThreadPlan& Plan() const { return plan_; }

    // Ordered delivery: at most `window` letters made and not delivered.
    void Order(std::size_t window) {
        window_ = window;
        ready_ = std::vector<std::atomic<bool>>(window);
        codes_.assign(window, 0);
        claim_ = 1;
        // While the readers keep ahead, the deliverer is woken once for every
        // few letters rather than for each, and frees their room as often: a
        // wake-up costs a few microseconds, much of what making a letter
        // costs. A run that stops at a failure waits for each letter, so that
        // the failure is delivered as soon as it is known.
        batch_ = stop_ ? 1 : std::max<std::size_t>(1, window / 4);
    }

    // One reader's work, as thread `thread`: takes the next letters not yet
    // taken and reads them in listing order, until none is left, a failure
    // of a letter listed earlier is known or the run is abandoned. Reader 0
    // of an unordered run is the calling thread and looks after the
    // readers' number on the way. Never throws.
    template <typename Work>
    void Read(unsigned thread, const Work& work) noexcept {
        try {
            ReadBuffer buffer;
            std::string name;
            std::size_t entry = 0;
            std::size_t claimed = 0;  // entries taken and not yet read
            while (!abandoned_.load(std::memory_order_relaxed)) {
                if (claimed == 0) {
                    // A reader past the limit ends, holding no letter.
                    if (thread >= limit_.load(std::memory_order_relaxed)) return;
                    entry = next_.fetch_add(claim_, std::memory_order_relaxed);
                    claimed = claim_;
                } else {
                    ++entry;
                }
                --claimed;
                if (entry >= listing_.Size() ||
                    (stop_ && entry > firstFailed_.load(std::memory_order_relaxed)))
                    return;
                if (window_ != 0 && !WaitForRoom(entry)) return;
                if (!ReadEntry(thread, entry, buffer, name, work) && stop_)
                    return;  // every entry it could take next is later
                if (thread == 0 && window_ == 0) LookAfterReaders(work);
            }
        } catch (...) {
            Abandon(std::current_exception());
        }
    }

    // Reads letter `entry` and hands it to `work`, as thread `thread`;
    // whether it could be read.
    template <typename Work>
    bool ReadEntry(unsigned thread, std::size_t entry, ReadBuffer& buffer, std::string& name,
                   const Work& work) {
        name.assign(listing_.Name(entry));
        LetterRead letter;
        letter.index = entry;
        letter.name = listing_.Name(entry);
        std::optional<FileReading> file;
        try {
            file.emplace(directory_, name, listing_.Regular(entry));
            const std::size_t size =
                options_.extent == LetterExtent::Header
                    ? ReadHeader(*file, buffer)
                    : ReadWhole(*file, buffer, options_.maxBytes, letter.tooLarge, shortReadEnds_);
            letter.bytes = std::string_view(buffer.Data(), size);
            letter.file_ = &*file;
        } catch (const IoError& e) {
            letter.errorCode = e.Code();
            letter.bytes = {};
        }
        if (!letter.Read() && stop_) Fail(entry, letter.errorCode);
        work(letter, thread);
        file.reset();
        buffer.Trim();
        return letter.Read();
    }

    // Starts readers `from` to `to` - 1 (reader 0 is the calling thread).
    template <typename Work>
    void Start(unsigned from, unsigned to, const Work& work) {
        for (unsigned thread = from; thread < to; ++thread) {
            try {
                others_.emplace_back([this, thread, work] {
                    SetUpReaderThread();
                    Read(thread, work);
                });
            } catch (const std::system_error&) {
                growing_ = false;
                break;  // no more threads to be had: the ones started do the work
            }
            ++running_;
        }
        most_ = std::max(most_, running_);
    }

    void JoinAll() {
        for (std::jthread& t : others_)
            if (t.joinable()) t.join();
    }

    // Ordered runs, on the calling thread: delivers every letter in listing
    // order as soon as it is made, and while the next one is not, reads and
    // makes one itself (`work`, as reader 0), so that on a few cores no
    // thread of its own waits to deliver. It sleeps only when every letter
    // that fits in the window is taken.
    template <typename Work, typename Deliver>
    void ReadAndDeliverInOrder(const Work& work, const Deliver& deliver) noexcept {
        try {
            const std::size_t size = listing_.Size();
            ReadBuffer buffer;
            std::string name;
            std::size_t sinceFreed = 0;
            for (std::size_t entry = 0; entry < size;) {
                const std::size_t slot = entry % window_;
                if (!ready_[slot].load(std::memory_order_seq_cst)) {
                    if (const std::optional<std::size_t> mine = TakeWithinWindow(entry)) {
                        ReadEntry(0, *mine, buffer, name, work);
                        continue;
                    }
                    FreeRoom();
                    if (!WaitUntilMade(entry)) return;
                    continue;
                }
                const int code = codes_[slot];
                deliver(entry, slot);
                // The slot is free before the room is: a reader that may
                // fill it again has seen the room first.
                ready_[slot].store(false, std::memory_order_relaxed);
                delivered_.store(entry + 1, std::memory_order_seq_cst);
                if (++sinceFreed == batch_) {
                    sinceFreed = 0;
                    FreeRoom();
                }
                if (code != 0 && stop_) {
                    Finish();
                    return;
                }
                ++entry;
            }
        } catch (...) {
            Abandon(std::current_exception());
        }
    }

    // Ordered runs, on the deliverer, `entry` the next letter to deliver:
    // takes the next letter not yet taken when it fits in the window (so
    // the deliverer never waits for room it alone makes) and the run goes
    // on to it.
    std::optional<std::size_t> TakeWithinWindow(std::size_t entry) {
        std::size_t next = next_.load(std::memory_order_relaxed);
        while (next < listing_.Size() && next < entry + window_ &&
               !(stop_ && next > firstFailed_.load(std::memory_order_relaxed)) &&
               !abandoned_.load(std::memory_order_relaxed)) {
            if (next_.compare_exchange_weak(next, next + 1, std::memory_order_relaxed)) return next;
        }
        return std::nullopt;
    }

    // Ordered runs: letter `entry`, in its slot, is made.
    void Made(std::size_t entry, int code) {
        const std::size_t slot = entry % window_;
        codes_[slot] = code;
        ready_[slot].store(true, std::memory_order_seq_cst);
        if (delivererWaiting_.load(std::memory_order_seq_cst) &&
            wakeAt_.load(std::memory_order_seq_cst) == entry) {
            std::lock_guard lock(mutex_);
            readyChanged_.notify_one();
        }
    }

    LetterReadResult Result() const {
        if (unexpected_) std::rethrow_exception(unexpected_);
        LetterReadResult result;
        result.threads = most_;
        if (stop_) {
            result.completed = firstFailed_.load(std::memory_order_relaxed);
            if (result.completed < listing_.Size()) result.errorCode = failedCode_;
        } else {
            result.completed = listing_.Size();
        }
        return result;
    }

    unsigned running_ = 0;

private:
    // Ordered runs, on a reader: waits until letter `entry` fits in the
    // window; false when the run was abandoned meanwhile.
    bool WaitForRoom(std::size_t entry) {
        if (entry < delivered_.load(std::memory_order_seq_cst) + window_) return true;
        std::unique_lock lock(mutex_);
        waitingForRoom_.fetch_add(1, std::memory_order_seq_cst);
        roomChanged_.wait(lock, [&] {
            return entry < delivered_.load(std::memory_order_seq_cst) + window_ ||
                   abandoned_.load(std::memory_order_relaxed);
        });
        waitingForRoom_.fetch_sub(1, std::memory_order_relaxed);
        return !abandoned_.load(std::memory_order_relaxed);
    }

    // Ordered runs, on the deliverer: wakes the readers waiting for room.
    // Each counts itself as waiting before it looks at the room, and the
    // room grows before this looks at the count, so one of the two sees the
    // other (both sequentially consistent) and no reader sleeps on room
    // already there. Called at least before the deliverer sleeps.
    void FreeRoom() {
        if (waitingForRoom_.load(std::memory_order_seq_cst) == 0) return;
        std::lock_guard lock(mutex_);
        roomChanged_.notify_all();
    }

    // Ordered runs, on the deliverer, letter `entry` not yet made: sleeps
    // until a letter a batch later is made (the readers are then well
    // ahead), or `entry` itself when that one already is; false when the
    // run was abandoned. The same handshake as the room's: the deliverer
    // says what it waits for before it looks, the reader makes its letter
    // before it looks whether the deliverer waits for it.
    bool WaitUntilMade(std::size_t entry) {
        std::size_t wake = std::min(entry + batch_ - 1, listing_.Size() - 1);
        if (ready_[wake % window_].load(std::memory_order_seq_cst)) wake = entry;
        std::unique_lock lock(mutex_);
        wakeAt_.store(wake, std::memory_order_seq_cst);
        delivererWaiting_.store(true, std::memory_order_seq_cst);
        readyChanged_.wait(lock, [&] {
            return ready_[wake % window_].load(std::memory_order_seq_cst) ||
                   abandoned_.load(std::memory_order_relaxed);
        });
        delivererWaiting_.store(false, std::memory_order_relaxed);
        return !abandoned_.load(std::memory_order_relaxed);
    }

    // Reader 0, between letters: after every stretch of reading, starts
    // more readers while they wait for the disk rather than on a processor.
    template <typename Work>
    void LookAfterReaders(const Work& work) {
        if (!growing_ || running_ >= plan_.most) return;
        if (++sinceLook_ < 8) return;
        sinceLook_ = 0;
        const auto now = Clock::now();
        const double cpu = ProcessCpuSeconds();
        if (!stretchStarted_) {
            stretchStarted_ = true;
            stretchStart_ = now;
            stretchCpu_ = cpu;
            stretchTaken_ = next_.load(std::memory_order_relaxed);
            return;
        }
        if (now - stretchStart_ < kStretch) return;
        const std::size_t taken = next_.load(std::memory_order_relaxed);
        const ReaderStretch stretch{running_,
                                    std::chrono::duration<double>(now - stretchStart_).count(),
                                    cpu - stretchCpu_, taken - stretchTaken_};
        const unsigned wanted =
            ReadersAfter(stretch, havePrevious_ ? &previous_ : nullptr, plan_.most, cores_);
        if (wanted > running_) {
            Start(running_, wanted, work);
        } else if (wanted < running_) {
            // The last readers started end once they hold no letter.
            limit_.store(wanted, std::memory_order_relaxed);
            growing_ = false;
        }
        previous_ = stretch;
        havePrevious_ = true;
        stretchStart_ = Clock::now();
        stretchCpu_ = ProcessCpuSeconds();
        stretchTaken_ = next_.load(std::memory_order_relaxed);
    }

    void Fail(std::size_t entry, int code) {
        std::lock_guard lock(mutex_);
        if (entry < firstFailed_.load(std::memory_order_relaxed)) {
            firstFailed_.store(entry, std::memory_order_relaxed);
            failedCode_ = code;
        }
    }

    // Ends the run early: no reader takes another letter.
    void Finish() noexcept {
        std::lock_guard lock(mutex_);
        abandoned_.store(true, std::memory_order_relaxed);
        roomChanged_.notify_all();
        readyChanged_.notify_all();
    }

    void Abandon(std::exception_ptr error) noexcept {
        {
            std::lock_guard lock(mutex_);
            if (!unexpected_) unexpected_ = std::move(error);
        }
        Finish();
    }

    const DirectoryHandle& directory_;
    const LetterListing& listing_;
    const LetterReadOptions options_;
    const bool stop_;
    ReaderThreadPlan plan_;
    std::size_t claim_ = kClaim;
    const unsigned cores_;
    const bool shortReadEnds_;
    std::vector<std::jthread> others_;
    unsigned most_ = 0;
    bool growing_ = true;
    unsigned sinceLook_ = 0;
    bool stretchStarted_ = false;
    Clock::time_point stretchStart_{};
    double stretchCpu_ = 0;
    std::size_t stretchTaken_ = 0;
    ReaderStretch previous_;
    bool havePrevious_ = false;
    // Readers from this one on end (see LookAfterReaders).
    std::atomic<unsigned> limit_{~0u};
    // Ordered runs.
    std::size_t window_ = 0;
    std::size_t batch_ = 1;
    // Per slot: whether its letter is made, and the IoError code of it
    // (written before the letter is marked made).
    std::vector<std::atomic<bool>> ready_;
    std::vector<int> codes_;
    std::condition_variable roomChanged_;
    std::condition_variable readyChanged_;
    // The letters delivered, what the sleeping deliverer waits for, and the
    // readers waiting for room: each on a cache line of its own.
    alignas(64) std::atomic<std::size_t> delivered_{0};
    alignas(64) std::atomic<std::size_t> wakeAt_{0};
    std::atomic<bool> delivererWaiting_{false};
    alignas(64) std::atomic<unsigned> waitingForRoom_{0};
    // The counter and the failure, which every reader reads after each
    // letter, on cache lines of their own.
    alignas(64) std::atomic<std::size_t> next_{0};
    // The earliest letter in listing order known to have failed (the number
    // of letters while none has), and its code. Written under the mutex.
    alignas(64) std::atomic<std::size_t> firstFailed_;
    int failedCode_ = 0;
    std::atomic<bool> abandoned_{false};
    std::exception_ptr unexpected_;
    std::mutex mutex_;
};

LetterReadResult ReadLetters(const DirectoryHandle& directory, const LetterListing& listing,
                             const LetterReadOptions& options, const LetterWork& work) {
    LetterReadRun run(directory, listing, options);
    const auto each = [&work](const LetterRead& letter, unsigned thread) { work(letter, thread); };
    run.running_ = 1;  // the calling thread
    try {
        run.Start(1, run.Plan().start, each);
        run.Read(0, each);
    } catch (...) {
        run.JoinAll();
        throw;
    }
    run.JoinAll();
    return run.Result();
}

LetterReadResult ReadLettersInOrderInto(
    const DirectoryHandle& directory, const LetterListing& listing,
    const LetterReadOptions& options, std::size_t window,
    const std::function<void(const LetterRead& letter, unsigned thread, std::size_t slot)>& make,
    const std::function<void(std::size_t index, std::size_t slot)>& deliver) {
    LetterReadRun run(directory, listing, options);
    if (listing.Size() == 0) return run.Result();
    run.Order(std::max<std::size_t>(window, 1));
    const auto each = [&run, &make, window = std::max<std::size_t>(window, 1)](
                          const LetterRead& letter, unsigned thread) {
        make(letter, thread, letter.index % window);
        run.Made(letter.index, letter.errorCode);
    };
    run.running_ = 1;  // the calling thread
    try {
        run.Start(1, run.Plan().start, each);
        run.ReadAndDeliverInOrder(each, deliver);
    } catch (...) {
        run.JoinAll();
        throw;
    }
    run.JoinAll();
    return run.Result();
}

}  // namespace korvel
