#include <QFile>

#include "qtglue/text_codec.h"

// File names on this system are bytes in the encoding of the user's locale,
// which Qt converts as it converts file names itself.

namespace korvel {

QString PathFromBytes(const std::string& bytes) {
    return QFile::decodeName(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

std::string PathToBytes(const QString& path) {
    const QByteArray bytes = QFile::encodeName(path);
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace korvel
