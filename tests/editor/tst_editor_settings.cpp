// The application settings: defaults, stored forms, tolerance of bad values, round trips.
#include "core/appsettings.h"
#include "core/settings/settingsstore.h"

#include <QFile>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using orv::settings::RegKey;

namespace {
// Checks how LoadSettings and SaveSettings map an in-memory TAppSettings to values under two store
// keys, General and Editor. init points the settings store at a fresh file named after the running
// test, so each test begins with no keys and cannot see values written by another. Tests either
// write raw values with RegKey and then load, or save and read the raw values back. The final test
// checks that AppSettings() hands out one shared object.
const QStringList kGeneral{QStringLiteral("Settings"), QStringLiteral("General")};
const QStringList kEditor{QStringLiteral("Settings"), QStringLiteral("Editor")};
} // namespace

class TstEditorSettings : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

private slots:
    void initTestCase() {
        // Test mode sends QStandardPaths lookups to test locations, so default folders are not
        // taken from the user's real profile.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(dir_.isValid());
    }
    void init() {
        // One file per test function, removed first, so a file left by an earlier run cannot feed
        // values into this test.
        const QString file =
            dir_.filePath(QStringLiteral("store-%1.ini").arg(QTest::currentTestFunction()));
        QFile::remove(file);
        orv::settings::setStoreFile(file);
    }
    void cleanupTestCase() { orv::settings::setStoreFile(QString()); }

    void firstStartGivesDefaults() {
        TAppSettings s;
        // Fields are set to non-default values before loading, so the checks below prove that
        // LoadSettings overwrites them, not that a new object already held defaults.
        s.ConfirmExit = false;
        s.TreeWidth = 1;
        s.Font = "x";
        LoadSettings(s);
        QVERIFY(s.ConfirmExit);
        QCOMPARE(s.OutputDir, DefaultOutputDir());
        QVERIFY(!s.OutputDir.isEmpty());
        QVERIFY(s.ShowFields);
        QCOMPARE(s.TreeWidth, 250);
        QVERIFY(!s.KeepHistory);
        QCOMPARE(s.HistoryKind, 0);
        QVERIFY(s.SyntaxHighLight);
        QVERIFY(s.CodeCompletion);
        QCOMPARE(s.Font, QStringLiteral("Courier New"));
        QCOMPARE(s.FontSize, 10);
        QCOMPARE(s.FontColor, 0);
        QCOMPARE(s.CodeDelay, 500);
        QVERIFY(s.UseTransactions);
        QVERIFY(!s.ResultTab);
        QVERIFY(s.ConfirmDeleteRecords);
        // Loading creates no key.
        QVERIFY(!RegKey::exists(kGeneral));
        QVERIFY(!RegKey::exists(kEditor));
    }

    void outputDirectory_data() {
        QTest::addColumn<bool>("hasValue");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("expected"); // empty: the default folder
        // Rows with an empty expected value take DefaultOutputDir; the "blank" row checks that a
        // value of only spaces counts as unset.
        QTest::newRow("set") << true << "/data/out"
                             << "/data/out";
        QTest::newRow("blank") << true << "   "
                               << "";
        QTest::newRow("empty") << true << ""
                               << "";
        QTest::newRow("missing value") << false << ""
                                       << "";
    }
    void outputDirectory() {
        QFETCH(bool, hasValue);
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        RegKey g = RegKey::create(kGeneral);
        // ShowFields is written in every row, so the General key holds a value even in the
        // "missing value" row, and the ShowFields check proves the key was read.
        g.writeString("ShowFields", "0");
        if (hasValue) g.writeString("OutputDir", stored);
        TAppSettings s;
        LoadSettings(s);
        // Never empty, so no file lands at the root of a drive.
        QCOMPARE(s.OutputDir, expected.isEmpty() ? DefaultOutputDir() : expected);
        QVERIFY(!s.ShowFields);
        // The output path joins the folder and file name and uses native separators.
        QCOMPARE(OutputFilePath(s, "extract.sql"),
                 QDir::toNativeSeparators(QDir(s.OutputDir).filePath("extract.sql")));
    }

    void outputFolderIsMadeWhenMissing() {
        // A fresh profile may have no documents folder yet.
        TAppSettings s;
        s.OutputDir = dir_.filePath("no/such/folder");
        QVERIFY(!QDir(s.OutputDir).exists());
        QCOMPARE(OutputFolder(s), s.OutputDir);
        QVERIFY(QDir(s.OutputDir).exists());
        // A folder that cannot be made gives the home folder instead.
        QFile blocker(dir_.filePath("a-file"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        s.OutputDir = dir_.filePath("a-file/sub");
        QCOMPARE(OutputFolder(s), QDir::toNativeSeparators(QDir::homePath()));
    }

    void storedFlagsAndBadValues() {
        RegKey g = RegKey::create(kGeneral);
        // Flags here are read as strings: "true" and "yes" both give off, and "1" gives on.
        g.writeString("ConfirmExit", "true"); // only "1" is on
        g.writeString("TreeWidth", "wide");   // not a number: the default
        RegKey e = RegKey::create(kEditor);
        e.writeString("KeepHistory", "1");
        e.writeString("SyntaxHighLight", "0");
        e.writeString("CodeCompletion", "yes");
        e.writeInteger("HistoryKind", 1);
        e.writeString("FontSize", "12");
        // UseTransactions and ResultTab are written as a bool and an integer, which shows they are
        // read with other readers than the string flags.
        e.writeBool("UseTransactions", false);
        e.writeInteger("ResultTab", 1);
        TAppSettings s;
        LoadSettings(s);
        QVERIFY(!s.ConfirmExit);
        QCOMPARE(s.TreeWidth, 250);
        QVERIFY(s.KeepHistory);
        QVERIFY(!s.SyntaxHighLight);
        QVERIFY(!s.CodeCompletion);
        QCOMPARE(s.HistoryKind, 1);
        QCOMPARE(s.FontSize, 12);
        QVERIFY(!s.UseTransactions);
        QVERIFY(s.ResultTab);
        // Values not stored keep their defaults even though the key exists.
        QCOMPARE(s.CodeDelay, 500);
        QCOMPARE(s.Font, QStringLiteral("Courier New"));
        QVERIFY(s.ConfirmDeleteRecords);
    }

    void saveWritesEveryValueAndRoundTrips() {
        TAppSettings s;
        LoadSettings(s);
        s.ConfirmExit = false;
        s.OutputDir = "/srv/out dir";
        s.ShowFields = false;
        s.TreeWidth = 321;
        s.KeepHistory = true;
        s.HistoryKind = 1;
        s.SyntaxHighLight = false;
        s.CodeCompletion = false;
        s.Font = "DejaVu Sans Mono";
        s.FontSize = 14;
        // The colour is packed with red in the low byte: red 0x12, green 0x34 and blue 0x56 become
        // 0x563412, as checked against the raw FontColor below.
        s.FontColor = TAppSettings::colourValue(QColor(0x12, 0x34, 0x56));
        s.CodeDelay = 1000;
        s.UseTransactions = false;
        s.ResultTab = true;
        s.ConfirmDeleteRecords = false;
        SaveSettings(s);

        auto g = RegKey::open(kGeneral);
        auto e = RegKey::open(kEditor);
        QVERIFY(g && e);
        QCOMPARE(g->readString("ConfirmExit"), QStringLiteral("0"));
        QCOMPARE(g->readString("ShowFields"), QStringLiteral("0"));
        QCOMPARE(g->readInteger("TreeWidth", 0), 321);
        QCOMPARE(e->readString("KeepHistory"), QStringLiteral("1"));
        QCOMPARE(e->readString("SyntaxHighLight"), QStringLiteral("0"));
        QCOMPARE(e->readInteger("FontColor", -1), 0x563412);
        QVERIFY(!e->readBool("UseTransactions", true));
        QVERIFY(e->readBool("ResultTab", false));
        // The name counts fix how many values each key holds after a save, so any value added to
        // or dropped from SaveSettings changes these numbers.
        QCOMPARE(e->valueNames().size(), 12);
        QCOMPARE(g->valueNames().size(), 4);

        TAppSettings back;
        LoadSettings(back);
        // Loading back what was saved must give an object equal to the saved one, field by field
        // through operator==.
        QVERIFY(back == s);
        QCOMPARE(back.fontColour(), QColor(0x12, 0x34, 0x56));
        QCOMPARE(back.editorFont().pointSize(), 14);
    }

    void oneObjectForTheProcess() {
        // The change made through one call is seen through the next, and both calls give the same
        // address, so AppSettings() returns a reference to a single object.
        AppSettings().TreeWidth = 777;
        QCOMPARE(AppSettings().TreeWidth, 777);
        QCOMPARE(&AppSettings(), &AppSettings());
    }
};

QTEST_MAIN(TstEditorSettings)
#include "tst_editor_settings.moc"
