#include "message_list.h"

#include <cstdint>
#include <exception>

#include "ansi_text.h"

namespace korvel {

NumberOrder::NumberOrder() {
    try {
        locale_ = std::locale("");
        useLocale_ = std::has_facet<std::collate<wchar_t>>(locale_);
    } catch (const std::exception&) {
        locale_ = std::locale::classic();
        useLocale_ = false;
    }
}

std::string NumberOrder::Key(const std::string& number) const {
    if (!useLocale_) return number;
    std::wstring text;
    text.reserve(number.size());
    for (char c : number) {
        text.push_back(static_cast<wchar_t>(Windows1252ToUnicode(static_cast<unsigned char>(c))));
    }
    const auto& collate = std::use_facet<std::collate<wchar_t>>(locale_);
    const std::wstring weights = collate.transform(text.data(), text.data() + text.size());

    // Each weight as four big-endian bytes, its sign bit flipped, so that a
    // byte-wise comparison of keys orders the weights as signed values, the
    // way the collation compares them.
    std::string key;
    key.reserve(weights.size() * 4);
    for (wchar_t w : weights) {
        const auto v = static_cast<std::uint32_t>(static_cast<std::int32_t>(w)) ^ 0x80000000u;
        key.push_back(static_cast<char>(v >> 24));
        key.push_back(static_cast<char>(v >> 16));
        key.push_back(static_cast<char>(v >> 8));
        key.push_back(static_cast<char>(v));
    }
    return key;
}

}  // namespace korvel
