// The application manifest of a program the Windows build ships
// (KORVEL_TEST_PROGRAM names it), read back out of the built program file
// as Windows reads it when it starts the program: the resource of type
// RT_MANIFEST named 1.

#include <windows.h>

#include <QMap>
#include <QSet>
#include <QString>
#include <QTest>
#include <QXmlStreamReader>

namespace {

std::wstring ProgramPath() {
    return qEnvironmentVariable("KORVEL_TEST_PROGRAM").replace('/', '\\').toStdWString();
}

// The program's manifest, or an empty text when it has none.
QByteArray ManifestOf(const std::wstring& program) {
    const HMODULE module = ::LoadLibraryExW(
        program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (module == nullptr) return {};
    QByteArray manifest;
    if (const HRSRC resource = ::FindResourceW(module, MAKEINTRESOURCEW(1), RT_MANIFEST)) {
        const HGLOBAL loaded = ::LoadResource(module, resource);
        const void* data = loaded ? ::LockResource(loaded) : nullptr;
        if (data != nullptr)
            manifest = QByteArray(static_cast<const char*>(data),
                                  static_cast<qsizetype>(::SizeofResource(module, resource)));
    }
    ::FreeLibrary(module);
    return manifest;
}

// What the manifest says, as the tests look at it.
struct Manifest {
    QString error;             // the XML reader's, when the text is not well-formed
    QStringList dependencies;  // "name version publicKeyToken" of each
    QSet<QString> supportedSystems;
    QMap<QString, QString> windowsSettings;  // "namespace name" -> text
    QString executionLevel;
};

Manifest Read(const QByteArray& text) {
    Manifest manifest;
    QXmlStreamReader xml(text);
    bool inDependency = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement() && xml.name() == u"dependentAssembly") inDependency = false;
        if (!xml.isStartElement()) continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        if (xml.name() == u"dependentAssembly") {
            inDependency = true;
        } else if (xml.name() == u"assemblyIdentity" && inDependency) {
            manifest.dependencies << attributes.value("name").toString() + " " +
                                         attributes.value("version").toString() + " " +
                                         attributes.value("publicKeyToken").toString();
        } else if (xml.name() == u"supportedOS") {
            manifest.supportedSystems << attributes.value("Id").toString().toLower();
        } else if (xml.name() == u"requestedExecutionLevel") {
            manifest.executionLevel = attributes.value("level").toString();
        } else if (xml.namespaceUri().startsWith(u"http://schemas.microsoft.com/SMI/")) {
            const QString key = xml.namespaceUri().toString() + " " + xml.name().toString();
            manifest.windowsSettings[key] = xml.readElementText().trimmed();
        }
    }
    if (xml.hasError()) manifest.error = xml.errorString();
    return manifest;
}

}  // namespace

class TestWindowsManifest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY2(!ProgramPath().empty(),
                 "KORVEL_TEST_PROGRAM names no program (see tests/resources/CMakeLists.txt)");
    }

    // The current common controls for the system's dialogs and message
    // boxes, Windows 7 to 11, long paths, and the DPI awareness that Qt asks
    // for as the program starts (per monitor, version 2).
    void manifestAsShipped() {
        const QByteArray text = ManifestOf(ProgramPath());
        QVERIFY2(!text.isEmpty(), "the program carries no manifest");
        const Manifest manifest = Read(text);
        QCOMPARE(manifest.error, QString());
        QCOMPARE(manifest.dependencies,
                 QStringList{"Microsoft.Windows.Common-Controls 6.0.0.0 6595b64144ccf1df"});
        const QSet<QString> sevenToEleven{
            "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  // 7
            "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  // 8
            "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  // 8.1
            "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  // 10 and 11
        };
        QCOMPARE(manifest.supportedSystems, sevenToEleven);
        const QString smi2005 = "http://schemas.microsoft.com/SMI/2005/WindowsSettings ";
        const QString smi2016 = "http://schemas.microsoft.com/SMI/2016/WindowsSettings ";
        QCOMPARE(manifest.windowsSettings.value(smi2016 + "longPathAware"), "true");
        QCOMPARE(manifest.windowsSettings.value(smi2016 + "dpiAwareness"),
                 "PerMonitorV2, PerMonitor");
        QCOMPARE(manifest.windowsSettings.value(smi2005 + "dpiAware"), "true/pm");
        QCOMPARE(manifest.executionLevel, "asInvoker");
    }

    // The system makes an activation context of it, as it does when it
    // starts the program: the manifest is one it accepts.
    void systemTakesIt() {
        const std::wstring program = ProgramPath();
        ACTCTXW context{};
        context.cbSize = sizeof context;
        context.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
        context.lpSource = program.c_str();
        context.lpResourceName = MAKEINTRESOURCEW(1);
        const HANDLE activation = ::CreateActCtxW(&context);
        QVERIFY2(activation != INVALID_HANDLE_VALUE,
                 qPrintable(QString("CreateActCtx failed: error %1").arg(::GetLastError())));
        ::ReleaseActCtx(activation);
    }
};

QTEST_GUILESS_MAIN(TestWindowsManifest)
#include "tst_windows_manifest.moc"
