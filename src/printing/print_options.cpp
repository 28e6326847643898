#include "printing/print_options.h"

#include <algorithm>
#include <initializer_list>

namespace korvel {

namespace {

// Options of the program's own, and of the page set-up the document holds.
constexpr const char* kNotForTheJob[] = {
    "copies",      "page-ranges", "landscape",  "orientation-requested",
    "page-bottom", "page-left",   "page-right", "page-top",
};

// Print-system names are compared without regard to case, as libcups does.
bool SameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

void Remove(PrintOptions& options, const QString& name) {
    options.removeIf([&name](const PrintOption& o) { return SameName(o.name, name); });
}

// Sets `name` to `value`, in place of any earlier value.
void Set(PrintOptions& options, const QString& name, const QString& value) {
    for (PrintOption& o : options) {
        if (SameName(o.name, name)) {
            o.value = value;
            return;
        }
    }
    options.append({name, value});
}

// The choice `name` = `value`, replacing the printer options that say the
// same in the printer's own words.
void Choose(PrintOptions& options, const QString& name, const QString& value,
            std::initializer_list<const char*> sameAs) {
    for (const char* other : sameAs) Remove(options, QString::fromLatin1(other));
    Set(options, name, value);
}

QString SidesValue(Sides sides) {
    switch (sides) {
        case Sides::OneSided:
            return QStringLiteral("one-sided");
        case Sides::LongEdge:
            return QStringLiteral("two-sided-long-edge");
        case Sides::ShortEdge:
            return QStringLiteral("two-sided-short-edge");
    }
    return {};
}

QString Value(const PrintOptions& options, const QString& name) {
    const auto found = std::find_if(options.begin(), options.end(), [&name](const PrintOption& o) {
        return SameName(o.name, name);
    });
    return found == options.end() ? QString() : found->value;
}

}  // namespace

PrintOptions JobOptions(const PrintOptions& saved, const PrintChoices& choices) {
    PrintOptions options;
    for (const PrintOption& o : saved) Set(options, o.name, o.value);
    // The dialog keeps its options with empty values for what the user left
    // alone (no billing information); a saved option without a value is a
    // switch that is on ("fit-to-page") and stays.
    for (const PrintOption& o : choices.systemOptions)
        if (!o.value.isEmpty()) Set(options, o.name, o.value);

    if (choices.sides) Choose(options, "sides", SidesValue(*choices.sides), {"Duplex"});
    if (choices.grayscale) Choose(options, "print-color-mode", "monochrome", {"ColorModel"});
    if (!choices.media.isEmpty())
        Choose(options, "media", choices.media, {"PageSize", "PageRegion"});

    for (const char* name : kNotForTheJob) Remove(options, QString::fromLatin1(name));
    const QString numberUp = Value(options, QStringLiteral("number-up"));
    if (numberUp.isEmpty() || numberUp == u"1") Remove(options, QStringLiteral("number-up-layout"));
    return options;
}

}  // namespace korvel
