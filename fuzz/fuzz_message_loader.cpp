// Message loader: the bytes of one message file -> the message pane's lines
// and the print buffer's lines, without a window.
//
// The input is written to 0001.msg and loaded the way a click loads it. The
// pane text must follow the display rules byte by byte (checked against a
// direct reading of the bytes here). Its paragraphs are then laid out into
// display lines as the pane does (a final empty paragraph gives none), and
// those are wrapped again at the print buffer's width: at each step the
// entries of every line must give the line back, in order, with nothing
// lost, added or moved.

#include <unistd.h>

#include <QGuiApplication>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "mailstore/errors.h"
#include "mailstore/file_system.h"
#include "reading/message_loader.h"
#include "reading/message_text.h"
#include "reading/print_buffer.h"
#include "reading/text_wrap.h"

namespace {

// The pane text the display rules give for `bytes`.
QString ExpectedPaneText(const std::string& bytes) {
    QString text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte == 0) break;
        if (byte == '\r' || byte == '\n') {
            text.append(QChar(u'\n'));
            if (byte == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
            continue;
        }
        // A byte shows as printable characters (or a tab), never as a line end.
        const std::u16string shown = korvel::DisplayForm(byte);
        FUZZ_CHECK(!shown.empty());
        for (const char16_t c : shown)
            FUZZ_CHECK(c == u'\t' || (c >= 0x20 && c != 0x7F && !(c >= 0x80 && c < 0xA0)));
        text.append(QString::fromStdU16String(shown));
    }
    return text;
}

// Whether the pane must refuse `bytes`: too many of them, or a run of too
// many characters without a space, tab or line end before the first zero.
bool TooLarge(const std::string& bytes) {
    if (bytes.size() > korvel::kMemoCapacityBytes) return true;
    std::size_t run = 0;
    for (const char c : bytes) {
        if (c == '\0') break;
        run = (c == ' ' || c == '\t' || c == '\r' || c == '\n') ? 0 : run + 1;
        if (run > korvel::kLongestUnbrokenRun) return true;
    }
    return false;
}

// `entries` are `lines` wrapped: each line in order, whole, as one or more
// non-empty entries, or one empty entry for an empty line.
void CheckWrapped(const QStringList& lines, const QStringList& entries) {
    FUZZ_CHECK(entries.size() >= lines.size());
    qsizetype next = 0;
    for (const QString& line : lines) {
        FUZZ_CHECK(next < entries.size());
        if (line.isEmpty()) {
            FUZZ_CHECK(entries.at(next).isEmpty());
            ++next;
            continue;
        }
        QString joined;
        while (joined.size() < line.size() && next < entries.size()) {
            FUZZ_CHECK(!entries.at(next).isEmpty());
            joined += entries.at(next++);
        }
        FUZZ_CHECK(joined == line);
    }
    FUZZ_CHECK(next == entries.size());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char arg0[] = "fuzz_message_loader";
    static char* argv[] = {arg0, nullptr};
    static QGuiApplication app(argc, argv);  // fonts and text layout need it
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    korvel::fuzz::WriteFile(korvel::fuzz::ScratchDirectory() + "/0001.msg", bytes);

    QString pane;
    try {
        static const korvel::DirectoryHandle scratch =
            korvel::DirectoryHandle::Open(korvel::fuzz::ScratchDirectory());
        pane = korvel::LoadMessageForPane(scratch, "0001.msg");
    } catch (const korvel::GeneralError& e) {
        FUZZ_CHECK(TooLarge(bytes) && std::string(e.what()) == "Text exceeds memo capacity");
        return 0;
    }
    FUZZ_CHECK(!TooLarge(bytes));
    FUZZ_CHECK(pane == ExpectedPaneText(bytes));
    FUZZ_CHECK(!pane.contains(QChar(u'\r')) && !pane.contains(QChar(u'\0')));

    // The pane's display lines, laid out as the pane lays out its document
    // (paragraphs, its font and options, a width the input picks), then the
    // print buffer's entries wrapped again from them.
    QStringList paragraphs = pane.split(QChar(u'\n'));
    if (paragraphs.size() > 1 && paragraphs.last().isEmpty()) paragraphs.removeLast();
    korvel::TextViewLayout layout;
    layout.text = QString(pane).replace(QChar(u'\n'), QChar::ParagraphSeparator);
    layout.font = QFont(QStringLiteral("Times New Roman"));
    layout.font.setPixelSize(12);
    layout.option = korvel::PlainTextWrapOption();
    layout.width = (size % 2 == 0) ? 616 : 90;
    const QStringList display = korvel::DisplayLines(layout);
    CheckWrapped(paragraphs, display);
    CheckWrapped(display, korvel::WrapToBufferWidth(display));
    return 0;
}
