// Archive cases of POSIX systems: a run stopped part way (a full disk
// through the seam in front of write(2), a run killed while it added), and
// the locks of mail programs.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTest>

#include <cerrno>
#include <functional>
#include <memory>

#include "mail_read_back.h"
#include "support/write_fault.h"
#include "tst_cli_archive.h"

using namespace korvel;
using namespace korvel::test;

namespace {

// What stood in the archive before the run: the mbox `path` as a run killed
// outright left it, and so on.
using Before = std::function<void(const std::string& path)>;

const std::string kOwnSeparator =
    "From aldric.thornwood@meridian.invalid Mon Dec 14 05:12:00 2026\n";

// A run killed while it added a letter after the first: its journal names
// the size before, and a message stops in the middle of its header.
void KilledWhileAdding(const std::string& path) {
    const std::string kept = ReadBytes(path);
    WriteBytes(path, kept + kOwnSeparator + "From: Aldric Thornwood <aldric.thornwood@meridian");
    const PathParts parts = SplitPath(path);
    WriteBytes(JoinPath(parts.folder, "." + parts.name + ".korvel-undo"),
               "korvel-cli adds from " + std::to_string(kept.size()) + "\n");
}

// The same, after which another program delivered a message of its own.
void KilledThenDelivered(const std::string& path) {
    KilledWhileAdding(path);
    WriteBytes(path, ReadBytes(path) +
                         "\nFrom someone@example.org Tue Dec 15 08:00:00 2026\nSubject: "
                         "other\n\nNot Korvel's.\n\n");
}

void NothingBefore(const std::string&) {}

// A child process holding `path` under an fcntl(2) write lock until it is
// destroyed.
class LockingProcess {
public:
    explicit LockingProcess(const std::string& path) {
        int ready[2];
        if (::pipe(ready) != 0 || ::pipe(release_) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(release_[1]);
            ::close(ready[0]);
            const int fd = ::open(path.c_str(), O_RDWR);
            struct flock whole {};
            whole.l_type = F_WRLCK;
            whole.l_whence = SEEK_SET;
            const char held = ::fcntl(fd, F_SETLK, &whole) == 0 ? 'y' : 'n';
            (void)::write(ready[1], &held, 1);
            char c = 0;
            (void)::read(release_[0], &c, 1);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release_[0]);
        char held = 0;
        locked_ = ::read(ready[0], &held, 1) == 1 && held == 'y';
        ::close(ready[0]);
    }
    ~LockingProcess() {
        ::close(release_[1]);
        if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    }
    bool Locked() const { return locked_; }

private:
    pid_t pid_ = -1;
    int release_[2] = {-1, -1};
    bool locked_ = false;
};

// The number of a process that is gone.
pid_t GonePid() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

// What holds the mbox `path` while archive runs; null when nothing does.
using Hold = std::function<std::shared_ptr<void>(const std::string& path)>;

std::shared_ptr<void> FcntlLock(const std::string& path) {
    auto holder = std::make_shared<LockingProcess>(path);
    if (!holder->Locked()) qWarning("the test's child could not lock the mbox");
    return holder;
}

std::shared_ptr<void> DotLockOfARunningProgram(const std::string& path) {
    WriteBytes(path + ".lock", std::to_string(::getpid()) + "\n");
    return nullptr;
}

std::shared_ptr<void> DotLockOfAProgramGone(const std::string& path) {
    WriteBytes(path + ".lock", std::to_string(GonePid()) + "\n");
    return nullptr;
}

// An empty dot-lock (as some programs make them), unchanged for longer
// than procmail waits.
std::shared_ptr<void> OldDotLock(const std::string& path) {
    WriteBytes(path + ".lock", "");
    const struct timespec old[2] = {{::time(nullptr) - 2000, 0}, {::time(nullptr) - 2000, 0}};
    ::utimensat(AT_FDCWD, (path + ".lock").c_str(), old, 0);
    return nullptr;
}

}  // namespace

Q_DECLARE_METATYPE(Before)
Q_DECLARE_METATYPE(Hold)

void TestCliArchive::interrupted_data() {
    QTest::addColumn<Before>("before");
    QTest::addColumn<int>("failingWrite");  // 0 for none
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("err");        // "@" for the mbox
    QTest::addColumn<QStringList>("files");  // read back; none where the archive is left torn

    // The writes: the dot-lock's process number, the journal, the mbox.
    QTest::newRow("the journal cannot be written")
        << Before(NothingBefore) << 2 << 1 << "korvel-cli: @: Disk full; the archive is unchanged\n"
        << QStringList{"0001.msg"};
    QTest::newRow("the disk full while adding")
        << Before(NothingBefore) << 3 << 1 << "korvel-cli: @: Disk full; the archive is unchanged\n"
        << QStringList{"0001.msg"};
    QTest::newRow("a torn tail that a killed run left")
        << Before(KilledWhileAdding) << 0 << 0 << QString()
        << QStringList{"0001.msg", "0006.msg", "0007.msg", "0008.msg", "0009.msg"};
    QTest::newRow("a torn tail, then another program's mail")
        << Before(KilledThenDelivered) << 0 << 1
        << "korvel-cli: @ ends with a message cut short by an interrupted run, followed by mail "
           "another program added; it is left as it is\n"
        << QStringList{};
}

// An archive of one letter to which a run adds the others: a failure leaves
// it byte for byte as it was, a torn tail a killed run left is cut off
// first (but not another program's mail after it).
void TestCliArchive::interrupted() {
    QFETCH(Before, before);
    QFETCH(int, failingWrite);
    QFETCH(int, status);
    QFETCH(QString, err);
    QFETCH(QStringList, files);
    const std::string mbox = out_->PathOf("letters.mbox");
    QCOMPARE(Archive({"--mbox", PathAsText(mbox), "0001"}).status, 0);
    before(mbox);
    const std::string was = ReadBytes(mbox);
    CliRun run;
    {
        std::unique_ptr<WriteFault> fault;
        if (failingWrite > 0) fault = std::make_unique<WriteFault>(failingWrite, ENOSPC);
        run = Archive({"--mbox", PathAsText(mbox)});
    }
    QCOMPARE(QString::fromUtf8(run.err), err.replace(u'@', PathAsText(mbox)));
    QCOMPARE(run.status, status);
    if (status != 0) QVERIFY(ReadBytes(mbox) == was);
    if (status == 0) QCOMPARE(run.out, "4 letters added to " + Q(mbox) + " (1 already there)\n");
    // No journal, no dot-lock left behind, unless the torn tail stays.
    QCOMPARE(EntryNames(out_->Path()).size(), status == 0 || failingWrite > 0 ? 1 : 2);
    if (files.isEmpty()) return;
    const QStringList read = FilesReadBack("mbox", mbox);
    if (read.isEmpty()) QSKIP("Python's mail parser is not here");
    QCOMPARE(read, files);
}

void TestCliArchive::locked_data() {
    QTest::addColumn<Hold>("hold");
    QTest::addColumn<bool>("refused");
    QTest::newRow("an fcntl lock of another program") << Hold(FcntlLock) << true;
    QTest::newRow("a dot-lock of a running program") << Hold(DotLockOfARunningProgram) << true;
    QTest::newRow("a dot-lock left by a program gone") << Hold(DotLockOfAProgramGone) << false;
    QTest::newRow("a dot-lock older than 1024 s") << Hold(OldDotLock) << false;
}

// A mail program's lock keeps archive off the mbox, and it says so; a
// dot-lock left behind is taken away.
void TestCliArchive::locked() {
    QFETCH(Hold, hold);
    QFETCH(bool, refused);
    const std::string mbox = out_->PathOf("letters.mbox");
    QCOMPARE(Archive({"--mbox", PathAsText(mbox), "0001"}).status, 0);
    const std::string was = ReadBytes(mbox);
    CliRun run;
    {
        const std::shared_ptr<void> holder = hold(mbox);
        run = Archive({"--mbox", PathAsText(mbox)});
    }
    if (refused) {
        QCOMPARE(run.status, 1);
        QCOMPARE(QString::fromUtf8(run.err),
                 "korvel-cli: " + PathAsText(mbox) +
                     " is locked by another program (a mail program delivering to it?); the "
                     "archive is unchanged, try again once it is done\n");
        QVERIFY(ReadBytes(mbox) == was);
    } else {
        QCOMPARE(run.status, 0);
        QCOMPARE(run.out, "4 letters added to " + Q(mbox) + " (1 already there)\n");
        QCOMPARE(EntryNames(out_->Path()), QStringList{"letters.mbox"});
    }
}
