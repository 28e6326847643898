#pragma once

// Mail directories for the command-line tests: named letters with their
// bytes, written into a temporary directory.

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QPair>
#include <QString>

#include "support/fixture.h"
#include "support/mail_fixture.h"

namespace korvel::test {

// Letter files: name and bytes.
using Letters = QList<QPair<QString, QByteArray>>;

inline void WriteLetters(const MailFixture& mail, const Letters& letters) {
    for (const auto& [name, bytes] : letters) mail.Write(name.toStdString(), S(bytes));
}

// A letter in the game's layout, with a body of its own.
inline QByteArray Letter(const QByteArray& from, const QByteArray& subject,
                         const QByteArray& date = "Mon Dec 14, 2026 05:12",
                         const QByteArray& body = "Body text.\r\n") {
    return "From: " + from + "\r\nTo: Ysolde Marrow\r\nSubject: " + subject + "\r\nDate: " + date +
           "\r\n------------------------------------------------------------\r\n" + body;
}

}  // namespace korvel::test

Q_DECLARE_METATYPE(korvel::test::Letters)
