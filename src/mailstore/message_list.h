#pragma once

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

// Where the scan puts its rows. The main window's list model implements it;
// tests use MemoryMessageList.
class MessageList {
public:
    virtual ~MessageList() = default;

    // Removes every row (and the selection).
    virtual void Clear() = 0;

    // Replaces the rows by `rows`, already in list order. When
    // `trailingEmptyRow` is set, one row with four empty texts follows them:
    // the row of an entry that could not be read. No row is selected
    // afterwards.
    virtual void SetRows(std::vector<TMessageSummary> rows, bool trailingEmptyRow) = 0;
};

class MemoryMessageList final : public MessageList {
public:
    void Clear() override { rows.clear(); }
    void SetRows(std::vector<TMessageSummary> newRows, bool trailingEmptyRow) override {
        rows = std::move(newRows);
        if (trailingEmptyRow) rows.emplace_back();
    }
    std::vector<TMessageSummary> rows;
};

}  // namespace korvel
