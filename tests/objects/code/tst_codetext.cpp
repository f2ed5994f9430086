// The stored-code texts without a database: the CREATE OR REPLACE text made from stored source,
// where a compile error lands in the editor, and the statements' quoting.
#include "objects/code/codetext.h"

#include <QTest>

// Pure text functions over stored code, tested without a database; the slots are declared here and
// defined below.
class TstCodeText : public QObject {
    Q_OBJECT
private slots:
    void createTextFromSource_data();
    void createTextFromSource();
    void laterLinesKeptAsStored();
    void templates();
    void statements();
    void errorSpot_data();
    void errorSpot();
    void lineEndsAndNames();
};

// Kinds travel as int through the data table. Each row is a stored first line and the header the
// editor shows: the owner goes before the name, and plain quoted names lose their quotes. The name
// is found even where it also appears inside the kind's keyword or starts with the owner.
void TstCodeText::createTextFromSource_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    const int proc = int(TCodeKind::Procedure);
    const int pkg = int(TCodeKind::Package);
    QTest::newRow("owner put before the name")
        << proc << "RAISE_SAL"
        << "procedure raise_sal (p number)\n"
        << "CREATE OR REPLACE procedure APP.raise_sal (p number)";
    QTest::newRow("quoted plain names lose their quotes")
        << proc << "RAISE_SAL"
        << "procedure \"APP\".\"RAISE_SAL\" (p number)\n"
        << "CREATE OR REPLACE procedure APP.RAISE_SAL (p number)";
    QTest::newRow("a mixed-case name keeps its quotes and gets the owner")
        << proc << "Raise"
        << "procedure \"Raise\" is\n"
        << "CREATE OR REPLACE procedure \"APP\".\"Raise\" is";
    QTest::newRow("a name inside the kind's keyword") << pkg << "PACK"
                                                      << "package pack is\n"
                                                      << "CREATE OR REPLACE package APP.pack is";
    QTest::newRow("a body named BODY") << int(TCodeKind::PackageBody) << "BODY"
                                       << "package body body is\n"
                                       << "CREATE OR REPLACE package body APP.body is";
    QTest::newRow("a name that begins with the owner")
        << proc << "APPLY"
        << "procedure apply is\n"
        << "CREATE OR REPLACE procedure APP.apply is";
    QTest::newRow("packages keep their quotes") << pkg << "PK"
                                                << "package \"APP\".\"PK\" is\n"
                                                << "CREATE OR REPLACE package \"APP\".\"PK\" is";
    // Runs of blanks shrink to one except inside quoted literals: 'a  b' keeps its two spaces.
    QTest::newRow("blanks collapse outside literals")
        << int(TCodeKind::Function) << "F"
        << "function  f (p varchar2 default 'a  b')  return number\n"
        << "CREATE OR REPLACE function APP.f (p varchar2 default 'a  b') return number";
    // When the name is not on the first line, only CREATE OR REPLACE is put before the stored
    // header.
    QTest::newRow("a name on a later line leaves the header") << proc << "P"
                                                              << "procedure\n"
                                                              << "CREATE OR REPLACE procedure";
}

// One stored line gives one shown line, with its line ending removed.
void TstCodeText::createTextFromSource() {
    QFETCH(int, kind);
    QFETCH(QString, name);
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    const QStringList lines = CreateTextFromSource({stored}, TCodeKind(kind), "APP", name);
    QCOMPARE(lines, QStringList{shown});
}

// Only the header is rewritten. Later lines lose just their \n or \r\n, and spacing and quotes in
// them stay as stored. Empty source gives an empty list.
void TstCodeText::laterLinesKeptAsStored() {
    const QStringList rows = {"procedure p is\n", "  x  varchar2(9) := '\"A\"';\r\n",
                              "begin null;\n", "end;"};
    QCOMPARE(CreateTextFromSource(rows, TCodeKind::Procedure, "APP", "P"),
             (QStringList{"CREATE OR REPLACE procedure APP.p is", "  x  varchar2(9) := '\"A\"';",
                          "begin null;", "end;"}));
    QVERIFY(CreateTextFromSource({}, TCodeKind::Procedure, "APP", "P").isEmpty());
}

// Each kind's template is checked by line count (split on '\n') and by its first and last lines.
// The expected first and last lines end with a space.
void TstCodeText::templates() {
    const struct {
        TCodeKind kind;
        const char* first;
        const char* last;
        int lines;
    } cases[] = {
        {TCodeKind::Procedure, "CREATE OR REPLACE PROCEDURE APP.raise_sal ", "END; -- Procedure ",
         14},
        {TCodeKind::Function, "CREATE OR REPLACE FUNCTION APP.raise_sal ", "END; ", 15},
        {TCodeKind::Package, "CREATE OR REPLACE PACKAGE APP.raise_sal ", "END; -- Package spec ",
         14},
        {TCodeKind::PackageBody, "CREATE OR REPLACE PACKAGE BODY APP.raise_sal ", "END; --of body ",
         30},
    };
    for (const auto& c : cases) {
        const QStringList lines = CodeTemplate(c.kind, "APP", "raise_sal").split(u'\n');
        QCOMPARE(lines.size(), c.lines);
        QCOMPARE(lines.first(), QString::fromLatin1(c.first));
        QCOMPARE(lines.last(), QString::fromLatin1(c.last));
    }
}

// Owner and name are double-quoted in ALTER and DROP, and a package body compiles with "compile
// body". A quote in the owner is doubled: O'B becomes 'O''B'. The first argument picks the
// dictionary view family (DBA_ or ALL_).
void TstCodeText::statements() {
    QCOMPARE(CompileStatement(TCodeKind::Function, "APP", "F"),
             QStringLiteral(" alter function \"APP\".\"F\" compile "));
    QCOMPARE(CompileStatement(TCodeKind::PackageBody, "APP", "PK"),
             QStringLiteral(" alter package \"APP\".\"PK\" compile body "));
    QCOMPARE(DropStatement(TCodeKind::PackageBody, "APP", "PK"),
             QStringLiteral("drop package body \"APP\".\"PK\""));
    QCOMPARE(SourceQuery("DBA_", TCodeKind::Procedure, "O'B", "P"),
             QStringLiteral("select s.text from DBA_source s where s.owner = 'O''B' and s.type = "
                            "'PROCEDURE' and s.name = 'P' order by s.line"));
    QCOMPARE(ErrorsQuery("ALL_", "APP", "P", "PACKAGE BODY"),
             QStringLiteral("select line, position, text from ALL_errors where owner = 'APP' and  "
                            "name = 'P' and type = 'PACKAGE BODY' order by sequence"));
}

// Server positions are 1-based and the editor's are 0-based. On the first line the server counts
// from the kind's word. "procedure" sits at editor column 18 after "CREATE OR REPLACE ", so
// position 14 maps to column 18+14-1 = 31. Likewise "package" at column 7 plus 9-1 gives 15.
void TstCodeText::errorSpot_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("pos");
    QTest::addColumn<int>("edLine");
    QTest::addColumn<int>("edCol");
    QTest::newRow("first line counts from the kind's word")
        << "CREATE OR REPLACE procedure p is" << 1 << 14 << 0 << 31;
    QTest::newRow("later lines keep their columns")
        << "create or replace procedure p is\nbegin\n  x;\nend;" << 3 << 3 << 2 << 2;
    QTest::newRow("comments and blank lines before CREATE")
        << "-- note\n\n/* x */ create\n  or  replace\nfunction f" << 1 << 10 << 4 << 9;
    QTest::newRow("CREATE without OR REPLACE") << "create package p is" << 1 << 9 << 0 << 15;
    QTest::newRow("a trigger body starts at its first line")
        << "BEGIN\n  null\nEND;" << 3 << 1 << 2 << 0;
}

void TstCodeText::errorSpot() {
    QFETCH(QString, text);
    QFETCH(int, line);
    QFETCH(int, pos);
    QFETCH(int, edLine);
    QFETCH(int, edCol);
    const TTextSpot spot = EditorSpotOfError(text, line, pos);
    QCOMPARE(spot.line, edLine);
    QCOMPARE(spot.column, edCol);
}

// \r\n and a lone \r both become \n, so "c\r\r\n" yields two breaks. DictionaryName upper-cases
// unquoted names and keeps the case of quoted ones. UnquotePlainNames unquotes only upper-case
// identifiers such as "B_1", and leaves "c", text inside literals and "A B" alone.
void TstCodeText::lineEndsAndNames() {
    QCOMPARE(NormaliseLineEnds("a\r\nb\rc\r\r\nd\n"), QStringLiteral("a\nb\nc\n\nd\n"));
    QCOMPARE(DictionaryName(" raise_sal "), QStringLiteral("RAISE_SAL"));
    QCOMPARE(DictionaryName("\"Raise\""), QStringLiteral("Raise"));
    QCOMPARE(UnquotePlainNames("a \"B_1\".\"c\" '\"X\"' \"A B\""),
             QStringLiteral("a B_1.\"c\" '\"X\"' \"A B\""));
}

// The text functions run without any GUI.
QTEST_GUILESS_MAIN(TstCodeText)
#include "tst_codetext.moc"
