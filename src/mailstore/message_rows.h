#pragma once

// The rows of the message list, kept compactly: the bytes of every row in one
// block, and per row only where its fields lie in it. A list of 100,000
// messages then costs about its bytes plus twelve bytes a row, where one heap
// string per field cost several times that.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

#include "message_summary.h"

namespace korvel {

// One row of a MessageRows table, seen where its bytes lie. Valid while the
// table it came from lives and is not changed.
struct MessageRow {
    std::string_view Number;
    std::string_view From;
    std::string_view Subject;
    std::string_view Date;
    std::string_view FileName;

    // The row as a value of its own.
    TMessageSummary ToSummary() const;
};

// The longest text a row's file name and its number may have: a file name in
// a Linux directory has at most 255 bytes, and so has its number.
inline constexpr std::size_t kMaxRowNameBytes = 255;

// The rows of the message list in list order. Moves cheaply; not copied.
class MessageRows {
public:
    MessageRows() = default;
    // A table moved from is empty.
    MessageRows(MessageRows&& other) noexcept;
    MessageRows& operator=(MessageRows&& other) noexcept;
    MessageRows(const MessageRows&) = delete;
    MessageRows& operator=(const MessageRows&) = delete;

    std::size_t Size() const { return records_.size(); }
    bool Empty() const { return records_.empty(); }
    MessageRow Row(std::size_t row) const;

    // The bytes the table holds, for the record and for benchmarks.
    std::size_t ByteSize() const { return used_ + records_.capacity() * sizeof(Record); }

private:
    friend class MessageRowSlots;

    struct Record {
        std::uint32_t offset;       // where the row's bytes start in the block
        std::uint8_t numberLength;  // the number: the start of the file name
        std::uint8_t fileNameLength;
        std::uint8_t fromLength;
        std::uint8_t subjectLength;
        std::uint8_t dateLength;
    };

    struct Free {
        void operator()(char* p) const { std::free(p); }
    };

    // Makes room for at least `bytes` more bytes at the end of the block.
    void Reserve(std::size_t bytes);
    // Gives back what the block holds beyond its bytes.
    void ShrinkToFit();

    // Allocated with malloc so that the block can grow and shrink with
    // realloc: for a large block that remaps its pages instead of copying
    // them, and pages reserved but never written take no memory.
    std::unique_ptr<char, Free> block_;
    std::size_t used_ = 0;
    std::size_t capacity_ = 0;
    std::vector<Record> records_;
};

// Rows filled by several threads at once, each into a slot of its own, then
// handed over as a table in any order of the slots. Every row is a message
// file's name and the header fields read from it; its number is the start of
// the name.
class MessageRowSlots {
public:
    // Room for `slots` rows whose names take `nameBytes` bytes together.
    // Reserves the most the rows can take: pages are only used as rows are
    // written. Throws std::length_error when that is more than 4 GiB.
    MessageRowSlots(std::size_t slots, std::size_t nameBytes);
    MessageRowSlots(const MessageRowSlots&) = delete;
    MessageRowSlots& operator=(const MessageRowSlots&) = delete;

    // Fills slot `slot`. Safe to call from several threads at once for
    // different slots. `numberLength` is the length of the number at the
    // start of `fileName`; the fields are cut to kSummaryFieldLimit bytes.
    // Throws std::length_error for a name longer than kMaxRowNameBytes.
    void Put(std::size_t slot, std::string_view fileName, std::size_t numberLength,
             std::string_view from, std::string_view subject, std::string_view date);

    // The table of the rows in the slots `order` names, in that order. Every
    // slot named must have been filled. The slots are empty afterwards.
    MessageRows Take(const std::vector<std::uint32_t>& order);

private:
    MessageRows rows_;  // its records indexed by slot while the slots fill
    std::atomic<std::size_t> used_{0};
};

}  // namespace korvel
