// Export cases of Windows' own.

#include <QTest>

#include "tst_cli_export.h"

// Windows has no seam in front of its writes.
void TestCliExport::aFullDiskLeavesNoMbox() { QSKIP("no write seam on Windows"); }
