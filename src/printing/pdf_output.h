#pragma once

// The print buffer as a PDF: its lines laid out once per copy on a printer's
// page, kept in memory (what a printer is sent) or saved as a file (Print to
// File), as a PrintRequest says (print_request.h).

#include <QByteArray>

#include <span>
#include <string>
#include <utility>

#include "mailstore/errors.h"
#include "mailstore/file_system.h"
#include "printing/print_request.h"
#include "reading/print_buffer.h"

namespace korvel {

// A PDF file that could not be made or written: the message the window
// shows (what() ), and the reason the file layer gave, for those who say
// more.
class PdfFileError : public GeneralError {
public:
    PdfFileError(const std::string& message, std::string reason)
        : GeneralError(message), reason_(std::move(reason)) {}
    const std::string& Reason() const noexcept { return reason_; }

private:
    std::string reason_;
};

// `request.copies` copies of `buffer` as one PDF in memory, laid out on the
// request's page and resolution, each copy starting on a new page and
// holding the pages of `request.pages` (empty: all; numbered from 1 in each
// copy), with the request's PDF version, title and creator (its file,
// printer and choices are not used). Throws GeneralError "The message has
// only <n> pages" when `request.pages` holds none of the message's pages,
// and "Cannot lay out the print job" should the document outgrow memory.
QByteArray PdfData(const TPrintBuffer& buffer, const PrintRequest& request);

// The same PDF saved as the file `request.pdfFile` (an absolute path)
// through the file layer's safe save (WriteFileSafely, by the exact name the
// user gave, through symbolic links): it is laid out completely first, then
// written beside the old file and renamed over it, so a failed job leaves an
// older file of that name as it was and no partial file; anything but a
// regular file (a folder, a device) is refused. Throws the errors of PdfData
// (nothing is written), and GeneralError "Cannot create the file <name>"
// when the file cannot be made (no such folder, no right to write there, a
// folder or a device of that name), "Cannot write the file <name>" when
// writing it fails (a full disk): a PdfFileError, which also carries the
// file layer's reason.
//
// With `existing` Refuse, a file of that name is never replaced: one there
// already, or one made by another program while the PDF is laid out and
// written, is refused ("Cannot create the file <name>", the reason "File
// exists") and left as it was.
void SavePdfFile(const TPrintBuffer& buffer, const PrintRequest& request,
                 ExistingFile existing = ExistingFile::Replace);

// The same for several buffers in one PDF, in order: the copies of the
// first, then those of the next, each copy starting on a new page.
QByteArray PdfData(std::span<const TPrintBuffer* const> buffers, const PrintRequest& request);
void SavePdfFile(std::span<const TPrintBuffer* const> buffers, const PrintRequest& request,
                 ExistingFile existing = ExistingFile::Replace);

}  // namespace korvel
