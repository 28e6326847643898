// The search's matcher on a letter's bytes against the rule it replaces:
// the pane's whole text split into the fields (ReadLetterFields) and each
// field searched by a case-insensitive QStringMatcher. Same hits for
// accents and case folding beyond ASCII, Windows-1252's own characters and
// its undefined bytes, controls in caret notation, line ends of every kind,
// the text's end at a zero byte, letters without a header block, and texts
// that only a match across two fields would find.

#include <QStringMatcher>
#include <QTest>
#include <string>

#include "cli/letter_search.h"
#include "cli/letter_text.h"

using namespace korvel;

namespace {

// The rule search followed before: the fields of the pane's text.
bool OldRuleHolds(const std::string& bytes, const QString& needle, LetterFieldSet where) {
    // The reference splits the letter first and then searches each field by itself, so no match
    // can run from one field into the next. The date is in none of the four tests below and so can
    // never give a hit.
    const LetterFields fields = ReadLetterFields(bytes);
    const QStringMatcher matcher(needle, Qt::CaseInsensitive);
    const auto holds = [&](const QString& text) { return matcher.indexIn(text) >= 0; };
    return (where.Has(SearchField::From) && holds(fields.from)) ||
           (where.Has(SearchField::To) && holds(fields.to)) ||
           (where.Has(SearchField::Subject) && holds(fields.subject)) ||
           (where.Has(SearchField::Text) && holds(fields.body));
}

// Builds the header block, a line of 20 dashes and then the body. The To line is the same in every
// letter, so a needle found in "Ysolde Marrow" would hit in any row that looks in all fields.
std::string Letter(const std::string& from, const std::string& subject, const std::string& body,
                   const std::string& end = "\r\n") {
    return "From: " + from + end + "To: Ysolde Marrow" + end + "Subject: " + subject + end +
           "Date: Mon Dec 14, 2026 05:12" + end + std::string(20, '-') + end + body;
}

LetterFieldSet Only(SearchField field) { return LetterFieldSet().Add(field); }

}  // namespace

// Lets the test table carry the type as a column value. The macro specialises a global template,
// so it stands outside the namespaces and names the type in full.
Q_DECLARE_METATYPE(korvel::LetterFieldSet)

class TestLetterSearch : public QObject {
    Q_OBJECT

private slots:
    void sameHitsAsThePaneText_data() {
        QTest::addColumn<std::string>("bytes");
        QTest::addColumn<QString>("needle");
        QTest::addColumn<LetterFieldSet>("where");
        QTest::addColumn<bool>("hit");
        const LetterFieldSet all = LetterFieldSet::All();
        // The literal is split after \xdf because a hex escape takes in every hex digit that
        // follows, and the e of the word would become part of it.
        const std::string cafe = Letter("S\xe9verine", "Caf\xe9 au lait",
                                        "Stra\xdf"
                                        "e\r\n");
        QTest::newRow("accent, other case") << cafe << QString::fromUtf16(u"CAFÉ") << all << true;
        QTest::newRow("no accent is not the accent")
            << cafe << QString::fromUtf16(u"cafe") << all << false;
        QTest::newRow("sender's accent") << cafe << QString::fromUtf16(u"SÉVERINE") << all << true;
        // U+1E9E folds to ß, one character for one, so the needle keeps the length of the word in
        // the letter.
        QTest::newRow("sharp s folds from capital sharp s")
            << cafe << QString::fromUtf16(u"STRA\u1E9EE") << all << true;
        // Only a folding that turns ß into two letters would make this a hit, and the reference
        // matcher does not do so.
        QTest::newRow("sharp s is not ss")
            << cafe << QString::fromUtf16(u"strasse") << all << false;
        const std::string quotes = Letter("Brede", "\x93quoted\x94 \x80 5", "\x9c\x9f\x8a\r\n");
        QTest::newRow("Windows-1252 quotes")
            << quotes << QString::fromUtf16(u"“QUOTED”") << all << true;
        QTest::newRow("euro sign") << quotes << QString::fromUtf16(u"€ 5") << all << true;
        // In Windows-1252 9C is the small œ, while 9F and 8A are already the capitals Ÿ and Š, so
        // only the first character needs folding here.
        QTest::newRow("oe ligature folds from capital")
            << quotes << QString::fromUtf16(u"ŒŸŠ") << all << true;
        // 81, 8D and 90 have no character in Windows-1252; each reads as U+FFFD, which a needle
        // can then match.
        const std::string holes = Letter("a", "b", "x\x81y\x8dz\x90\r\n");
        QTest::newRow("undefined byte as the replacement character")
            << holes << QString::fromUtf16(u"x\uFFFDy") << all << true;
        const std::string controls = Letter("a", "tab\there", "bell\x07 end\x1a more\r\n");
        // Byte 07 is shown as the two characters ^G, so one byte of the letter can answer to two
        // of the needle, and the G folds like any other letter.
        QTest::newRow("control in caret notation") << controls << QString("^g end") << all << true;
        QTest::newRow("tab stays a tab") << controls << QString("tab\there") << all << true;
        QTest::newRow("end of text byte shows as ^Z")
            << controls << QString("^z more") << all << true;
        // The length 13 is given because a string built from the bare literal would stop at the
        // zero byte and leave nothing after it to test.
        const std::string zero = Letter("a", "b", std::string("seen\0hidden\r\n", 13));
        QTest::newRow("nothing after a zero byte") << zero << QString("hidden") << all << false;
        QTest::newRow("before a zero byte") << zero << QString("seen") << all << true;
        // CR LF counts as one line end but LF CR as two, which is why the expected text has an
        // empty line between four and five.
        const std::string lines = Letter("a", "b", "one\rtwo\ntree\r\nfour\n\rfive");
        QTest::newRow("CR, LF and CR LF each end a line")
            << lines << QString("one\ntwo\ntree\nfour\n\nfive") << all << true;
        QTest::newRow("LF line ends in the header")
            << Letter("Aldric", "Grain", "body\n", "\n") << QString("grain")
            << Only(SearchField::Subject) << true;
        const std::string plain = Letter("Aldric", "Grain", "The tide is low.\r\n");
        // In the whole text the dashes are followed by a line end and "The", so a search that
        // ignored the borders between fields would hit here.
        QTest::newRow("across header and body: no hit")
            << plain << QString("--\nthe") << all << false;
        QTest::newRow("across subject and date: no hit")
            << plain << QString("grain\ndate") << all << false;
        QTest::newRow("subject not looked in")
            << plain << QString("grain") << Only(SearchField::Text) << false;
        QTest::newRow("sender only")
            << plain << QString("ALDRIC") << Only(SearchField::From) << true;
        QTest::newRow("the field's label is no part of it")
            << plain << QString("from:") << all << false;
        QTest::newRow("addressees") << plain << QString("ysolde") << Only(SearchField::To) << true;
        QTest::newRow("date is never looked in") << plain << QString("2026") << all << false;
        QTest::newRow("body") << plain << QString("TIDE IS") << Only(SearchField::Text) << true;
        // Without the line of dashes there is no header block, so even the From line belongs to
        // the body, and a search of the sender finds nothing.
        const std::string noBlock = "From: Aldric\r\nSubject: Grain\r\nno dashes\r\n";
        QTest::newRow("no header block: the whole text is the body")
            << noBlock << QString("from: aldric") << Only(SearchField::Text) << true;
        QTest::newRow("no header block: no sender")
            << noBlock << QString("aldric") << Only(SearchField::From) << false;
        // Three dashes without a line end still close the block. They belong to no field; had the
        // block not been recognised, the whole text would be the body and the needle would be
        // found.
        QTest::newRow("header block as the last line")
            << std::string("From: a\r\nTo: b\r\nSubject: c\r\nDate: d\r\n---") << QString("---")
            << all << false;
        QTest::newRow("short first line") << Letter("", "s", "b") << QString("s") << all << true;
        QTest::newRow("repeats inside the needle")
            << Letter("a", "b", "aabaabaab\r\n") << QString("AABAAAB") << all << false;
        // From the first letter five characters match before the sixth fails, and the real match
        // starts at the fourth, inside the part already read. A matcher that skipped past that
        // part would miss it; the row above has the same start but no match.
        QTest::newRow("repeats inside the needle, found")
            << Letter("a", "b", "aabaabaaab\r\n") << QString("AABAAAB") << all << true;
        // The last character is a surrogate pair that no byte of the letter can stand for; the
        // needle must fail as a whole, not match by its first three letters.
        QTest::newRow("a character past the code page")
            << cafe << QString::fromUtf16(u"caf\U0001F600") << all << false;
        QTest::newRow("empty letter") << std::string() << QString("a") << all << false;
    }
    void sameHitsAsThePaneText() {
        QFETCH(std::string, bytes);
        QFETCH(QString, needle);
        QFETCH(LetterFieldSet, where);
        QFETCH(bool, hit);
        // The reference is held to the written answer first, then the byte matcher to the same
        // answer, so a failure shows which of the two departs from it.
        QCOMPARE(OldRuleHolds(bytes, needle, where), hit);
        QCOMPARE(LetterSearch(needle).Holds(bytes, where), hit);
    }
};

QTEST_GUILESS_MAIN(TestLetterSearch)
#include "tst_letter_search.moc"
