// The settings store's key paths, name encoding and tolerance of bad values, and the in-memory
// secret store.
#include "core/settings/secretstore.h"
#include "core/settings/settingsstore.h"

#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace orv::settings;

// Each test function works on its own INI file inside one temporary folder, so keys written by one
// test are never seen by the next.
class TestSettingsStore : public QObject {
    Q_OBJECT
private:
    // Lives for the whole test case and, by QTemporaryDir's default, is removed with every store
    // file in it when the object is destroyed.
    QTemporaryDir dir_;
    // Path of the current test's INI file, set anew by init() before every test function.
    QString file_;

private slots:
    void initTestCase() {
        // Test mode makes QStandardPaths return test-only locations, so nothing here reads or
        // writes the user's real configuration.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(dir_.isValid());
    }
    void init() {
        // Naming the file after the running function gives, for example,
        // "store-valuesOfEveryKind.ini", one file per test.
        file_ = dir_.filePath(QStringLiteral("store-%1.ini").arg(QTest::currentTestFunction()));
        // A leftover file from an earlier run would break the tests that expect an empty store,
        // such as openWithoutCreating, which checks that the RegInfo key does not yet exist.
        QFile::remove(file_);
        setStoreFile(file_);
    }
    void cleanupTestCase() { setStoreFile(QString()); }

    // Each row holds characters that could clash with INI syntax or with the key path: colon and
    // slash, backslash, percent, blanks, equals, semicolon, brackets and non-ASCII letters.
    // "General" is included because QSettings treats a group of that name specially in INI files.
    void keyNamesRoundTrip_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "ORCL";
        QTest::newRow("embedded path") << "embedded:/tmp/x.odb";
        QTest::newRow("backslash") << "host\\inst";
        QTest::newRow("percent") << "100%2F";
        QTest::newRow("ez connect") << "db.example:1521/svc";
        QTest::newRow("blanks") << " a b ";
        QTest::newRow("non-ascii") << "Bäse=1;[x]";
        QTest::newRow("General") << "General";
    }
    // A name must survive both the codec alone and a real write followed by a fresh open; an
    // encoding that is not reversible would show up as a differently named subkey.
    void keyNamesRoundTrip() {
        QFETCH(QString, name);
        QCOMPARE(decodeKeyName(encodeKeyName(name)), name);
        RegKey key = RegKey::create(regInfoPath(name));
        // The value embeds the name, so reading it back through a second open proves the right key
        // was reached.
        key.writeString(QStringLiteral("ConStr"), QStringLiteral("u/@") + name);
        // A fresh look from the top finds exactly that one subkey under its own name.
        auto reg = RegKey::open(regInfoPath());
        QVERIFY(reg);
        // Exactly one subkey is expected because init() removed the file, so this row's key is the
        // only one present.
        QCOMPARE(reg->subKeys(), QStringList{name});
        auto again = RegKey::open(regInfoPath(name));
        QVERIFY(again);
        QCOMPARE(again->readString(QStringLiteral("ConStr")), QStringLiteral("u/@") + name);
        // remove reports success only for an existing key; the exists check then proves it is
        // really gone.
        QVERIFY(RegKey::remove(regInfoPath(name)));
        QVERIFY(!RegKey::exists(regInfoPath(name)));
    }

    // A slash inside a name is encoded into one key and is not a path separator, so "a/b" and "a"
    // are siblings rather than parent and child.
    void slashNamesStayOneLevel() {
        RegKey::create(regInfoPath(QStringLiteral("a/b"))).writeString("ConStr", "x");
        RegKey::create(regInfoPath(QStringLiteral("a"))).writeString("ConStr", "y");
        auto reg = RegKey::open(regInfoPath());
        QVERIFY(reg);
        QStringList keys = reg->subKeys();
        keys.sort();
        // Sorted first, since subKeys() gives no order that the test relies on.
        QCOMPARE(keys, (QStringList{"a", "a/b"}));
        // Removing "a" leaves "a/b" alone.
        QVERIFY(RegKey::remove(regInfoPath(QStringLiteral("a"))));
        QCOMPARE(RegKey::open(regInfoPath(QStringLiteral("a/b")))->readString("ConStr"), "x");
    }

    // open, exists and remove must not create anything as a side effect; remove on a missing key
    // returns false.
    void openWithoutCreating() {
        QVERIFY(!RegKey::open(regInfoPath(QStringLiteral("NOPE"))));
        QVERIFY(!RegKey::exists(regInfoPath()));
        QVERIFY(!RegKey::remove(regInfoPath(QStringLiteral("NOPE"))));
        // A created key exists before any value is written, and hides its marker.
        RegKey k = RegKey::create({QStringLiteral("Settings"), QStringLiteral("General")});
        QVERIFY(RegKey::exists({QStringLiteral("Settings"), QStringLiteral("General")}));
        QVERIFY(k.valueNames().isEmpty());
        QVERIFY(!k.valueExists(QStringLiteral("ConStr")));
        QCOMPARE(k.readString(QStringLiteral("ConStr")), QString());
        // The empty name is the RegInfo key itself.
        RegKey::create(regInfoPath(QStringLiteral("X")));
        // Creating the child "X" made the RegInfo key exist, so opening the empty name reaches
        // that key and reports its own path.
        QCOMPARE(RegKey::open(regInfoPath(QString()))->path(), regInfoPath(QString()));
        QVERIFY(RegKey::exists(regInfoPath(QString())));
    }

    void valuesOfEveryKind() {
        RegKey k = RegKey::create({QStringLiteral("Settings"), QStringLiteral("General")});
        k.writeString("S", "text, with comma");
        k.writeInteger("I", 250);
        k.writeBool("B", true);
        QCOMPARE(k.readString("S"), "text, with comma");
        QCOMPARE(k.readInteger("I", 0), 250);
        QCOMPARE(k.readBool("B", false), true);
        // "S" holds text, so readInteger falls back to the default 7, as it does for a missing
        // name.
        QCOMPARE(k.readInteger("S", 7), 7);
        QCOMPARE(k.readInteger("missing", 9), 9);
        QCOMPARE(k.readBool("missing", true), true);
        QStringList names = k.valueNames();
        names.sort();
        QCOMPARE(names, (QStringList{"B", "I", "S"}));
        k.deleteValue("S");
        QVERIFY(!k.valueExists("S"));
    }

    // A file is written by hand with values the store cannot read as plain strings; each of them
    // reads as an empty string, and readInteger returns its default, while the quoted string still
    // reads normally.
    void unreadableValuesReadEmpty() {
        {
            QFile f(file_);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The unquoted commas make QSettings parse ConStr as a string list rather than a
            // single string, which is why it reads empty below.
            f.write("[RegInfo]\nORCL\\ConStr=a, b, c\nORCL\\ConMode=@ByteArray(\\x1)\n"
                    "ORCL\\ConHome=@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x1)\nORCL\\ConDateF=\"ok\"\n");
        }
        auto k = RegKey::open(regInfoPath(QStringLiteral("ORCL")));
        QVERIFY(k);
        QCOMPARE(k->readString("ConStr"), QString());
        QCOMPARE(k->readString("ConMode"), QString());
        QCOMPARE(k->readString("ConHome"), QString());
        QCOMPARE(k->readInteger("ConHome", 0), 0);
        QCOMPARE(k->readString("ConDateF"), "ok");
    }

    // The memory store is installed process-wide through setSecretStore and removed again before m
    // goes out of scope.
    void memorySecretStore() {
        MemorySecretStore m;
        setSecretStore(&m);
        // s starts non-empty to show that a NotFound read clears the out parameter.
        QString s = "junk";
        QCOMPARE(secretStore().read("ORCL", s), SecretStore::Status::NotFound);
        QVERIFY(s.isEmpty());
        QCOMPARE(secretStore().write("ORCL", "pw/@x"), SecretStore::Status::Ok);
        QCOMPARE(secretStore().read("ORCL", s), SecretStore::Status::Ok);
        QCOMPARE(s, "pw/@x");
        QCOMPARE(secretStore().remove("ORCL"), SecretStore::Status::Ok);
        // A second remove of the same name reports NotFound.
        QCOMPARE(secretStore().remove("ORCL"), SecretStore::Status::NotFound);
        // An unavailable store refuses writes and keeps nothing, which size() confirms.
        m.setAvailable(false);
        QCOMPARE(secretStore().write("ORCL", "pw"), SecretStore::Status::Unavailable);
        QCOMPARE(m.size(), 0);
        setSecretStore(nullptr);
        // Without an installed store nothing is kept.
        QCOMPARE(secretStore().write("ORCL", "pw"), SecretStore::Status::Unavailable);
        QCOMPARE(secretStore().read("ORCL", s), SecretStore::Status::Unavailable);
    }
};

// The settings store needs no widgets, so a core application is enough.
QTEST_GUILESS_MAIN(TestSettingsStore)
#include "tst_settingsstore.moc"
