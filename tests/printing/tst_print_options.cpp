// The options a job carries: the printer's saved options with the dialog's
// choices over them, less what the program does itself or the document
// already holds.

#include <QTest>

#include "printing/print_options.h"

using namespace korvel;

namespace {

// "name=value" pairs, in order; "name=" for an empty value.
PrintOptions Options(const QStringList& pairs) {
    PrintOptions options;
    // Only the first "=" splits a pair: section 0 is the name and section 1 onwards the value, so
    // a value may hold further "=" signs. "fit-to-page=" gives an empty value.
    for (const QString& pair : pairs)
        options.append({pair.section(u'=', 0, 0), pair.section(u'=', 1)});
    return options;
}

// Turns the options back into the form Options reads, so that a job is compared as plain strings
// and in order.
QStringList Pairs(const PrintOptions& options) {
    QStringList pairs;
    for (const PrintOption& o : options) pairs << o.name + u'=' + o.value;
    return pairs;
}

}  // namespace

// A test table column can hold only a type known to Qt's meta-type system. The macro has to stand
// outside any namespace, hence the qualified name.
Q_DECLARE_METATYPE(korvel::PrintChoices)

class TestPrintOptions : public QObject {
    Q_OBJECT

private slots:
    void jobOptions_data() {
        QTest::addColumn<QStringList>("saved");
        QTest::addColumn<PrintChoices>("choices");
        QTest::addColumn<QStringList>("job");
        // These helpers set one field each and leave the others at their defaults, so a row shows
        // the effect of that choice alone.
        const auto media = [](const QString& name) {
            PrintChoices choices;
            choices.media = name;
            return choices;
        };
        const auto sides = [](Sides s) {
            PrintChoices choices;
            choices.sides = s;
            return choices;
        };
        const auto dialog = [](const QStringList& pairs) {
            PrintChoices choices;
            choices.systemOptions = Options(pairs);
            return choices;
        };
        PrintChoices grey;
        grey.grayscale = true;

        QTest::newRow("nothing saved, nothing chosen")
            << QStringList() << PrintChoices() << QStringList();
        QTest::newRow("saved options stay")
            << QStringList{"sides=two-sided-long-edge", "media=A5", "fit-to-page="}
            << PrintChoices()
            << QStringList{"sides=two-sided-long-edge", "media=A5", "fit-to-page="};
        // The chosen paper also removes PageSize and PageRegion, which would otherwise still ask
        // for A5. InputSlot names no paper size and stays.
        QTest::newRow("the dialog's paper over the saved one, in the printer's words too")
            << QStringList{"media=A5", "PageSize=A5", "PageRegion=A5", "InputSlot=Upper"}
            << media("A4") << QStringList{"media=A4", "InputSlot=Upper"};
        // An explicit one-sided choice is written out as an option, and the saved Duplex goes with
        // the old sides value.
        QTest::newRow("one side chosen over a saved duplex")
            << QStringList{"sides=two-sided-long-edge", "Duplex=DuplexNoTumble"}
            << sides(Sides::OneSided) << QStringList{"sides=one-sided"};
        QTest::newRow("short edge") << QStringList() << sides(Sides::ShortEdge)
                                    << QStringList{"sides=two-sided-short-edge"};
        QTest::newRow("grey over a saved colour model")
            << QStringList{"ColorModel=RGB"} << grey << QStringList{"print-color-mode=monochrome"};
        // InputSlot changes in its saved place, Resolution stays, and new options follow in the
        // dialog's order. The empty job-billing is left out, and so is number-up-layout, since one
        // page per sheet has nothing to arrange.
        QTest::newRow("the properties' options over the saved ones")
            << QStringList{"InputSlot=Upper", "Resolution=300dpi"}
            << dialog({"InputSlot=Manual", "job-billing=", "job-priority=50", "number-up=1",
                       "number-up-layout=lrtb"})
            << QStringList{"InputSlot=Manual", "Resolution=300dpi", "job-priority=50",
                           "number-up=1"};
        QTest::newRow("pages per sheet keep their layout")
            << QStringList() << dialog({"number-up=2", "number-up-layout=tblr"})
            << QStringList{"number-up=2", "number-up-layout=tblr"};
        // The match ignores case, yet the saved spelling is kept: only the value comes from the
        // dialog.
        QTest::newRow("names of the print system, whatever their case")
            << QStringList{"inputslot=Upper"} << dialog({"InputSlot=Manual"})
            << QStringList{"inputslot=Manual"};
        // The filter covers both sources, and ignores case too: "Copies=2" from the dialog goes
        // just as the saved "copies=3" does.
        QTest::newRow("copies, pages, orientation and margins stay the program's")
            << QStringList{"copies=3",       "landscape=",    "orientation-requested=4",
                           "page-left=72",   "page-right=72", "page-top=72",
                           "page-bottom=72", "media=A4"}
            << dialog({"page-ranges=2-3", "Copies=2"}) << QStringList{"media=A4"};
    }
    void jobOptions() {
        QFETCH(QStringList, saved);
        QFETCH(PrintChoices, choices);
        QFETCH(QStringList, job);
        QCOMPARE(Pairs(JobOptions(Options(saved), choices)), job);
    }
};

QTEST_APPLESS_MAIN(TestPrintOptions)
#include "tst_print_options.moc"
