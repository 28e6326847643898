// The header reader's rows that only Windows has: a file another program
// holds open without sharing it.

#include <QTest>

#include "summary_rows.h"
#include "support/fixture_windows.h"

namespace korvel::test {

void AddPlatformNameRows() {}

void AddPlatformFailureRows() {
    QTest::newRow("held open without sharing")
        << HeldWithoutSharing("From: Ilse\r\n") << DropRights() << 32 << "I/O error 32";
}

}  // namespace korvel::test
