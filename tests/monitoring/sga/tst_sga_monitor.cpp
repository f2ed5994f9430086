// The SGA monitor on an embedded database: the shared pool pie and the ratios filled at
// creation, moving after work is done and after a flush; a refused flush shows the server's
// error.
#include "common/connectparams.h"
#include "common/testdatabase.h"
#include "core/testing/scripteddialogs.h"
#include "monitoring/sga/sgamonitor.h"

#include <QChart>
#include <QChartView>
#include <QLegend>
#include <QLineEdit>
#include <QPieSeries>
#include <QPieSlice>
#include <QPushButton>
#include <QtTest>

// Each test builds a TSGAMonitor over a connection. dialogs_ is replaced before every test, and
// cleanup fails on any unexpected message or unused answer.
class TstSgaMonitor : public QObject {
    Q_OBJECT
    orv::test::TempDatabase db_;
    std::unique_ptr<TOrabase> sys_;
    std::unique_ptr<ScriptedDialogs> dialogs_;

    // Labels in series order. They carry the figures, for example "free memory <bytes>", so
    // comparing two lists shows whether the pie changed.
    static QStringList sliceLabels(TSGAMonitor& m) {
        QStringList out;
        for (QPieSlice* s : m.SGASizeSeries->slices())
            out << s->label();
        return out;
    }

private slots:
    void initTestCase() {
        QCOMPARE(db_.create({"create user dev identified by Dev_pw1", "grant connect to dev"}),
                 QString());
        sys_ = std::make_unique<TOrabase>(
            orv::test::connectParams(db_.server(), "sys", db_.sysPassword(), cmSysDBA));
        QVERIFY(sys_->SuccessCreated());
    }
    void init() { dialogs_ = std::make_unique<ScriptedDialogs>(); }
    void cleanup() {
        QVERIFY2(dialogs_->errors().isEmpty(), qPrintable(dialogs_->errors().join('\n')));
        QVERIFY(dialogs_->allAnswersUsed());
        dialogs_.reset();
    }
    void cleanupTestCase() { sys_.reset(); }

    void figuresMoveWithWork() {
        TSGAMonitor m(sys_.get());
        QCOMPARE(m.windowTitle(), QStringLiteral("SGA Monitor"));
        // Six slices, each label prefix appearing exactly once, with the free memory figure a
        // plain whole number.
        QCOMPARE(m.SGASizeSeries->count(), 6);
        QCOMPARE(m.SGASizeChart->chart()->legend()->alignment(), Qt::AlignBottom);
        const QStringList labels = sliceLabels(m);
        for (const char* part : {"sql area ", "library cache ", "free memory ",
                                 "dictionary cache ", "sessions ", "processes "})
            QVERIFY2(labels.filter(QString::fromLatin1(part)).size() == 1, part);
        QVERIFY(labels.filter(QRegularExpression("^free memory [0-9]+$")).size() == 1);
        // Every slice is labelled on the pie; two thin neighbours never share an arm length.
        const QList<QPieSlice*> slices = m.SGASizeSeries->slices();
        for (int i = 0; i < slices.size(); ++i) {
            QVERIFY2(slices[i]->isLabelVisible(), qPrintable(slices[i]->label()));
            const bool thin = slices[i]->percentage() < 0.04;
            if (i > 0 && thin && slices[i - 1]->percentage() < 0.04)
                QVERIFY(slices[i]->labelArmLengthFactor() != slices[i - 1]->labelArmLengthFactor());
        }
        // The ratio fields are filled at creation; the buffer ratio is a percentage above 0 and at
        // most 100.
        for (QLineEdit* e : {m.ledLibhit, m.ledLibmiss, m.ledRowhit, m.ledRowmiss, m.ledBufferRatio})
            QVERIFY2(!e->text().isEmpty(), qPrintable(e->objectName()));
        const double buffer = m.ledBufferRatio->text().toDouble();
        QVERIFY(buffer > 0 && buffer <= 100);

        // work on another session, then a flush: statements parsed again are reloads
        orv::access::Session dev;
        db_.logon(dev, "dev", "Dev_pw1");
        for (int i = 0; i < 20; ++i)
            orv::test::rowsOf(dev, QStringLiteral("select %1 from dual").arg(i % 3));
        const QString missBefore = m.ledLibmiss->text();
        const QStringList before = sliceLabels(m);
        dialogs_->answerYesNo(true);
        m.spbnFlush->click();
        QCOMPARE(dialogs_->shown().last().text, QStringLiteral("Are you shure to flush shared pool?"));
        for (int i = 0; i < 3; ++i)
            orv::test::rowsOf(dev, QStringLiteral("select %1 from dual").arg(i));
        m.spbnRefresh->click();
        QVERIFY(m.ledLibmiss->text().toDouble() > missBefore.toDouble());
        QVERIFY(m.ledLibhit->text().toDouble() < 100);
        QVERIFY(sliceLabels(m) != before);
        // No: nothing is flushed
        dialogs_->answerYesNo(false);
        m.spbnFlush->click();
    }

    // The Yes is queued before the monitor exists. Its V$ queries fail with ORA-00942 at creation,
    // at least four of them, and the flush fails with ORA-01031. All of them reach the dialogs as
    // errors. The inner scope destroys the monitor before they are read, and clear() keeps cleanup
    // from failing on the expected errors.
    void refusedFlushShowsTheError() {
        auto dev = std::make_unique<TOrabase>(
            orv::test::connectParams(db_.server(), "dev", "Dev_pw1", cmNormal));
        dialogs_->answerYesNo(true);
        {
            // a normal user reads no V$ view: each query's error in the box, then the flush's
            TSGAMonitor m(dev.get());
            m.spbnFlush->click();
        }
        const QStringList errors = dialogs_->errors();
        QVERIFY(errors.contains("ORA-01031: insufficient privileges"));
        QVERIFY(errors.filter("ORA-00942").size() >= 4);
        dialogs_->clear();
    }
};

QTEST_MAIN(TstSgaMonitor)
#include "tst_sga_monitor.moc"
