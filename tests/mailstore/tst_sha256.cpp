// SHA-256, behind every letter's Message-ID: the published test vectors,
// Qt's own SHA-256 over inputs of every length up to a few blocks and over
// large ones fed in pieces, and the two block functions against each other.
// Each case runs with each block function; the one on the SHA extensions
// skips where the processor has none.

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "mailstore/sha256.h"

using namespace korvel;

namespace {

// A block function as a table's column holds it.
struct BlockFunction {
    Sha256Blocks function = nullptr;
};

// The rows "<block function>: <row>" for every block function, each made by
// `addRow` with the row's name prefix and the function; the function is null
// where this processor or build lacks it.
template <typename AddRow>
void ForEachBlockFunction(AddRow addRow) {
    addRow("portable", BlockFunction{&Sha256BlocksPortable});
    addRow("SHA extensions", BlockFunction{Sha256BlocksOnShaExtensions()});
}

constexpr char kNoExtensions[] = "This processor (or this build) has no SHA extensions.";

std::string_view View(const QByteArray& bytes, qsizetype from = 0, qsizetype size = -1) {
    if (size < 0) size = bytes.size() - from;
    return {bytes.constData() + from, static_cast<std::size_t>(size)};
}

QByteArray Hex(const Sha256::Digest& digest) {
    return QByteArray(reinterpret_cast<const char*>(digest.data()),
                      static_cast<qsizetype>(digest.size()))
        .toHex();
}

QByteArray QtHex(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// `bytes` added to a hash on `blocks` in pieces of the sizes `sizes` names,
// over and over (a zero adds an empty piece), the last piece cut short.
QByteArray HexInPieces(Sha256Blocks blocks, const QByteArray& bytes,
                       const std::vector<qsizetype>& sizes) {
    Sha256 hash(blocks);
    qsizetype at = 0;
    for (std::size_t i = 0; at < bytes.size(); i = (i + 1) % sizes.size()) {
        const qsizetype size = std::min(sizes[i], bytes.size() - at);
        hash.Add(View(bytes, at, size));
        at += size;
    }
    return Hex(hash.Finish());
}

QByteArray RandomBytes(QRandomGenerator& random, qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& byte : bytes) byte = static_cast<char>(random.bounded(256));
    return bytes;
}

}  // namespace

Q_DECLARE_METATYPE(BlockFunction)

class TestSha256 : public QObject {
    Q_OBJECT

private slots:
    void knownDigests_data();
    void knownDigests();
    void matchesQtAtEveryLength_data();
    void matchesQtAtEveryLength();
    void matchesQtOnLargeInputsInPieces_data();
    void matchesQtOnLargeInputsInPieces();
    void blockFunctionsAgree();
    void finishStartsAgain_data();
    void finishStartsAgain();
};

// The examples NIST publishes for SHA-256 (one block, two blocks, the 896-bit
// message whose padding takes a block of its own) and a million 'a'.
void TestSha256::knownDigests_data() {
    QTest::addColumn<BlockFunction>("blockFunction");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("digest");

    ForEachBlockFunction([](const char* prefix, BlockFunction blocks) {
        const auto row = [&](const char* name) -> QTestData& {
            return QTest::addRow("%s: %s", prefix, name) << blocks;
        };
        row("empty") << QByteArray()
                     << QByteArray(
                            "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
        row("abc") << QByteArray("abc")
                   << QByteArray(
                          "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
        row("448 bits") << QByteArray("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")
                        << QByteArray(
                               "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
        row("896 bits") << QByteArray(
                               "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmno"
                               "ijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu")
                        << QByteArray(
                               "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1");
        row("a million 'a'")
            << QByteArray(1'000'000, 'a')
            << QByteArray("cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
    });
}

void TestSha256::knownDigests() {
    QFETCH(BlockFunction, blockFunction);
    if (blockFunction.function == nullptr) QSKIP(kNoExtensions);
    const Sha256Blocks blocks = blockFunction.function;
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, digest);

    Sha256 whole(blocks);
    whole.Add(View(input));
    QCOMPARE(Hex(whole.Finish()), digest);
    // Pieces that end inside a block, on its end and past it.
    QCOMPARE(HexInPieces(blocks, input, {1, 63, 0, 64, 2, 65, 127, 5, 1000, 4093}), digest);
}

void TestSha256::matchesQtAtEveryLength_data() {
    QTest::addColumn<BlockFunction>("blockFunction");
    ForEachBlockFunction(
        [](const char* prefix, BlockFunction blocks) { QTest::addRow("%s", prefix) << blocks; });
}

// Every length from none to past four blocks, so that the bytes left for the
// padding take every size, whole and split in three.
void TestSha256::matchesQtAtEveryLength() {
    QFETCH(BlockFunction, blockFunction);
    if (blockFunction.function == nullptr) QSKIP(kNoExtensions);
    const Sha256Blocks blocks = blockFunction.function;
    QRandomGenerator random(20270104);
    for (qsizetype size = 0; size <= 300; ++size) {
        const QByteArray bytes = RandomBytes(random, size);
        const QByteArray expected = QtHex(bytes);
        Sha256 whole(blocks);
        whole.Add(View(bytes));
        QCOMPARE(Hex(whole.Finish()), expected);
        const qsizetype third = size / 3;
        QCOMPARE(HexInPieces(blocks, bytes, {third, size - 2 * third}), expected);
    }
}

void TestSha256::matchesQtOnLargeInputsInPieces_data() {
    QTest::addColumn<BlockFunction>("blockFunction");
    QTest::addColumn<qsizetype>("size");
    ForEachBlockFunction([](const char* prefix, BlockFunction blocks) {
        QTest::addRow("%s: 64 KiB", prefix) << blocks << qsizetype{64 * 1024};
        QTest::addRow("%s: 1 MiB and 13 bytes", prefix) << blocks << qsizetype{1024 * 1024 + 13};
        QTest::addRow("%s: 3 MiB less a byte", prefix) << blocks << qsizetype{3 * 1024 * 1024 - 1};
    });
}

// Pieces of random sizes, from none to many blocks.
void TestSha256::matchesQtOnLargeInputsInPieces() {
    QFETCH(BlockFunction, blockFunction);
    if (blockFunction.function == nullptr) QSKIP(kNoExtensions);
    const Sha256Blocks blocks = blockFunction.function;
    QFETCH(qsizetype, size);
    QRandomGenerator random(static_cast<quint32>(size));
    const QByteArray bytes = RandomBytes(random, size);
    std::vector<qsizetype> sizes;
    sizes.reserve(200);
    for (int i = 0; i < 200; ++i)
        sizes.push_back(i % 4 == 0 ? random.bounded(70'000) : random.bounded(200));
    QCOMPARE(HexInPieces(blocks, bytes, sizes), QtHex(bytes));
}

// From any state, not only the first one, over one block and many in a call.
void TestSha256::blockFunctionsAgree() {
    const Sha256Blocks extensions = Sha256BlocksOnShaExtensions();
    if (extensions == nullptr) QSKIP(kNoExtensions);
    QRandomGenerator random(7);
    for (qsizetype count = 1; count <= 20; ++count) {
        Sha256State state;
        for (std::uint32_t& word : state) word = random.generate();
        const QByteArray blocks = RandomBytes(random, 64 * count);
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(blocks.constData());
        Sha256State portable = state;
        Sha256BlocksPortable(portable, bytes, static_cast<std::size_t>(count));
        Sha256State onExtensions = state;
        extensions(onExtensions, bytes, static_cast<std::size_t>(count));
        QCOMPARE(onExtensions, portable);
    }
}

void TestSha256::finishStartsAgain_data() { matchesQtAtEveryLength_data(); }

void TestSha256::finishStartsAgain() {
    QFETCH(BlockFunction, blockFunction);
    if (blockFunction.function == nullptr) QSKIP(kNoExtensions);
    const Sha256Blocks blocks = blockFunction.function;
    Sha256 hash(blocks);
    hash.Add("something else, of more than one block: " + std::string(100, 'x'));
    hash.Add("and its tail");
    (void)hash.Finish();
    hash.Add("abc");
    QCOMPARE(Hex(hash.Finish()),
             QByteArray("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
}

QTEST_GUILESS_MAIN(TestSha256)
#include "tst_sha256.moc"
