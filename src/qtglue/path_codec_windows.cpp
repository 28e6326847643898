#include "qtglue/text_codec.h"

// File names on Windows are UTF-16 at the system and UTF-8 in the core.

namespace korvel {

QString PathFromBytes(const std::string& bytes) {
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string PathToBytes(const QString& path) { return path.toStdString(); }

}  // namespace korvel
