#include "list_order.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <utility>

#include "file_name_text.h"

namespace korvel {

namespace {

// The first eight bytes of a key as a number that orders like them.
std::uint64_t KeyPrefix(std::string_view key) {
    std::uint64_t prefix = 0;
    for (std::size_t i = 0; i < 8; ++i) {
        prefix = (prefix << 8) | (i < key.size() ? static_cast<unsigned char>(key[i]) : 0u);
    }
    return prefix;
}

}  // namespace

void AppendCodePointKey(std::string& key, std::string_view number) {
    for (std::size_t at = 0, size = 0; at < number.size(); at += size) {
        AppendOrderedWeight(
            key, static_cast<std::int32_t>(DecodeNameCharacter(number.substr(at), size)));
    }
}

void AppendOrderedWeight(std::string& key, std::int32_t weight) {
    if (weight < 0) {
        // Below every other code: a zero byte, then the value with its sign
        // bit flipped, big-endian, so that negative values keep their order.
        const auto v = static_cast<std::uint32_t>(weight) ^ 0x80000000u;
        key.push_back('\0');
        for (int shift = 24; shift >= 0; shift -= 8) key.push_back(static_cast<char>(v >> shift));
        return;
    }
    // Non-negative values, plus one to stay clear of the zero byte, in the
    // variable-length form of UTF-8 (extended to 36 bits): its byte order is
    // the order of the values and no code is the start of another, so keys
    // compare as the weight sequences do while small weights take one byte.
    const std::uint64_t v = static_cast<std::uint64_t>(weight) + 1;
    if (v < 0x80) {
        key.push_back(static_cast<char>(v));
        return;
    }
    int continuation = 1;
    while (continuation < 6 && v >= (std::uint64_t{1} << (6 * continuation + 6 - continuation))) {
        ++continuation;
    }
    const auto lead = (0xFF00u >> (continuation + 1)) & 0xFFu;
    key.push_back(static_cast<char>(lead | static_cast<unsigned>(v >> (6 * continuation))));
    for (int i = continuation - 1; i >= 0; --i) {
        key.push_back(static_cast<char>(0x80u | ((v >> (6 * i)) & 0x3Fu)));
    }
}

RowCollector::RowCollector(const NumberOrder& order, std::size_t rows, std::size_t writers)
    : order_(order), places_(rows), keys_(writers) {}

void RowCollector::Add(std::size_t writer, std::size_t row, std::string_view number) {
    std::string& keys = keys_.at(writer);
    const std::size_t offset = keys.size();
    order_.AppendKey(keys, number);
    const std::size_t length = keys.size() - offset;
    if (offset > UINT32_MAX || length > UINT16_MAX) throw std::length_error("sort keys too long");
    places_.at(row) = {KeyPrefix(std::string_view(keys).substr(offset)),
                       static_cast<std::uint32_t>(offset), static_cast<std::uint16_t>(length),
                       static_cast<std::uint16_t>(writer)};
}

std::vector<std::uint32_t> RowCollector::SortShortKeys(std::vector<std::uint32_t> rows) const {
    // Keys of at most eight bytes, as nearly every number's are, are whole
    // in their prefix, padded with zero bytes: two of them compare as their
    // prefixes do, and with equal prefixes the shorter first. The rows are
    // sorted by those with a radix sort, stable as the list needs: first by
    // length, then by each byte of the prefix from its last; a pass whose
    // byte is the same for every row is passed over.
    struct Sorted {
        std::uint64_t prefix;
        std::uint32_t length;
        std::uint32_t row;
    };
    std::vector<Sorted> sorted;
    sorted.reserve(rows.size());
    for (const std::uint32_t row : rows)
        sorted.push_back({places_[row].prefix, places_[row].length, row});
    std::vector<Sorted> other(sorted.size());
    const auto pass = [&](const auto& digit) {
        std::array<std::size_t, 257> starts{};
        for (const Sorted& s : sorted) ++starts[digit(s) + 1];
        for (std::size_t d = 0; d < 256; ++d)
            if (starts[d + 1] == sorted.size()) return;  // one digit for all
        for (std::size_t d = 1; d < starts.size(); ++d) starts[d] += starts[d - 1];
        for (const Sorted& s : sorted) other[starts[digit(s)]++] = s;
        sorted.swap(other);
    };
    pass([](const Sorted& s) { return static_cast<std::size_t>(s.length); });
    for (int byte = 0; byte < 8; ++byte)
        pass([byte](const Sorted& s) { return (s.prefix >> (8 * byte)) & 0xFFU; });
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = sorted[i].row;
    return rows;
}

std::vector<std::uint32_t> RowCollector::TakeOrder(std::size_t count) {
    count = std::min(count, places_.size());
    std::vector<std::uint32_t> rows(count);
    for (std::size_t i = 0; i < count; ++i) rows[i] = static_cast<std::uint32_t>(i);
    return TakeOrder(std::move(rows));
}

std::vector<std::uint32_t> RowCollector::TakeOrder(std::vector<std::uint32_t> rows) {
    // Equal numbers keep their listing order; rows come in it nearly always.
    if (!std::is_sorted(rows.begin(), rows.end())) std::sort(rows.begin(), rows.end());
    const bool shortKeys = std::all_of(rows.begin(), rows.end(), [this](std::uint32_t row) {
        return places_[row].length <= sizeof(std::uint64_t);
    });
    if (shortKeys) {
        rows = SortShortKeys(std::move(rows));
        places_ = {};
        keys_ = {};
        return rows;
    }
    std::stable_sort(rows.begin(), rows.end(), [this](std::uint32_t a, std::uint32_t b) {
        const KeyPlace& x = places_[a];
        const KeyPlace& y = places_[b];
        if (x.prefix != y.prefix) return x.prefix < y.prefix;
        return KeyOf(x) < KeyOf(y);
    });
    places_ = {};
    keys_ = {};
    return rows;
}

}  // namespace korvel
