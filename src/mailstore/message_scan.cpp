#include "message_scan.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "errors.h"
#include "message_summary.h"

namespace korvel {

namespace {

// Readers on a machine of few cores: enough reads in flight for a disk
// whose pages are not cached. Measured on a 2-core machine (see the README):
// 16 readers read 10,000 uncached headers in a quarter to a third of the
// time of one, and cached ones about as fast as 4 readers.
constexpr unsigned kMinReaders = 16;
constexpr unsigned kReadersPerCore = 4;
constexpr unsigned kMaxReaders = 64;
// Entries for every reader started: a thread costs about what reading a few
// headers costs.
constexpr std::size_t kEntriesPerReader = 32;

// The listed entries: their names one after another, each ended by a NUL
// so that it can be opened where it lies, and whether the listing reported
// each as a regular file.
class Listing {
public:
    void Add(const std::string& name, bool regular) {
        if (names_.size() > kOffsetMask) throw std::length_error("listing too long");
        starts_.push_back(static_cast<std::uint32_t>(names_.size()) | (regular ? kRegular : 0));
        names_.append(name);
        names_.push_back('\0');
    }
    std::size_t Size() const { return starts_.size(); }
    std::size_t NameBytes() const { return names_.size() - starts_.size(); }
    std::string_view Name(std::size_t i) const {
        return std::string_view(names_.c_str() + (starts_[i] & kOffsetMask));
    }
    bool Regular(std::size_t i) const { return (starts_[i] & kRegular) != 0; }
    void Free() {
        names_ = {};
        starts_ = {};
    }

private:
    static constexpr std::uint32_t kRegular = 0x80000000u;
    static constexpr std::uint32_t kOffsetMask = 0x7FFFFFFFu;
    std::string names_;
    std::vector<std::uint32_t> starts_;
};

// What the readers share while they read.
class ReadRun {
public:
    ReadRun(const DirectoryHandle& directory, const Listing& listing, MessageRowSlots& slots,
            RowCollector& keys, OnUnreadableEntry onUnreadable)
        : directory_(directory),
          listing_(listing),
          slots_(slots),
          keys_(keys),
          readOn_(onUnreadable == OnUnreadableEntry::ReadOn),
          firstFailed_(listing.Size()) {}

    // One reader's work: takes the next entries not yet taken, a few at a
    // time, and reads them in listing order, until none is left or a failure
    // of an entry listed earlier is known. Never throws.
    void Read(std::size_t writer) noexcept {
        try {
            MessageHeader header;
            std::string name;
            std::size_t entry = 0;
            std::size_t claimed = 0;  // entries taken and not yet read
            while (!abandoned_.load(std::memory_order_relaxed)) {
                if (claimed == 0) {
                    entry = next_.fetch_add(kClaim, std::memory_order_relaxed);
                    claimed = kClaim;
                } else {
                    ++entry;
                }
                --claimed;
                if (entry >= listing_.Size() ||
                    entry > firstFailed_.load(std::memory_order_relaxed))
                    return;
                name.assign(listing_.Name(entry));
                try {
                    ReadMessageSummary(directory_, name, listing_.Regular(entry), header);
                } catch (const IoError& e) {
                    if (readOn_) {
                        Note(entry, e.Code());
                        continue;
                    }
                    // Every entry this reader could take next is listed later.
                    Fail(entry, e.Code());
                    return;
                }
                const std::size_t numberLength = MessageNumberLength(name);
                slots_.Put(entry, name, numberLength, header.From, header.Subject, header.Date);
                keys_.Add(writer, entry, std::string_view(name).substr(0, numberLength));
            }
        } catch (...) {
            Abandon(std::current_exception());
        }
    }

    // Once every reader has ended: the entries read before the first
    // failure, and its code. Rethrows an error that was not an IoError.
    std::size_t Completed() const {
        if (unexpected_) std::rethrow_exception(unexpected_);
        return firstFailed_.load(std::memory_order_relaxed);
    }
    std::optional<int> ErrorCode() const {
        if (firstFailed_.load(std::memory_order_relaxed) == listing_.Size()) return std::nullopt;
        return failedCode_;
    }

    // Once every reader has ended, reading on past failures: the entries
    // read, in listing order, and those that could not be, in listing order.
    std::vector<std::uint32_t> ReadEntries() {
        std::sort(unreadable_.begin(), unreadable_.end());
        std::vector<std::uint32_t> read;
        read.reserve(listing_.Size() - unreadable_.size());
        auto failed = unreadable_.begin();
        for (std::size_t entry = 0; entry < listing_.Size(); ++entry) {
            if (failed != unreadable_.end() && failed->first == entry) {
                ++failed;
                continue;
            }
            read.push_back(static_cast<std::uint32_t>(entry));
        }
        return read;
    }
    std::vector<UnreadableEntry> Unreadable() const {
        std::vector<UnreadableEntry> entries;
        entries.reserve(unreadable_.size());
        for (const auto& [entry, code] : unreadable_)
            entries.push_back({std::string(listing_.Name(entry)), code});
        return entries;
    }

private:
    void Note(std::size_t entry, int code) {
        std::lock_guard lock(mutex_);
        unreadable_.emplace_back(entry, code);
    }

    void Fail(std::size_t entry, int code) {
        std::lock_guard lock(mutex_);
        if (entry < firstFailed_.load(std::memory_order_relaxed)) {
            firstFailed_.store(entry, std::memory_order_relaxed);
            failedCode_ = code;
        }
    }

    void Abandon(std::exception_ptr error) noexcept {
        std::lock_guard lock(mutex_);
        if (!unexpected_) unexpected_ = std::move(error);
        abandoned_.store(true, std::memory_order_relaxed);
    }

    const DirectoryHandle& directory_;
    const Listing& listing_;
    MessageRowSlots& slots_;
    RowCollector& keys_;
    const bool readOn_;
    // Reading on: the entries that could not be read, and why.
    std::vector<std::pair<std::size_t, int>> unreadable_;
    // Entries a reader takes at once. Every update of the shared counter
    // moves its cache line between the cores; taking a few at a time saves
    // most of that while keeping the reads in flight close together.
    static constexpr std::size_t kClaim = 4;
    // The counter and the failure, which every reader reads after each
    // entry, on cache lines of their own.
    alignas(64) std::atomic<std::size_t> next_{0};
    // The earliest entry in listing order known to have failed (the number
    // of entries while none has), and its code. Written under the mutex.
    alignas(64) std::atomic<std::size_t> firstFailed_;
    int failedCode_ = 0;
    std::atomic<bool> abandoned_{false};
    std::exception_ptr unexpected_;
    std::mutex mutex_;
};

}  // namespace

unsigned HeaderReaderCount(std::size_t entries) {
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const unsigned wanted = std::clamp(kReadersPerCore * cores, kMinReaders, kMaxReaders);
    const std::size_t byEntries = std::max<std::size_t>(1, entries / kEntriesPerReader);
    return static_cast<unsigned>(std::min<std::size_t>(wanted, byEntries));
}

ScannedRows ReadMessageRows(const DirectoryHandle& directory, const NumberOrder& order,
                            unsigned readers, OnUnreadableEntry onUnreadable) {
    Listing listing;
    ForEachMessageEntry(directory,
                        [&](const std::string& name, bool regular) { listing.Add(name, regular); });
    const std::size_t entries = listing.Size();
    if (readers == 0) readers = HeaderReaderCount(entries);
    readers = static_cast<unsigned>(
        std::clamp<std::size_t>(readers, 1, std::max<std::size_t>(entries, 1)));

    MessageRowSlots slots(entries, listing.NameBytes());
    RowCollector keys(order, entries, readers);
    ReadRun run(directory, listing, slots, keys, onUnreadable);
    unsigned started = 1;
    {
        std::vector<std::jthread> others;
        others.reserve(readers - 1);
        for (unsigned writer = 1; writer < readers; ++writer) {
            try {
                others.emplace_back([&run, writer] { run.Read(writer); });
            } catch (const std::system_error&) {
                break;  // no more threads to be had: the ones started do the work
            }
            ++started;
        }
        run.Read(0);
    }  // every reader has ended here

    ScannedRows result;
    result.readers = started;
    const std::size_t completed = run.Completed();
    if (onUnreadable == OnUnreadableEntry::ReadOn) {
        result.unreadable = run.Unreadable();
        std::vector<std::uint32_t> read = run.ReadEntries();
        listing.Free();
        result.rows = slots.Take(keys.TakeOrder(std::move(read)));
        return result;
    }
    result.errorCode = run.ErrorCode();
    listing.Free();
    result.rows = slots.Take(keys.TakeOrder(completed));
    return result;
}

}  // namespace korvel
