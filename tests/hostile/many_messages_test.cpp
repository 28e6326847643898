// 100,000 messages in one mail directory: every one listed exactly once, in
// number order, rows of equal numbers in listing order, and nothing on disk
// changed.

#include <QtTest>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "mailstore/errors.h"
#include "mailstore/file_system.h"
#include "mailstore/mail_directory.h"
#include "support/disk_snapshot.h"
#include "support/doubles.h"
#include "support/mail_fixture.h"

using namespace korvel;
using namespace korvel::test;

namespace {

std::string Sender(int i) { return "Sender " + std::to_string(i); }

}  // namespace

class ManyMessagesTest : public QObject {
    Q_OBJECT

private slots:
    // 100,000 messages: all listed, each exactly once, in number order, rows
    // of equal numbers in listing order.
    void hundredThousandMessages() {
        constexpr int kCount = 100000;
        MailFixture mail;
        QVERIFY(mail.IsValid());
        for (int i = 0; i < kCount; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "%05d.msg", i);
            mail.Write(name, Message(Sender(i), "Many"));
        }
        const auto listed = ListedMessageNames(mail.Path());
        QCOMPARE(listed.size(), std::size_t{kCount});
        // Expected rows: stable order by number (the first four characters).
        std::vector<std::string> byNumber = listed;
        std::stable_sort(byNumber.begin(), byNumber.end(),
                         [](const std::string& a, const std::string& b) {
                             return a.compare(0, 4, b, 0, 4) < 0;
                         });
        const DiskSnapshot before = TakeSnapshot(mail.Path());
        MemoryPathText path;
        MemoryMessageList list;
        path.text = mail.Path();
        MailDirectory directory(path, list, mail.Path());
        directory.ScanMailDirectory();
        QCOMPARE(list.rows.size(), std::size_t{kCount});
        for (std::size_t i = 0; i < byNumber.size(); ++i) {
            const TMessageSummary& row = list.rows[i];
            const std::string& name = byNumber[i];
            if (row.Number != name.substr(0, 4) || row.FileName != name ||
                row.From != Sender(std::stoi(name.substr(0, 5)))) {
                QFAIL(("row " + std::to_string(i) + " is " + row.Number + " " + row.From +
                       ", expected the one of " + name)
                          .c_str());
            }
        }
        QCOMPARE(path.text, mail.Path());
        QVERIFY(DescribeDifferences(before, TakeSnapshot(mail.Path())).empty());
    }
};

QTEST_GUILESS_MAIN(ManyMessagesTest)
#include "many_messages_test.moc"
