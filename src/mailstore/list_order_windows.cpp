#include "list_order.h"

// The list order on Windows: the user's locale compares the numbers, through
// the sort keys the system makes for CompareStringEx.

#include <windows.h>

#include "file_name_text.h"
#include "wide_text_windows.h"

namespace korvel {

namespace {

// The number as the list shows it, as UTF-16: decoded as a file name, one
// character for every valid UTF-8 sequence and U+FFFD for every byte that
// is part of none; a character above U+FFFF becomes its surrogate pair, so
// the whole text is compared and no pair is ever cut.
std::wstring ShownText(std::string_view number) {
    std::wstring text;
    text.reserve(number.size());
    for (std::size_t at = 0, size = 0; at < number.size(); at += size)
        AppendUtf16(text, DecodeNameCharacter(number.substr(at), size));
    return text;
}

}  // namespace

NumberOrder::NumberOrder() {
    // The user's locale is asked for each key; whether it gives them at all
    // is known from a first one.
    const wchar_t probe[] = L"0";
    useLocale_ = ::LCMapStringEx(LOCALE_NAME_USER_DEFAULT, LCMAP_SORTKEY, probe, 1, nullptr, 0,
                                 nullptr, nullptr, 0) > 0;
}

void NumberOrder::AppendKey(std::string& key, std::string_view number) const {
    const std::wstring text = ShownText(number);
    if (useLocale_ && !text.empty()) {
        // The sort key of CompareStringEx with no flags (case-sensitive):
        // comparing keys byte-wise gives its order.
        const int length = static_cast<int>(text.size());
        const int size = ::LCMapStringEx(LOCALE_NAME_USER_DEFAULT, LCMAP_SORTKEY, text.data(),
                                         length, nullptr, 0, nullptr, nullptr, 0);
        if (size > 0) {
            const std::size_t at = key.size();
            key.resize(at + static_cast<std::size_t>(size));
            const int written = ::LCMapStringEx(
                LOCALE_NAME_USER_DEFAULT, LCMAP_SORTKEY, text.data(), length,
                reinterpret_cast<LPWSTR>(key.data() + at), size, nullptr, nullptr, 0);
            if (written > 0) {
                // The key ends with a zero byte; byte-wise comparison of
                // the strings needs none.
                std::size_t end = at + static_cast<std::size_t>(written);
                while (end > at && key[end - 1] == '\0') --end;
                key.resize(end);
                return;
            }
            key.resize(at);
        }
    }
    AppendCodePointKey(key, number);
}

}  // namespace korvel
