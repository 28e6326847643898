#pragma once

// The print buffer laid out on a paged device, copy after copy: the one
// layout that a PDF and a printer driven by the platform's own print engine
// both get.

#include <QPageRanges>

#include <span>

#include "printing/printer_device.h"
#include "reading/print_buffer.h"

class QPagedPaintDevice;

namespace korvel {

// Prints `copies` copies of `buffer` on `device`, each copy starting on a new
// page and holding the pages of `pages` (empty: all; numbered from 1 in each
// copy); `check` judges every report of the device (see PrinterTextDevice).
// Throws GeneralError "The message has only <n> pages" when `pages` holds
// none of the message's pages (the device is then never begun), and what
// `check` throws.
void WriteCopies(const TPrintBuffer& buffer, int copies, const QPageRanges& pages,
                 QPagedPaintDevice& device, const PrinterTextDevice::Check& check);

// The same for several buffers on one device, in order: the copies of the
// first, then those of the next, each copy starting on a new page.
void WriteCopies(std::span<const TPrintBuffer* const> buffers, int copies, const QPageRanges& pages,
                 QPagedPaintDevice& device, const PrinterTextDevice::Check& check);

}  // namespace korvel
