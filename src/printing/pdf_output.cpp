#include "printing/pdf_output.h"

#include <string>

#include <QBuffer>
#include <QPdfWriter>

#include "mailstore/errors.h"
#include "mailstore/file_system.h"
#include "printing/copy_output.h"
#include "printing/texts.h"
#include "qtglue/text_codec.h"

namespace korvel {

namespace {

// Whether the file layer's error means that the file could not be made at
// all (rather than written once made).
bool NotMade(const IoError& error) {
    switch (error.Code()) {
        case io_code::DiskFull:
        case io_code::DeviceError:
        case io_code::GeneralFailure:
            return false;
        default:
            return true;
    }
}

}  // namespace

QByteArray PdfData(const TPrintBuffer& buffer, const PrintRequest& request) {
    const TPrintBuffer* const one[] = {&buffer};
    return PdfData(one, request);
}

void SavePdfFile(const TPrintBuffer& buffer, const PrintRequest& request, ExistingFile existing) {
    const TPrintBuffer* const one[] = {&buffer};
    SavePdfFile(one, request, existing);
}

QByteArray PdfData(std::span<const TPrintBuffer* const> buffers, const PrintRequest& request) {
    QByteArray data;
    QBuffer memory(&data);
    const auto failed = [] { throw GeneralError(kCannotLayOutPrintJob); };
    if (!memory.open(QIODevice::WriteOnly)) failed();
    {
        QPdfWriter writer(&memory);
        writer.setPdfVersion(request.pdfVersion);
        writer.setResolution(request.resolution);
        writer.setPageLayout(request.layout);
        writer.setTitle(request.title);
        writer.setCreator(request.creator);

        // A write into memory fails only when the document outgrows a byte
        // array; the writer then reports it like a full disk.
        WriteCopies(buffers, request.copies, request.pages, writer, [&failed](bool ok) {
            if (!ok) failed();
        });
    }
    memory.close();
    return data;
}

void SavePdfFile(std::span<const TPrintBuffer* const> buffers, const PrintRequest& request,
                 ExistingFile existing) {
    const QByteArray data = PdfData(buffers, request);
    // The folder as given, and the bare name in it: an absolute path is
    // needed, nothing is resolved against the working directory.
    const std::string path = PathToBytes(request.pdfFile);
    const PathParts parts = SplitPath(path);
    const std::string_view bytes(data.constData(), static_cast<std::size_t>(data.size()));
    try {
        const DirectoryHandle folder = DirectoryHandle::Open(parts.folder);
        if (existing == ExistingFile::Replace) {
            WriteFileSafely(folder, parts.name, std::string(bytes), NameLookup::Exact);
        } else {
            // No file to rewrite in place when none may be there: the
            // written file is renamed into place only if the name is still
            // free then.
            FileReplacement::Options options;
            options.lookup = NameLookup::Exact;
            options.existing = ExistingFile::Refuse;
            FileReplacement file(folder, parts.name, options);
            file.Append(bytes);
            file.Commit();
        }
    } catch (const IoError& error) {
        throw PdfFileError(NotMade(error) ? CannotCreateFile(path) : CannotWriteFile(path),
                           error.what());
    }
}

}  // namespace korvel
