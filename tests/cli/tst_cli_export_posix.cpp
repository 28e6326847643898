// Export cases that need the seam in front of write(2).

#include <cerrno>

#include <QTest>

#include "support/write_fault.h"
#include "tst_cli_export.h"

using namespace korvel;
using namespace korvel::test;

// A write that fails part-way leaves neither the mbox nor its temporary
// file.
void TestCliExport::aFullDiskLeavesNoMbox() {
    CliRun run;
    {
        const WriteFault fault(1, ENOSPC);
        run = Export({"--mbox", "letters.mbox"});
    }
    QCOMPARE(run.status, 1);
    QVERIFY2(run.err.contains("letters.mbox: Disk full"), run.err.constData());
    QCOMPARE(EntryNames(out_->Path()), QStringList{});
}
