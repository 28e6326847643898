/*
 * Lists a directory once, has several threads read the headers, and returns the rows sorted by
 * number. An entry's index in the listing ties the steps together: it is the slot its row is put
 * in, the index its sort key is added under, and what the final order is made of. The two failure
 * modes differ only in how failures are recorded and which indexes go into that order.
 */
#include "message_scan.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "message_summary.h"

namespace korvel {

ScannedRows ReadMessageRows(const DirectoryHandle& directory, const NumberOrder& order,
                            unsigned readers, OnUnreadableEntry onUnreadable) {
    LetterListing listing = ListMessageEntries(directory);
    const std::size_t entries = listing.Size();
    LetterReadOptions options;
    options.extent = LetterExtent::Header;
    options.onUnreadable = onUnreadable;
    // Asking for 8 readers with 3 entries gives 3. An empty listing still gives 1, since 0 would
    // mean that the reader chooses.
    options.threads = readers == 0 ? 0
                                   : static_cast<unsigned>(std::clamp<std::size_t>(
                                         readers, 1, std::max<std::size_t>(entries, 1)));
    // Sizes the per-thread keys and headers, which the callback indexes by its thread number.
    const unsigned most = MostReaderThreads(entries, options);

    MessageRowSlots slots(entries, listing.NameBytes());
    RowCollector keys(order, entries, most);
    std::vector<MessageHeader> headers(most);
    std::mutex unreadableMutex;
    std::vector<std::pair<std::uint32_t, int>> unreadable;
    const LetterReadResult read =
        ReadLetters(directory, listing, options, [&](const LetterRead& letter, unsigned thread) {
            if (!letter.Read()) {
                if (onUnreadable == OnUnreadableEntry::ReadOn) {
                    // Failures share one list and need the lock; rows need none, as each goes to
                    // its own slot.
                    const std::lock_guard lock(unreadableMutex);
                    unreadable.emplace_back(static_cast<std::uint32_t>(letter.index),
                                            letter.errorCode);
                }
                return;
            }
            // One header per thread, so its string buffers are reused from letter to letter
            // without being shared.
            MessageHeader& header = headers[thread];
            ReadMessageSummary(letter.bytes, header);
            const std::size_t numberLength = MessageNumberLength(letter.name);
            slots.Put(letter.index, letter.name, numberLength, header.From, header.Subject,
                      header.Date);
            keys.Add(thread, letter.index, letter.name.substr(0, numberLength));
        });

    ScannedRows result;
    result.readers = read.threads;
    if (onUnreadable == OnUnreadableEntry::ReadOn) {
        // Threads report failures in any order; sorting by index allows the single pass below.
        // With 5 entries and failures 1 and 3, `rows` becomes 0, 2, 4.
        std::sort(unreadable.begin(), unreadable.end());
        std::vector<std::uint32_t> rows;
        rows.reserve(entries - unreadable.size());
        auto failed = unreadable.begin();
        for (std::size_t entry = 0; entry < entries; ++entry) {
            if (failed != unreadable.end() && failed->first == entry) {
                ++failed;
                continue;
            }
            rows.push_back(static_cast<std::uint32_t>(entry));
        }
        result.unreadable.reserve(unreadable.size());
        // The names are copied out before the listing is freed.
        for (const auto& [entry, code] : unreadable)
            result.unreadable.push_back({std::string(listing.Name(entry)), code});
        listing.Free();
        result.rows = slots.Take(keys.TakeOrder(std::move(rows)));
        return result;
    }
    result.errorCode = read.errorCode;
    listing.Free();
    // Slots filled for entries after the first failure are not in `completed`, so their rows drop
    // out here.
    result.rows = slots.Take(keys.TakeOrder(read.completed));
    return result;
}

}  // namespace korvel
