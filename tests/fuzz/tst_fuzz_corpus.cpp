// Replays every file of the fuzz corpus through the fuzz entry point.
#include <QDir>
#include <QtTest>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

class TstFuzzCorpus : public QObject {
    Q_OBJECT
private slots:
    void replay() {
        QDir dir(QStringLiteral(ORV_CORPUS_DIR));
        const auto files = dir.entryInfoList(QDir::Files);
        QVERIFY(files.size() >= 10);
        for (const auto& fi : files) {
            QFile f(fi.absoluteFilePath());
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QByteArray bytes = f.readAll();
            QCOMPARE(
                LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                       std::size_t(bytes.size())),
                0);
        }
    }
};

QTEST_GUILESS_MAIN(TstFuzzCorpus)
#include "tst_fuzz_corpus.moc"
