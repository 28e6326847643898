#pragma once

// The order of the message list: message numbers compared as the user's
// locale compares text, and the rows of a scan put into that order.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "message_summary.h"

namespace korvel {

// Orders message numbers: case-sensitive and locale-aware (the numbers are
// Windows-1252 text compared under the user's collation). Equal numbers keep
// the order in which their rows were added.
class NumberOrder {
public:
    NumberOrder();  // uses the user's locale, falling back to byte order
    // A sort key: comparing keys byte-wise gives the order of the numbers.
    std::string Key(const std::string& number) const;
    bool Less(const std::string& a, const std::string& b) const { return Key(a) < Key(b); }

    // False when the user's locale could not be set up and numbers are
    // compared byte by byte.
    bool UsesLocale() const { return useLocale_; }

private:
    // The user's collation (a POSIX locale_t), or null for byte order.
    std::shared_ptr<void> collation_;
    bool useLocale_ = false;
};

// Appends one collation weight to a sort key in a compact form whose byte
// order is the order of the weights, with no code a prefix of another.
void AppendOrderedWeight(std::string& key, std::int32_t weight);

// The rows read so far with their sort keys, put in list order by one stable
// sort. Sorting once gives the same order as re-sorting after every row:
// equal numbers keep the order in which they were listed either way.
class RowCollector {
public:
    explicit RowCollector(const NumberOrder& order) : order_(order) {}

    void Add(TMessageSummary summary);

    // The rows in list order; the collector is empty afterwards.
    std::vector<TMessageSummary> TakeSorted();

private:
    struct Entry {
        std::uint64_t prefix;
        std::size_t row;
    };

    TMessageSummary& Row(std::size_t row) { return chunks_[row / kChunkRows][row % kChunkRows]; }

    // Rows are kept in fixed-size chunks so that collecting them never moves
    // the rows already read.
    static constexpr std::size_t kChunkRows = 1024;

    const NumberOrder& order_;
    std::vector<Entry> entries_;
    std::vector<std::string> keys_;
    std::vector<std::vector<TMessageSummary>> chunks_;
    std::size_t rowCount_ = 0;
};

}  // namespace korvel
