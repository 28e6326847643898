// Archive cases of Windows' own.

#include <QTest>

#include "tst_cli_archive.h"

// Windows has no seam in front of its writes, and locks an mbox by its
// share mode alone.
void TestCliArchive::interrupted_data() {}
void TestCliArchive::interrupted() { QSKIP("no write seam on Windows"); }
void TestCliArchive::locked_data() {}
void TestCliArchive::locked() { QSKIP("no fcntl locks or dot-locks on Windows"); }
