#include "list_order.h"

#include <locale.h>

#include <algorithm>
#include <cwchar>
#include <iterator>
#include <stdexcept>
#include <utility>

#include "file_name_text.h"

namespace korvel {

NumberOrder::NumberOrder() {
    // The collation of the user's locale, as the environment names it; an
    // unknown locale leaves byte order.
    if (locale_t collation = ::newlocale(LC_COLLATE_MASK, "", locale_t{})) {
        collation_ = std::shared_ptr<void>(collation,
                                           [](void* p) { ::freelocale(static_cast<locale_t>(p)); });
        // A collation that transforms text into itself (C, POSIX, C.UTF-8)
        // is the order of the code points: keys are then made without it.
        // Any collation with rules transforms a text into weights of
        // several levels, never into the same characters.
        const wchar_t probe[] = L"0 9aZ_-.\u00E9\u20AC\U0001F600";
        wchar_t transformed[4 * std::size(probe)];
        const std::size_t n = ::wcsxfrm_l(transformed, probe, std::size(transformed), collation);
        useLocale_ = !(n == std::size(probe) - 1 && std::wmemcmp(transformed, probe, n) == 0);
    }
}

void NumberOrder::AppendKey(std::string& key, std::string_view number) const {
    if (!useLocale_) {
        AppendCodePointKey(key, number);
        return;
    }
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
    // The number as the list shows it: decoded as a file name, one
    // character for every valid UTF-8 sequence and U+FFFD for every byte
    // that is part of none.
    std::size_t length = 0;
    for (std::size_t at = 0, size = 0; at < number.size(); at += size) {
        text[length++] = static_cast<wchar_t>(DecodeNameCharacter(number.substr(at), size));
    }
    text[length] = L'\0';

    const wchar_t* piece = text;
    const wchar_t* const end = text + length;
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
}

}  // namespace korvel
