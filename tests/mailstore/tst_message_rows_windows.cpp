// The readers' rows on Windows: a file another program holds open without
// sharing it as the first entry that cannot be read.

#include <QTest>

#include "mailstore/errors.h"
#include "reader_rows.h"
#include "support/fixture_windows.h"

namespace korvel::test {

void AddUnreadableRow(const std::string& name, unsigned readers) {
    QTest::newRow(name.c_str()) << readers << HeldWithoutSharing("From: Ilse\r\n")
                                << io_code::SharingViolation;
}

}  // namespace korvel::test
