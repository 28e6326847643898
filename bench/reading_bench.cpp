// Showing a message and printing the print buffer, each against a floor:
// - show: loading a 1 MiB message, setting it into the message pane, taking
//   the pane's layout for the print buffer, against reading the same file
//   into a bare QPlainTextEdit; the buffer's wrapping, done when the buffer
//   is first read, is reported beside it;
// - print: laying out and printing buffers of 10,000 and 100,000 lines into
//   a PDF, whose ratio shows how the cost grows with the buffer.
// Runs headless without arguments.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "mailstore/file_system.h"
#include "printing/print_request.h"
#include "printing/print_submission.h"
#include "reading/message_loader.h"
#include "reading/message_text.h"
#include "reading/print_buffer.h"
#include "ui/message_pane.h"

namespace {

using Clock = std::chrono::steady_clock;

// Each series is keyed by name and holds one entry in seconds per recorded iteration. Indexing a
// name that was not recorded creates an empty series, which is why main tests for emptiness before
// it takes medians.
std::map<std::string, std::vector<double>>& Samples() {
    static std::map<std::string, std::vector<double>> samples;
    return samples;
}

// Takes its own copy, so sorting leaves the recorded order alone. Fifteen values give the one at
// index 7, four give the mean of those at 1 and 2. `v` must not be empty: with no values the even
// branch would index before the start.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

const char* const kWords[] = {"the",    "guild",  "meets", "at",     "dawn",  "near",
                              "north",  "gate",   "bring", "silver", "ore",   "and",
                              "twelve", "arrows", "we",    "sail",   "east",  "after",
                              "trade",  "ends",   "mail",  "me",     "soon.", "Regards,"};

// A long letter of exactly `size` bytes: short lines, long paragraphs and
// empty lines, with CR LF line ends.
std::string Letter(std::size_t size) {
    std::string text = "From: Arvel\r\nTo: Korin\r\nSubject: Supplies\r\nDate: 12/05\r\n\r\n";
    unsigned seed = 7;
    // A linear congruential generator: unsigned arithmetic wraps by definition, and the comma
    // expression steps the seed, then returns its bits 16 to 30, a number from 0 to 32,767. The
    // fixed seed makes the letter identical in every run, so timings stay comparable.
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
    while (text.size() < size) {
        const unsigned kind = next() % 10;
        // Six kinds in ten are short lines (40 to 79), three are paragraphs (200 to 799) and one
        // is empty. The length is a minimum: words are added whole, so a line may end up to 8
        // characters past it.
        const std::size_t length = kind < 6 ? 40 + next() % 40 : kind < 9 ? 200 + next() % 600 : 0;
        std::string line;
        while (line.size() < length) {
            line += kWords[next() % std::size(kWords)];
            line += ' ';
        }
        text += line + "\r\n";
    }
    // The loop stops at or past `size`, so this only ever cuts, never pads. The cut may fall
    // inside a word or between a CR and its LF.
    text.resize(size);
    return text;
}

// Returns exactly `count` lines, about one in eight of them empty. The seed restarts with each
// call, so the 10,000 lines are also the first 10,000 of the 100,000, and the two print timings
// compare the same kind of text.
QStringList BufferLines(int count) {
    QStringList lines;
    unsigned seed = 11;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
    while (lines.size() < count) {
        if (next() % 8 == 0) {
            lines << QString();
            continue;
        }
        QString line;
        const unsigned length = 30 + next() % 60;
        while (static_cast<unsigned>(line.size()) < length)
            line += QLatin1String(kWords[next() % std::size(kWords)]) + QLatin1Char(' ');
        lines << line;
    }
    return lines;
}

// What the benchmarks share. main fills it before any of them runs: the letter on disk, both panes
// and one print buffer per line count.
struct Fixture {
    QTemporaryDir dir;
    QString messagePath;
    korvel::DirectoryHandle mail;  // the listed directory holding 0001.msg
    std::unique_ptr<QPlainTextEdit> pane;
    std::unique_ptr<QPlainTextEdit> bare;
    korvel::TPrintBuffer buffer;
    std::map<int, korvel::TPrintBuffer> printBuffers;
    // Prints go into a PDF file: the print system is never reached.
    std::unique_ptr<korvel::PrintSubmitter> submitter = korvel::PlatformPrintSubmitter();
};

// Built at the first call, which main makes once the application object exists. Being static, it
// outlives that object, so main has to release the widgets itself.
Fixture& Fix() {
    static Fixture fixture;
    return fixture;
}

// Hands the time to the library, which needs it from every iteration under UseManualTime, and
// keeps it for the ratios main prints.
void Record(benchmark::State& state, const std::string& key, double seconds) {
    state.SetIterationTime(seconds);
    Samples()[key].push_back(seconds);
}

void BM_ShowMessage(benchmark::State& state) {
    Fixture& f = Fix();
    for (auto _ : state) {
        const auto begin = Clock::now();
        f.pane->setPlainText(korvel::LoadMessageForPane(f.mail, "0001.msg"));
        korvel::FillFromLayout(f.buffer, korvel::CapturePaneLayout(*f.pane));
        // Events the new text has queued are handled inside the timed span, as in the bare load,
        // so both sides pay for them.
        QCoreApplication::processEvents();
        const auto shown = Clock::now();
        Record(state, "show", std::chrono::duration<double>(shown - begin).count());
        // The buffer's lines are wrapped when it is first read (by Print).
        benchmark::DoNotOptimize(f.buffer.Lines().size());
        Samples()["wrap"].push_back(std::chrono::duration<double>(Clock::now() - shown).count());
    }
    state.counters["buffer lines"] = static_cast<double>(f.buffer.Lines().size());
}

void BM_BareLoad(benchmark::State& state) {
    Fixture& f = Fix();
    for (auto _ : state) {
        const auto begin = Clock::now();
        QFile file(f.messagePath);
        if (!file.open(QIODevice::ReadOnly)) state.SkipWithError("cannot open the message");
        f.bare->setPlainText(QString::fromLatin1(file.readAll()));
        QCoreApplication::processEvents();
        Record(state, "bare", std::chrono::duration<double>(Clock::now() - begin).count());
    }
}

void BM_Print(benchmark::State& state) {
    Fixture& f = Fix();
    const int n = static_cast<int>(state.range(0));
    const QString pdf = f.dir.filePath(QStringLiteral("print-%1.pdf").arg(n));
    for (auto _ : state) {
        const auto begin = Clock::now();
        // Processor time of the whole process, so time spent waiting for a busy machine does not
        // count here, though it does in the wall-clock figure.
        const std::clock_t cpuBegin = std::clock();
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        korvel::PrintRequest request;
        request.pdfFile = pdf;
        request.layout = printer.pageLayout();
        request.resolution = printer.resolution();
        korvel::PrintAsRequested(f.printBuffers[n], request, *f.submitter, QString());
        // main looks these keys up by their full text, such as "print 10000", so the two must
        // change together.
        Record(state, "print " + std::to_string(n),
               std::chrono::duration<double>(Clock::now() - begin).count());
        Samples()["print cpu " + std::to_string(n)].push_back(
            static_cast<double>(std::clock() - cpuBegin) / CLOCKS_PER_SEC);
    }
    // kIsRate divides by the measured time: 10,000 lines in half a second show as 20,000 lines/s.
    const double done = static_cast<double>(n) * static_cast<double>(state.iterations());
    state.counters["lines/s"] = benchmark::Counter(done, benchmark::Counter::kIsRate);
}

std::unique_ptr<QPlainTextEdit> MakePane(bool asMessagePane) {
    auto pane = std::make_unique<QPlainTextEdit>();
    if (asMessagePane) {
        QFont font(QStringLiteral("Times New Roman"));
        font.setPixelSize(12);
        pane->setFont(font);
        pane->setReadOnly(true);
        pane->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    }
    pane->resize(482, 239);  // the message pane at the window's opening size
    pane->show();
    return pane;
}

}  // namespace

int main(int argc, char** argv) {
    // Must come before QApplication, which picks its platform when constructed. A value already
    // set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt is shown the program name alone, leaving the other arguments to the benchmark library.
    int qtArgc = 1;
    QApplication app(qtArgc, argv);

    std::vector<char*> args{argv[0]};
    // Goes ahead of the caller's arguments, so the same flag given on the command line wins. The
    // string must stay alive while `args` points into it.
    std::string aggregates = "--benchmark_report_aggregates_only=true";
    args.push_back(aggregates.data());
    for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;

    Fixture& f = Fix();
    if (!f.dir.isValid()) return 1;
    f.messagePath = f.dir.filePath(QStringLiteral("0001.msg"));
    {
        // The inner scope closes the file, so the whole letter is written out before anything
        // reads it.
        QFile file(f.messagePath);
        const std::string letter = Letter(korvel::kMemoCapacityBytes);
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(letter.data(), static_cast<qint64>(letter.size())) !=
                static_cast<qint64>(letter.size()))
            return 1;
    }
    f.mail = korvel::DirectoryHandle::Open(QFile::encodeName(f.dir.path()).toStdString());
    f.pane = MakePane(true);
    f.bare = MakePane(false);
    // Handles the events of first showing the panes now, so that the first timed load does not pay
    // for them.
    QCoreApplication::processEvents();
    for (int n : {10000, 100000}) f.printBuffers[n].ReplaceWith(BufferLines(n));

    // One iteration per repetition makes each repetition a single sample, so a full run yields 15
    // for each side.
    for (auto* b : {benchmark::RegisterBenchmark("bare 1MiB", BM_BareLoad),
                    benchmark::RegisterBenchmark("show 1MiB", BM_ShowMessage)})
        b->Iterations(1)->Repetitions(15)->UseManualTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("print", BM_Print)
        ->Arg(10000)
        ->Iterations(1)
        ->Repetitions(9)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("print", BM_Print)
        ->Arg(100000)
        ->Iterations(1)
        ->Repetitions(3)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    f.pane.reset();  // widgets go before the application object
    f.bare.reset();

    auto& s = Samples();
    // A filter on the command line can leave a series empty, and then its ratio is skipped. "wrap"
    // needs no test of its own, as it grows with "show".
    if (!s["show"].empty() && !s["bare"].empty()) {
        std::printf("show 1MiB: %.0f ms, bare: %.0f ms\n", Median(s["show"]) * 1000,
                    Median(s["bare"]) * 1000);
        std::printf("show 1MiB/bare: %.1f\n", Median(s["show"]) / Median(s["bare"]));
        std::printf("buffer wrap at first read (Print): %.0f ms, (show+wrap)/bare: %.1f\n",
                    Median(s["wrap"]) * 1000,
                    (Median(s["show"]) + Median(s["wrap"])) / Median(s["bare"]));
    }
    if (!s["print 10000"].empty() && !s["print 100000"].empty()) {
        std::printf("print 10000: %.0f ms, 100000: %.0f ms\n", Median(s["print 10000"]) * 1000,
                    Median(s["print 100000"]) * 1000);
        // The larger buffer has ten times the lines, so about 10 means the cost grows in step with
        // the buffer, while 100 would mean it grows with the square.
        std::printf("print 100000/10000: %.1f\n",
                    Median(s["print 100000"]) / Median(s["print 10000"]));
        std::printf("print 100000/10000 in processor time (steadier on a busy machine): %.1f\n",
                    Median(s["print cpu 100000"]) / Median(s["print cpu 10000"]));
    }
    return 0;
}
