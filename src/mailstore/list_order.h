#pragma once

// The order of the message list: message numbers compared as the user's
// locale compares text, and the rows of a scan put into that order.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace korvel {

// Orders message numbers: case-sensitive and locale-aware. A number is the
// start of a file name, so it is compared as the text the list shows for it
// (the name decoded as the file system's UTF-8, see DecodeNameCharacter)
// under the user's collation. Equal numbers keep the order in which their
// rows were added. Safe to use from several threads at once.
class NumberOrder {
public:
    // Uses the user's locale, falling back to the order of the characters'
    // code points.
    NumberOrder();
    // Appends the sort key of `number` to `keys`: comparing keys byte-wise
    // gives the order of the numbers.
    void AppendKey(std::string& keys, std::string_view number) const;

private:
    // The user's collation where the system needs one kept (a POSIX
    // locale_t), and whether it is used: code point order when the user's
    // locale could not be set up.
    std::shared_ptr<void> collation_;
    bool useLocale_ = false;
};

// Appends the key of `number` in the order of its characters' code points:
// for valid UTF-8 that of the bytes, and a byte that is part of no valid
// sequence weighs as the U+FFFD it shows as. The order where the user's
// collation cannot be had.
void AppendCodePointKey(std::string& key, std::string_view number);

// Appends one collation weight to a sort key in a compact form whose byte
// order is the order of the weights, with no code a prefix of another.
void AppendOrderedWeight(std::string& key, std::int32_t weight);

// The sort keys of the rows of a scan, numbered from 0 in listing order, and
// the list order they give: one stable sort, which gives the same order as
// re-sorting after every row (equal numbers keep their listing order either
// way). Several threads may add keys at once, each as a writer of its own.
class RowCollector {
public:
    // Room for the keys of `rows` rows, added by up to `writers` threads.
    RowCollector(const NumberOrder& order, std::size_t rows, std::size_t writers);

    // Records the number of row `row` (below `rows`). Safe to call from
    // several threads at once when each passes its own `writer` (below
    // `writers`) and every row is added once.
    void Add(std::size_t writer, std::size_t row, std::string_view number);

    // Rows 0 to count - 1, all of them added, in list order. The keys are
    // freed; the collector takes no more rows.
    std::vector<std::uint32_t> TakeOrder(std::size_t count);
    // The same for the rows `rows` (all of them added), in any order given.
    std::vector<std::uint32_t> TakeOrder(std::vector<std::uint32_t> rows);

private:
    // Where a row's key lies, with its first eight bytes at hand: most
    // comparisons are settled by them.
    struct KeyPlace {
        std::uint64_t prefix;
        std::uint32_t offset;
        std::uint16_t length;
        std::uint16_t writer;
    };

    // TakeOrder for rows whose keys all have at most eight bytes.
    std::vector<std::uint32_t> SortShortKeys(std::vector<std::uint32_t> rows) const;

    std::string_view KeyOf(const KeyPlace& place) const {
        return std::string_view(keys_[place.writer]).substr(place.offset, place.length);
    }

    const NumberOrder& order_;
    std::vector<KeyPlace> places_;
    std::vector<std::string> keys_;  // the keys each writer added, one after another
};

}  // namespace korvel
