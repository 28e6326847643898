// Wine hands a Windows program no environment variable whose name starts
// with QT_, so a test's Qt settings (the platform, its fonts and screens, the
// scale factor) travel as KORVEL_WINE_QT_...: linked into every test
// program of the Windows build, this unit puts each back under its own name
// before the test's main() makes the application, which reads them.

#include <QProcessEnvironment>
#include <QString>
#include <QtGlobal>

namespace {

void RestoreQtEnvironment() {
    const QString prefix = QStringLiteral("KORVEL_WINE_");
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& name : environment.keys()) {
        if (!name.startsWith(prefix + "QT_", Qt::CaseInsensitive)) continue;
        qputenv(name.mid(prefix.size()).toLocal8Bit().constData(),
                environment.value(name).toLocal8Bit());
    }
}

}  // namespace

Q_CONSTRUCTOR_FUNCTION(RestoreQtEnvironment)
