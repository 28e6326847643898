/*
 * Packs message rows into one block of bytes, with a small record per row giving its offset and
 * field lengths. Threads fill slots by claiming space from an atomic counter, so bytes lie in
 * order of arrival while records are indexed by slot. Once all filling has ended, taking the rows
 * copies the records in the wanted order and moves the block without rearranging its text. Reading
 * a row back then only computes views into that block.
 */
#include "message_rows.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>

namespace korvel {

namespace {

// Offsets into the block are 32 bits wide.
constexpr std::size_t kMaxBlockBytes = std::numeric_limits<std::uint32_t>::max();
// The most bytes the header fields of one row take.
constexpr std::size_t kMaxFieldBytes = 3 * kSummaryFieldLimit;

std::string_view Cut(std::string_view field) { return field.substr(0, kSummaryFieldLimit); }

// Advances the caller's pointer, so successive calls lay fields end to end. An empty view may hold
// a null pointer, which memcpy must not be given even for zero bytes.
void CopyField(char*& to, std::string_view field) {
    if (!field.empty()) std::memcpy(to, field.data(), field.size());
    to += field.size();
}

}  // namespace

TMessageSummary MessageRow::ToSummary() const {
    return {std::string(Number), std::string(From), std::string(Subject), std::string(Date),
            std::string(FileName)};
}

// The counters are exchanged for zero because a plain copy would leave the source claiming bytes
// it no longer owns.
MessageRows::MessageRows(MessageRows&& other) noexcept
    : block_(std::move(other.block_)),
      used_(std::exchange(other.used_, 0)),
      capacity_(std::exchange(other.capacity_, 0)),
      records_(std::exchange(other.records_, {})) {}

MessageRows& MessageRows::operator=(MessageRows&& other) noexcept {
    if (this != &other) {
        block_ = std::move(other.block_);
        used_ = std::exchange(other.used_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
        records_ = std::exchange(other.records_, {});
    }
    return *this;
}

// Fields lie as file name, from, subject, date, and the number shares the name's first bytes. With
// offset 40 and lengths 8, 3 and 5, from starts at 48, subject at 51 and date at 56. An index out
// of range throws.
MessageRow MessageRows::Row(std::size_t row) const {
    const Record& record = records_.at(row);
    static constexpr char kNothing[1] = {};
    const char* p = block_ ? block_.get() + record.offset : kNothing;
    MessageRow view;
    view.FileName = std::string_view(p, record.fileNameLength);
    view.Number = view.FileName.substr(0, record.numberLength);
    p += record.fileNameLength;
    view.From = std::string_view(p, record.fromLength);
    p += record.fromLength;
    view.Subject = std::string_view(p, record.subjectLength);
    p += record.subjectLength;
    view.Date = std::string_view(p, record.dateLength);
    return view;
}

void MessageRows::Reserve(std::size_t bytes) {
    if (bytes <= capacity_ - used_) return;
    const std::size_t wanted = std::max({used_ + bytes, capacity_ * 2, std::size_t{256}});
    void* grown = std::realloc(block_.get(), wanted);
    // A failed realloc leaves the old block owned by block_. After success the old pointer is
    // released, not freed, since realloc has already disposed of it.
    if (grown == nullptr) throw std::bad_alloc();
    (void)block_.release();
    block_.reset(static_cast<char*>(grown));
    capacity_ = wanted;
}

void MessageRows::ShrinkToFit() {
    records_.shrink_to_fit();
    if (capacity_ == used_) return;
    // An empty block is freed here because realloc to zero bytes may return null, which would look
    // like a failed shrink.
    if (used_ == 0) {
        block_.reset();
        capacity_ = 0;
        return;
    }
    // Shrinking never moves the bytes of a large block; should it fail, the
    // block simply stays as large as it was.
    if (void* shrunk = std::realloc(block_.get(), used_)) {
        (void)block_.release();
        block_.reset(static_cast<char*>(shrunk));
        capacity_ = used_;
    }
}

MessageRowSlots::MessageRowSlots(std::size_t slots, std::size_t nameBytes) {
    // Dividing the remaining room avoids overflow in the product below; the name check comes first
    // so that the subtraction cannot wrap.
    if (nameBytes > kMaxBlockBytes || slots > (kMaxBlockBytes - nameBytes) / kMaxFieldBytes)
        throw std::length_error("too many message rows");
    const std::size_t capacity = nameBytes + slots * kMaxFieldBytes;
    if (capacity > 0) rows_.Reserve(capacity);
    rows_.records_.resize(slots);
}

void MessageRowSlots::Put(std::size_t slot, std::string_view fileName, std::size_t numberLength,
                          std::string_view from, std::string_view subject, std::string_view date) {
    if (fileName.size() > kMaxRowNameBytes) throw std::length_error("file name too long");
    from = Cut(from);
    subject = Cut(subject);
    date = Cut(date);
    const std::size_t total = fileName.size() + from.size() + subject.size() + date.size();
    // Each call gets a range of its own: totals of 30 and 50 get offsets 0 and 30, or 50 and 0,
    // depending on which comes first.
    const std::size_t offset = used_.fetch_add(total, std::memory_order_relaxed);
    // The min keeps the subtraction from wrapping once a refused call has pushed the counter past
    // the capacity.
    if (total > rows_.capacity_ - std::min(offset, rows_.capacity_))
        throw std::logic_error("message row slots overfilled");
    char* to = rows_.block_.get() + offset;
    CopyField(to, fileName);
    CopyField(to, from);
    CopyField(to, subject);
    CopyField(to, date);
    rows_.records_.at(slot) = {static_cast<std::uint32_t>(offset),
                               static_cast<std::uint8_t>(std::min(numberLength, fileName.size())),
                               static_cast<std::uint8_t>(fileName.size()),
                               static_cast<std::uint8_t>(from.size()),
                               static_cast<std::uint8_t>(subject.size()),
                               static_cast<std::uint8_t>(date.size())};
}

MessageRows MessageRowSlots::Take(const std::vector<std::uint32_t>& order) {
    MessageRows table;
    table.records_.reserve(order.size());
    // Slots left out of the order lose their record, but their bytes stay in the block.
    for (const std::uint32_t slot : order) table.records_.push_back(rows_.records_.at(slot));
    table.block_ = std::move(rows_.block_);
    table.capacity_ = rows_.capacity_;
    table.used_ = std::min(used_.load(std::memory_order_relaxed), table.capacity_);
    rows_ = MessageRows();
    used_.store(0, std::memory_order_relaxed);
    table.ShrinkToFit();
    return table;
}

}  // namespace korvel
