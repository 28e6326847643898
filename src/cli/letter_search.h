#pragma once

// Finding a text in letters as search does, straight on the bytes of each
// letter file: the needle folded once, each field's bytes decoded as the
// message pane decodes them (Windows-1252, controls in caret notation, every
// CR, LF and CR LF a line end) and compared as they come, without the pane's
// whole text built first. The hits are those of a case-insensitive
// QStringMatcher on the fields ReadLetterFields gives.

#include <QString>

#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

namespace korvel {

// Where in a letter a search looks.
enum class SearchField : unsigned {
    From = 1u << 0,     // the sender's line from its seventh character
    To = 1u << 1,       // the addressees' line from its fifth character
    Subject = 1u << 2,  // the subject's line from its tenth character
    Text = 1u << 3,     // below the header block; the whole letter without one
};

// A set of fields.
class LetterFieldSet {
public:
    LetterFieldSet() = default;
    static LetterFieldSet All() {
        LetterFieldSet all;
        all.bits_ = 0xFu;
        return all;
    }
    LetterFieldSet& Add(SearchField field) {
        bits_ |= static_cast<unsigned>(field);
        return *this;
    }
    bool Has(SearchField field) const { return (bits_ & static_cast<unsigned>(field)) != 0; }
    bool Empty() const { return bits_ == 0; }

private:
    unsigned bits_ = 0;
};

// A text to find in letter files, in any letter case. Shared by threads: it
// is only read once made.
class LetterSearch {
public:
    // `needle` must not be empty.
    explicit LetterSearch(const QString& needle);

    // True when the letter file holding `bytes` has the text in one of
    // `fields`. A hit never spans two fields.
    bool Holds(std::string_view bytes, LetterFieldSet fields) const;

private:
    // True when the pane's text of `bytes` from its `skip`th character on
    // holds the needle.
    bool HoldsIn(std::string_view bytes, std::size_t skip) const;

    std::vector<char16_t> needle_;       // folded
    std::vector<std::size_t> fallback_;  // how far a partial match falls back
};

}  // namespace korvel
