#pragma once

// Exported and archived mail read back by other programs: Python's mail
// parser (read_mail.py, KORVEL_READ_MAIL) and mblaze's mlist.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QtDebug>

#include <string>

#include "support/fixture.h"

namespace korvel::test {

// What Python's parser read from a mailbox ("mbox" or "maildir"); empty
// where Python is missing (under Wine).
inline QJsonArray ReadBack(const QString& kind, const std::string& path) {
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty()) return {};
    QProcess process;
    process.start(python, {QStringLiteral(KORVEL_READ_MAIL), kind, PathAsText(path)});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        qWarning() << process.readAllStandardError();
    return QJsonDocument::fromJson(process.readAllStandardOutput()).array();
}

// The letters' file names (X-Korvel-File) of what Python's parser read,
// sorted, each followed by " defect" when the parser met a defect in it.
inline QStringList FilesReadBack(const QString& kind, const std::string& path) {
    QStringList files;
    for (const auto& value : ReadBack(kind, path)) {
        const QJsonObject message = value.toObject();
        files << message["file"].toString() + (message["defects"].toArray().isEmpty()
                                                   ? QString()
                                                   : QStringLiteral(" defect"));
    }
    files.sort();
    return files;
}

// How many messages mblaze's mlist finds in the Maildir `path` (new/ and
// cur/); -1 where mblaze is missing.
inline int MessagesListedByMblaze(const std::string& path) {
    const QString mlist = QStandardPaths::findExecutable(QStringLiteral("mlist"));
    if (mlist.isEmpty()) return -1;
    QProcess list;
    list.start(mlist, {PathAsText(path)});
    if (!list.waitForFinished(30000)) return -2;
    return static_cast<int>(list.readAllStandardOutput().count('\n'));
}

}  // namespace korvel::test
