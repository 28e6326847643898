/*
 * Resolves a row's file name to a directory entry, reads it, checks the limits and converts the
 * bytes to pane text. Each refusal is thrown before any text is returned, so the caller has
 * nothing half-loaded to undo.
 */
#include "reading/message_loader.h"

#include "mailstore/errors.h"
#include "mailstore/file_system.h"
#include "mailstore/message_summary.h"
#include "reading/message_text.h"
#include "reading/texts.h"

namespace korvel {

namespace {

// The length of the longest run of bytes, before the first zero byte, that
// holds no space, tab, CR or LF.
std::size_t LongestUnbrokenRun(const std::string& bytes) {
    std::size_t longest = 0;
    std::size_t run = 0;
    for (const char c : bytes) {
        // The pane text ends at the first zero byte too, so a run after it would never be laid
        // out.
        if (c == '\0') break;
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            run = 0;
        } else if (++run > longest) {
            longest = run;
        }
    }
    return longest;
}

}  // namespace

QString MessagePaneText(const std::string& fileBytes) {
    const std::u16string text = MessageDisplayText(fileBytes);
    // QString copies the UTF-16 units, so the local buffer may go when the function returns.
    return QString(reinterpret_cast<const QChar*>(text.data()),
                   static_cast<qsizetype>(text.size()));
}

QString LoadMessageForPane(const DirectoryHandle& directory, const std::string& fileName) {
    const std::string cannotOpen = CannotOpenFile(FileNameInTexts(fileName));
    const auto entry = ResolveEntryName(directory, fileName);
    if (!entry) throw GeneralError(cannotOpen);

    WholeFile file;
    try {
        file = ReadWholeFile(directory, *entry, kMemoCapacityBytes);
    } catch (const IoError&) {
        throw GeneralError(cannotOpen);
    }
    // The size test comes first and spares an oversized file the scan; a run of exactly 32768
    // bytes still passes.
    if (file.tooLarge || LongestUnbrokenRun(file.bytes) > kLongestUnbrokenRun)
        throw GeneralError(kTextExceedsMemoCapacity);
    return MessagePaneText(file.bytes);
}

}  // namespace korvel
