// The designer's texts: column texts by type, CREATE TABLE with its storage lines, comments, the
// size boxes by type and the K figures of the storage panel.
#include "objects/common/storageclausepanel.h"
#include "objects/tables/tablesql.h"

#include <QtTest>

class TstTableSql : public QObject {
    Q_OBJECT
private slots:
    // Length and scale are written only for types that take them: NUMBER gets both, FLOAT only the
    // length, and DATE, INTEGER, CLOB and LONG RAW none. A DATE default other than sysdate is
    // quoted as a plain literal. The last row shows that a lower-case type name gets no size.
    void columnText_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("scale");
        QTest::addColumn<bool>("notNull");
        QTest::addColumn<QString>("def");
        QTest::addColumn<QString>("text");
        // "Not Null" is appended in this mixed case after the size and any default.
        QTest::newRow("number") << "NUMBER" << 10 << 0 << true << "" << "\"C\" NUMBER (10,0) Not Null";
        QTest::newRow("number default") << "NUMBER" << 8 << 2 << false << "0" << "\"C\" NUMBER (8,2) DEFAULT 0";
        QTest::newRow("float no scale") << "FLOAT" << 20 << 3 << false << "" << "\"C\" FLOAT (20)";
        QTest::newRow("varchar2 default") << "VARCHAR2" << 30 << 0 << false << "x" << "\"C\" VARCHAR2 (30) DEFAULT 'x'";
        QTest::newRow("char quoted default") << "CHAR" << 1 << 0 << true << "it's" << "\"C\" CHAR (1) DEFAULT 'it''s' Not Null";
        QTest::newRow("raw") << "RAW" << 16 << 0 << false << "" << "\"C\" RAW (16)";
        QTest::newRow("date sysdate") << "DATE" << 1 << 0 << false << "sysdate" << "\"C\" DATE DEFAULT sysdate";
        QTest::newRow("date literal") << "DATE" << 1 << 0 << false << "01.01.2000" << "\"C\" DATE DEFAULT '01.01.2000'";
        QTest::newRow("integer") << "INTEGER" << 1 << 0 << false << "5" << "\"C\" INTEGER DEFAULT 5";
        QTest::newRow("clob") << "CLOB" << 1 << 0 << true << "" << "\"C\" CLOB Not Null";
        QTest::newRow("long raw") << "LONG RAW" << 1 << 0 << false << "" << "\"C\" LONG RAW";
        QTest::newRow("lower case type has no size") << "varchar2" << 30 << 0 << false << "" << "\"C\" varchar2";
    }
    void columnText() {
        QFETCH(QString, type);
        QFETCH(int, length);
        QFETCH(int, scale);
        QFETCH(bool, notNull);
        QFETCH(QString, def);
        QFETCH(QString, text);
        // RowFromEditor turns the editor's values into a TColumnRow, and ColumnText renders that
        // row, so the test covers both steps.
        QCOMPARE(ColumnText(RowFromEditor("C", type, length, scale, notNull, def, QString())),
                 text);
    }

    // Length and scale are blanked for a type without size boxes (DATE with 7 and 3). Scale alone
    // is blanked for a length-only type (VARCHAR2 with 3). A not-null choice is stored as the text
    // "Not Null".
    void rowFromEditor() {
        const TColumnRow d = RowFromEditor("D", "DATE", 7, 3, false, "", "when");
        QCOMPARE(d.Length, QString());
        QCOMPARE(d.Scale, QString());
        const TColumnRow v = RowFromEditor("V", "VARCHAR2", 30, 3, true, "", "");
        QCOMPARE(v.Length, QStringLiteral("30"));
        QCOMPARE(v.Scale, QString());
        QCOMPARE(v.Nullable, QStringLiteral("Not Null"));
    }

    // An unknown type such as MYTYPE falls back to LengthOnly and type code 1.
    void sizeFields() {
        QCOMPARE(SizeFieldsOf("DATE"), TSizeFields::None);
        QCOMPARE(SizeFieldsOf("NCLOB"), TSizeFields::None);
        QCOMPARE(SizeFieldsOf("FLOAT"), TSizeFields::LengthAndScale);
        QCOMPARE(SizeFieldsOf("LONG RAW"), TSizeFields::LengthReset);
        QCOMPARE(SizeFieldsOf("BFILE"), TSizeFields::LengthOnly);
        QCOMPARE(SizeFieldsOf("MYTYPE"), TSizeFields::LengthOnly);
        QCOMPARE(TypeCode("BFILE"), 12);
        QCOMPARE(TypeCode("LONG RAW"), 7);
        QCOMPARE(TypeCode("MYTYPE"), 1);
    }

    // The last column line has no comma, and the ")" stands on its own line.
    void createLines() {
        const QList<TColumnRow> rows = {RowFromEditor("ID", "NUMBER", 10, 0, true, "", "key"),
                                        RowFromEditor("N", "VARCHAR2", 30, 0, false, "x", "")};
        // Storage lines appear only when Shown is set; the default gives just the four column
        // lines.
        TTableStorage none;
        QCOMPARE(CreateTableLines("O", "T", rows, none),
                 QStringList({"CREATE TABLE \"O\".\"T\" (", "\"ID\" NUMBER (10,0) Not Null,",
                              "\"N\" VARCHAR2 (30) DEFAULT 'x'", ")"}));
        // Zero numbers are left out, so Shown with zeros gives only a STORAGE block holding
        // BUFFER_POOL.
        TTableStorage zeros;
        zeros.Shown = true;
        zeros.Storage.BufferPool = QStringLiteral("DEFAULT");
        QCOMPARE(CreateTableLines("O", "T", rows, zeros).mid(4),
                 QStringList({" STORAGE (", " BUFFER_POOL DEFAULT)"}));
        TTableStorage full = zeros;
        full.PctFree = 10;
        full.IniTrans = 2;
        full.Storage.Initial = 64;
        full.Storage.Next = 1;
        full.Storage.NextUnit = QStringLiteral("M");
        full.Storage.MaxExtents = 100;
        full.Tablespace = QStringLiteral("USERS");
        full.Nologging = true;
        // The fixed order is PCTFREE, INITRANS, STORAGE (...), TABLESPACE, NOLOGGING. INITIAL is
        // always in K, while NEXT takes NextUnit, e.g. 64 gives "INITIAL 64 K" and 1 with "M"
        // gives "NEXT 1 M".
        QCOMPARE(CreateTableLines("O", "T", rows, full).mid(4),
                 QStringList({" PCTFREE 10", " INITRANS 2", " STORAGE (", " INITIAL 64 K",
                              " NEXT 1 M", " MAXEXTENTS 100", " BUFFER_POOL DEFAULT)",
                              " TABLESPACE \"USERS\"", " NOLOGGING"}));
        // with partitions only the block attributes stay, the partition clause comes last
        QCOMPARE(CreateTableLines("O", "T", rows, full, {"PARTITION BY HASH (ID) PARTITIONS 2"})
                     .mid(4),
                 QStringList({" PCTFREE 10", " INITRANS 2", "PARTITION BY HASH (ID) PARTITIONS 2"}));
        // Only rows with a comment produce a statement; column N has none.
        QCOMPARE(CommentStatements("O", "T", rows),
                 QStringList({"COMMENT ON COLUMN \"O\".\"T\".\"ID\" IS 'key'"}));
    }

    // The conversion rounds up: 1025 bytes give 2 K and 1 byte gives 1. 5368709120 bytes give
    // 5242880 K, which needs 64 bits. An empty or non-numeric string fails.
    void kilobytes() {
        struct Case {
            const char* bytes;
            qint64 k;
        };
        for (const Case& c : {Case{"65536", 64}, Case{"1", 1}, Case{"1025", 2}, Case{"0", 0},
                              Case{"5368709120", 5242880}}) {
            qint64 k = -1;
            QVERIFY(BytesToKilobytes(c.bytes, k));
            QCOMPARE(k, c.k);
        }
        qint64 k = 0;
        QVERIFY(!BytesToKilobytes("", k));
        QVERIFY(!BytesToKilobytes("12x", k));
    }
};

QTEST_GUILESS_MAIN(TstTableSql)
#include "tst_table_sql.moc"
