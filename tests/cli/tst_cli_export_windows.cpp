// Export cases of Windows' own.

#include <QTest>

#include "tst_cli_export.h"

// Windows tells no letter case apart in names, and tests make no symbolic
// links there.
void korvel::test::AddSystemRefusals() {}

// Windows has no seam in front of its writes.
void TestCliExport::aFullDiskEndsTheExport_data() {}
void TestCliExport::aFullDiskEndsTheExport() { QSKIP("no write seam on Windows"); }
