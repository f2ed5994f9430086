// The statements and texts of the tablespaces window, composed without widgets.
#include "core/textconv.h"
#include "storage/datafiles/datafilesql.h"
#include "storage/tablespaces/tablespacesql.h"

#include <QLocale>
#include <QtTest>

// Calls the text-building functions directly, with no database and no window.
class TstTablespaceSql : public QObject {
    Q_OBJECT
private slots:
    // The C locale gives '.' decimal points in texts such as "0.5M".
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    // The variant number picks the changes compose makes to its one-file base.
    void compose_data() {
        QTest::addColumn<int>("variant");
        QTest::addColumn<QString>("sql");
        // When there is no kind word, two spaces stand between CREATE and TABLESPACE.
        QTest::newRow("one file, defaults")
            << 0
            << "CREATE  TABLESPACE \"DATA\" DATAFILE\n '/u01/data01.dbf' SIZE 100M REUSE "
               "AUTOEXTEND ON NEXT 10M\n";
        // The quote in o'brien is doubled, and MaxSize " 50M " is trimmed to 50M.
        // TTriState::Second gives NOLOGGING for Logging and TEMPORARY for Permanent.
        QTest::newRow("two files, undo, every general option")
            << 1
            << "CREATE UNDO  TABLESPACE \"DATA\" DATAFILE\n '/u01/data01.dbf' SIZE 100M REUSE "
               "AUTOEXTEND ON NEXT 10M,\n '/u01/o''brien.dbf' SIZE 5M AUTOEXTEND ON MAXSIZE "
               "50M\n\n MINIMUM EXTENT 64K\n BLOCKSIZE 8192\n NOLOGGING\n FORCE LOGGING\n "
               "TEMPORARY";
        // Compress Second gives NOCOMPRESS. Uniform with no size ends in "UNIFORM " with a
        // trailing space.
        QTest::newRow("storage and local uniform without size")
            << 2
            << "CREATE  TABLESPACE \"DATA\" DATAFILE\n '/u01/data01.dbf' SIZE 100M REUSE "
               "AUTOEXTEND ON NEXT 10M\n\nDEFAULT NOCOMPRESS STORAGE \n(INITIAL 128 K\nNEXT 1 "
               "M\nMINEXTENTS 1\nMAXEXTENTS 20\nPCTINCREASE 5\nFREELISTS 2\nFREELIST GROUPS "
               "3\nBUFFER_POOL KEEP)\n EXTENT MANAGEMENT LOCAL UNIFORM ";
        // Storage with every setting 0 writes no DEFAULT STORAGE. Uniform size 2 with unit M gives
        // "SIZE 2M".
        QTest::newRow("empty storage, uniform size, dictionary")
            << 3
            << "CREATE  TABLESPACE \"DATA\" DATAFILE\n '/u01/data01.dbf' SIZE 100M REUSE "
               "AUTOEXTEND ON NEXT 10M\n\n EXTENT MANAGEMENT LOCAL UNIFORM  SIZE 2M";
        // Override with the default Extent value gives DICTIONARY.
        QTest::newRow("dictionary")
            << 4
            << "CREATE  TABLESPACE \"DATA\" DATAFILE\n '/u01/data01.dbf' SIZE 100M REUSE "
               "AUTOEXTEND ON NEXT 10M\n\n EXTENT MANAGEMENT DICTIONARY";
    }
    void compose() {
        QFETCH(int, variant);
        QFETCH(QString, sql);
        // Every row starts from DATA with one 100M reusable file, AUTOEXTEND NEXT 10M.
        TCreateTablespace c;
        c.Name = QStringLiteral("DATA");
        TDataFileInfo f;
        f.FileName = QStringLiteral("/u01/data01.dbf");
        f.Size = QStringLiteral("100M");
        f.Reuse = true;
        f.Autoextend = true;
        f.Next = QStringLiteral("10M");
        c.Files << f;
        switch (variant) {
        case 1: {
            TDataFileInfo g;
            g.FileName = QStringLiteral("/u01/o'brien.dbf");
            g.Size = QStringLiteral("5M");
            g.Autoextend = true;
            g.MaxSize = QStringLiteral(" 50M ");
            c.Files << g;
            c.Kind = TTablespaceKind::Undo;
            c.MinimumExtent = 64;
            c.BlockSize = 8192;
            c.Logging = TTriState::Second;
            c.ForceLogging = true;
            c.Permanent = TTriState::Second;
            // storage chosen but not overridden adds nothing
            c.Storage.Initial = 5;
            break;
        }
        case 2:
            c.OverrideStorage = true;
            // In order: initial 128 K, next 1 M, minextents 1, maxextents 20, pctincrease 5,
            // freelists 2, freelist groups 3 and buffer pool KEEP, as the expected text shows.
            c.Storage = {128, "K", 1, "M", 1, 20, 5, 2, 3, "KEEP"};
            c.Compress = TTriState::Second;
            c.OverrideExtent = true;
            c.Extent = TExtentManagement::Local;
            c.Local = TLocalOption::Uniform;
            break;
        case 3:
            c.OverrideStorage = true; // every setting 0: no DEFAULT STORAGE at all
            c.OverrideExtent = true;
            c.Extent = TExtentManagement::Local;
            c.Local = TLocalOption::Uniform;
            c.UniformSize = 2;
            c.UniformUnit = QStringLiteral("M");
            break;
        case 4:
            c.OverrideExtent = true;
            break;
        default:
            break;
        }
        QString error;
        // On success the error text stays empty.
        QCOMPARE(ComposeCreateTablespace(c, &error), sql);
        QVERIFY(error.isEmpty());
    }

    // Checks run in a fixed order: name, then files, then a double quote. A name of only spaces
    // counts as missing.
    void composeChecks() {
        TCreateTablespace c;
        c.Name = QStringLiteral("  ");
        QString error;
        QVERIFY(ComposeCreateTablespace(c, &error).isEmpty());
        QCOMPARE(error, QStringLiteral("Not defined tablespace name "));
        c.Name = QStringLiteral("X");
        QVERIFY(ComposeCreateTablespace(c, &error).isEmpty());
        QCOMPARE(error, QStringLiteral("Not defined datafile(s) for new tablespace "));
        // A double quote would end the quoted identifier, so the name is rejected even with a file
        // present.
        c.Name = QStringLiteral("X\" datafile 'a' size 1m; drop user hr cascade; --");
        // value(0) on an empty list gives a default file, so the list gets one entry and the name
        // check is reached.
        c.Files.append(c.Files.value(0));
        QVERIFY(ComposeCreateTablespace(c, &error).isEmpty());
        QCOMPARE(error, QStringLiteral("A tablespace name cannot contain a double quote"));
    }

    void statements() {
        // Including contents leaves two spaces before cascade constraints.
        QCOMPARE(DropTablespaceSql("X", true, true),
                 QStringLiteral("drop tablespace \"X\" including contents  cascade constraints"));
        QCOMPARE(DropTablespaceSql("X", false, true),
                 QStringLiteral("drop tablespace \"X\" cascade constraints"));
        // Option 3 of the Online group gives offline immediate; option 0 of ReadWrite gives read
        // only.
        QCOMPARE(AlterTablespaceSql("X", TAlterGroup::Online, 3),
                 QStringLiteral("alter tablespace \"X\" offline immediate"));
        QCOMPARE(AlterTablespaceSql("X", TAlterGroup::ReadWrite, 0),
                 QStringLiteral("alter tablespace \"X\" read only"));
        QCOMPARE(AlterTablespaceSql("X", TAlterGroup::Permanent, 1),
                 QStringLiteral("alter tablespace \"X\" temporary"));
        QCOMPARE(AlterTablespaceSql("X", TAlterGroup::Logging, 1),
                 QStringLiteral("alter tablespace \"X\" nologging"));
        QCOMPARE(CoalesceTablespaceSql("X"), QStringLiteral("alter tablespace \"X\" coalesce"));
        TDataFileInfo f;
        f.FileName = QStringLiteral("/u02/users02.dbf");
        f.Size = QStringLiteral("50M");
        f.Autoextend = true;
        f.Next = QStringLiteral("10M");
        // ADD is followed by two spaces before DATAFILE.
        QCOMPARE(AddFileSql("USERS", TFileKind::Data, f),
                 QStringLiteral("ALTER TABLESPACE \"USERS\" ADD  DATAFILE '/u02/users02.dbf' SIZE "
                                "50M AUTOEXTEND ON NEXT 10M"));
        // FileKindOf("TEMPORARY") selects TEMPFILE. Only the first 38 characters are compared.
        QCOMPARE(AddFileSql("TEMP", FileKindOf("TEMPORARY"), f).left(38),
                 QStringLiteral("ALTER TABLESPACE \"TEMP\" ADD  TEMPFILE "));
        QCOMPARE(ResizeFileSql(TFileKind::Data, "/u01/users01.dbf", 200, "M"),
                 QStringLiteral("alter database datafile '/u01/users01.dbf' resize 200 M"));
        QCOMPARE(ResizeFileSql(FileKindOf("TEMPORARY"), "t.dbf", 64, "K"),
                 QStringLiteral("alter database tempfile 't.dbf' resize 64 K"));
        // The question breaks its line with \r\n.
        QCOMPARE(ResizeQuestion("f.dbf", 20, "M"),
                 QStringLiteral("Are you sure to resize datafile f.dbf?\r\n(new size 20 M)"));
        // Trailing zeros are dropped: 0.5 gives "0.5M" and 100 gives "100M".
        QCOMPARE(FileSizeText(0.5), QStringLiteral("0.5M"));
        QCOMPARE(FileSizeText(100), QStringLiteral("100M"));
    }

    void delimKM() {
        QCOMPARE(ParseDelimKM("512K").Value, 512);
        QCOMPARE(ParseDelimKM("512K").Unit, QStringLiteral("K"));
        QCOMPARE(ParseDelimKM("20M").Value, 20);
        QCOMPARE(ParseDelimKM("20M").Unit, QStringLiteral("M"));
        // sizes past 2 GB in K stay whole
        QCOMPARE(ParseDelimKM("4194304K").Value, Q_INT64_C(4194304));
    }

    void spaceTexts_data() {
        QTest::addColumn<QList<TFileSpace>>("files");
        QTest::addColumn<QString>("used");
        QTest::addColumn<QString>("all");
        // 25 of 100 M used gives 25%.
        QTest::newRow("one file") << QList<TFileSpace>{{"u.dbf", 100, 25}}
                                  << "Used space 25 M (25%)" << "All space 100 M (100%)";
        // With no files the total is 0 and the used share is 0%, while All still reads 100%.
        QTest::newRow("no files") << QList<TFileSpace>{} << "Used space 0 M (0%)"
                                  << "All space 0 M (100%)";
        // 0.5 + 4.5 = 5 used of 200 gives 2.5%. That rounds half to even, so it shows 2%.
        QTest::newRow("two files, halves to even")
            << QList<TFileSpace>{{"a", 150, 0.5}, {"b", 50, 4.5}} << "Used space 5 M (2%)"
            << "All space 200 M (100%)";
        // 0.25 of 12.5 is 2%.
        QTest::newRow("fractions") << QList<TFileSpace>{{"a", 12.5, 0.25}}
                                   << "Used space 0.25 M (2%)" << "All space 12.5 M (100%)";
    }
    void spaceTexts() {
        QFETCH(QList<TFileSpace>, files);
        QFETCH(QString, used);
        QFETCH(QString, all);
        const TSpaceTexts t = SpaceTexts(files);
        QCOMPARE(t.Used, used);
        QCOMPARE(t.All, all);
    }

    void fileQueryChoice() {
        // The first argument says the tablespace is temporary, and the second says the server is
        // version 9 or later.
        QVERIFY(TablespaceFilesSql(true, true).contains("dba_temp_files"));
        QVERIFY(TablespaceFilesSql(false, true).contains("dba_data_files"));
        // version 8 has no temp files: measured as data files
        QVERIFY(TablespaceFilesSql(true, false).contains("dba_data_files"));
        // The data-file query for older servers ends with a join on v.name.
        QVERIFY(TablespaceFilesSql(false, false).endsWith("(d.file_name = v.name) "));
        QVERIFY(IsVersion9OrLater(QStringLiteral("11.2.0.4")));
        QVERIFY(IsVersion9OrLater(QStringLiteral("9.2")));
        QVERIFY(!IsVersion9OrLater(QStringLiteral("8.1.7")));
        // An empty version string does not count as 9 or later.
        QVERIFY(!IsVersion9OrLater(QString()));
        // The major version is the number before the first dot.
        QCOMPARE(MajorVersion(QStringLiteral("19.3.0.0.0")), 19);
        QVERIFY(!IsVersion9or10(QStringLiteral("11.2.0.4")));
    }
};

QTEST_GUILESS_MAIN(TstTablespaceSql)
#include "tst_tablespace_sql.moc"
