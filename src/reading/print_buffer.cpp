#include "reading/print_buffer.h"

#include "qtglue/pixel_font.h"
#include "reading/text_wrap.h"

namespace korvel {

QString TPrintBuffer::Line(qsizetype index) const {
    const QStringList& lines = Content();
    if (index < 0 || index >= lines.size()) return QString();
    return lines.at(index);
}

void TPrintBuffer::ReplaceWith(QStringList lines, QString source) {
    pending_ = nullptr;
    lines_ = std::move(lines);
    source_ = std::move(source);
}

void TPrintBuffer::ReplaceWithDeferred(std::function<QStringList()> produce, QString source) {
    lines_.clear();
    pending_ = std::move(produce);
    source_ = std::move(source);
}

const QStringList& TPrintBuffer::Content() const {
    if (pending_) {
        auto produce = std::move(pending_);
        pending_ = nullptr;
        lines_ = produce();
    }
    return lines_;
}

QFont BufferFont() { return PixelFont(QStringLiteral("Times New Roman"), kBufferFontPixelSize); }

qreal BufferLineWidth() { return kBufferAreaWidth - 2 * kBufferDocumentMargin; }

QStringList WrapToBufferWidth(const QStringList& displayLines) {
    return WrapLines(displayLines, BufferFont(), BufferLineWidth());
}

void FillFromLayout(TPrintBuffer& buffer, TextViewLayout layout, QString source) {
    buffer.ReplaceWithDeferred(
        [layout = std::move(layout)] { return WrapToBufferWidth(DisplayLines(layout)); },
        std::move(source));
}

QStringList InitialBufferLines() {
    static const QStringList instructions = {
        QStringLiteral(
            "Enter the path to your Meridian Mail directory in the box labeled \"Current "
            "Mail Directory\" then press "),
        QStringLiteral("the button labeled \"Scan Mail Directory\". If you entered the path "
                       "correctly your messages should "),
        QStringLiteral("be listed above similar to the way that they are displayed in the mail "
                       "reader in the game."),
        QString(),
        QStringLiteral("Press \"Save Current Directory\" if you would like the program to "
                       "automatically scan the directory "),
        QStringLiteral("each time that you start the program."),
        QString(),
        QStringLiteral("NOTE: This program will only scan the directory that you point it to. It "
                       "will NOT scan the game "),
        QStringLiteral("server. If you are in the game and you see the message \"You have new mail "
                       "from . . .\" you need "),
        QStringLiteral("to open the game mail reader to have the new mail placed on your hard "
                       "drive."),
    };
    return WrapToBufferWidth(instructions);
}

}  // namespace korvel
