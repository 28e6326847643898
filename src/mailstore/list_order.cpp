#include "list_order.h"

#include <locale.h>

#include <algorithm>
#include <cwchar>
#include <iterator>
#include <utility>

#include "windows1252.h"

namespace korvel {

namespace {

// The first eight bytes of a key as a number that orders like them.
std::uint64_t KeyPrefix(const std::string& key) {
    std::uint64_t prefix = 0;
    for (std::size_t i = 0; i < 8; ++i) {
        prefix = (prefix << 8) | (i < key.size() ? static_cast<unsigned char>(key[i]) : 0u);
    }
    return prefix;
}

}  // namespace

NumberOrder::NumberOrder() {
    // The collation of the user's locale, as the environment names it; an
    // unknown locale leaves byte order.
    if (locale_t collation = ::newlocale(LC_COLLATE_MASK, "", locale_t{})) {
        collation_ = std::shared_ptr<void>(collation,
                                           [](void* p) { ::freelocale(static_cast<locale_t>(p)); });
        useLocale_ = true;
    }
}

std::string NumberOrder::Key(const std::string& number) const {
    if (!useLocale_) return number;
    const auto collation = static_cast<locale_t>(collation_.get());

    // Numbers are short: work in stack buffers when they fit. The text is
    // transformed a NUL-separated piece at a time, each NUL weighing zero.
    constexpr std::size_t kShort = 32;
    wchar_t shortText[kShort];
    wchar_t shortWeights[4 * kShort];
    std::vector<wchar_t> longText;
    std::vector<wchar_t> longWeights;
    wchar_t* text = shortText;
    if (number.size() + 1 > kShort) {
        longText.resize(number.size() + 1);
        text = longText.data();
    }
    for (std::size_t i = 0; i < number.size(); ++i) {
        text[i] = static_cast<wchar_t>(Windows1252ToUnicode(static_cast<unsigned char>(number[i])));
    }
    text[number.size()] = L'\0';

    std::string key;
    key.reserve(number.size() + 4);
    const wchar_t* piece = text;
    const wchar_t* const end = text + number.size();
    while (true) {
        wchar_t* weights = shortWeights;
        std::size_t room = std::size(shortWeights);
        std::size_t n = ::wcsxfrm_l(weights, piece, room, collation);
        if (n >= room) {
            longWeights.resize(n + 1);
            weights = longWeights.data();
            n = ::wcsxfrm_l(weights, piece, n + 1, collation);
        }
        for (std::size_t i = 0; i < n; ++i)
            AppendOrderedWeight(key, static_cast<std::int32_t>(weights[i]));
        piece += std::wcslen(piece);
        if (piece == end) break;
        AppendOrderedWeight(key, 0);
        ++piece;
    }
    return key;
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
    const auto lead = static_cast<unsigned>(0xFF00u >> (continuation + 1)) & 0xFFu;
    key.push_back(static_cast<char>(lead | static_cast<unsigned>(v >> (6 * continuation))));
    for (int i = continuation - 1; i >= 0; --i) {
        key.push_back(static_cast<char>(0x80u | ((v >> (6 * i)) & 0x3Fu)));
    }
}

void RowCollector::Add(TMessageSummary summary) {
    std::string key = order_.Key(summary.Number);
    entries_.push_back({KeyPrefix(key), rowCount_});
    keys_.push_back(std::move(key));
    if (rowCount_ % kChunkRows == 0) {
        chunks_.emplace_back();
        chunks_.back().reserve(kChunkRows);
    }
    chunks_.back().push_back(std::move(summary));
    ++rowCount_;
}

std::vector<TMessageSummary> RowCollector::TakeSorted() {
    // Most comparisons are settled by the first eight key bytes, held next
    // to the row index in one compact array.
    std::stable_sort(entries_.begin(), entries_.end(), [this](const Entry& a, const Entry& b) {
        if (a.prefix != b.prefix) return a.prefix < b.prefix;
        return keys_[a.row] < keys_[b.row];
    });
    std::vector<TMessageSummary> sorted;
    sorted.reserve(rowCount_);
    // The rows are picked in an order unrelated to where they lie; asking for
    // the rows a few steps ahead hides most of the memory latency.
    constexpr std::size_t kLookAhead = 8;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
#if defined(__GNUC__)
        if (i + kLookAhead < entries_.size())
            __builtin_prefetch(&Row(entries_[i + kLookAhead].row));
#endif
        sorted.push_back(std::move(Row(entries_[i].row)));
    }
    chunks_.clear();
    keys_.clear();
    entries_.clear();
    rowCount_ = 0;
    return sorted;
}

}  // namespace korvel
