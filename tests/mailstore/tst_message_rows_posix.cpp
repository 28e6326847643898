// The readers' rows that need POSIX: a dangling link as the first entry that
// cannot be read.

#include <QTest>

#include "mailstore/errors.h"
#include "reader_rows.h"
#include "support/fixture_posix.h"

namespace korvel::test {

void AddUnreadableRow(const std::string& name, unsigned readers) {
    QTest::newRow(name.c_str()) << readers << LinkTo("nowhere") << io_code::FileNotFound;
}

}  // namespace korvel::test
