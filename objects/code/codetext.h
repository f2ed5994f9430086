// Statement texts of stored code (procedures, functions, package specifications and bodies):
// the templates of new objects, the dictionary queries, the compile and drop statements, and the
// reworking of the stored source into a ready-to-run CREATE OR REPLACE text. No database here.
#pragma once

#include <QString>
#include <QStringList>

enum class TCodeKind : unsigned char { Procedure, Function, Package, PackageBody };

// "PROCEDURE", "FUNCTION", "PACKAGE", "PACKAGE BODY": the TYPE of the source and errors views.
QString CodeTypeWord(TCodeKind kind);

// Where a compile stopped: line and column of the first error (0 when none), and whether the
// object compiled.
struct TErrorPosition {
    int Line = 0;
    int Column = 0;
    bool Success = false;
};

// The text offered for a new object, "owner.name" put after the kind's keywords.
QString CodeTemplate(TCodeKind kind, const QString& owner, const QString& name);

// The stored source of one object, line by line in order.
QString SourceQuery(const QString& dictPrefix, TCodeKind kind, const QString& owner,
                    const QString& name);
// " alter procedure "OWNER"."NAME" compile " (package bodies: "... compile body ").
QString CompileStatement(TCodeKind kind, const QString& owner, const QString& name);
// The compile errors of one object, the first error first.
QString ErrorsQuery(const QString& dictPrefix, const QString& owner, const QString& name,
                    const QString& typeWord);
QString DropStatement(TCodeKind kind, const QString& owner, const QString& name);
inline constexpr const char* kPlsqlDebugStatement = "alter session set plsql_debug = TRUE";

// The name as the dictionary holds it: a quoted name without its quotes, any other upper-cased.
QString DictionaryName(const QString& typed);

// CR LF and lone CR become LF.
QString NormaliseLineEnds(const QString& text);
// Runs of blanks outside string literals become one blank.
QString CollapseBlanks(const QString& line);
// Removes the double quotes around names that read the same unquoted (plain upper-case
// identifiers); a quoted mixed-case name keeps its quotes and so stays the same object.
QString UnquotePlainNames(const QString& line);
// Puts "owner." before the object's name in a header line that does not name the owner yet.
QString QualifyHeader(const QString& line, const QString& owner, const QString& name,
                      const QString& typeWord);
// The stored source rows (each with its line end) as the lines of a CREATE OR REPLACE text:
// the first line gets the keywords, its owner, and (procedures and functions) loses the quotes
// of plain names.
QStringList CreateTextFromSource(const QStringList& rows, TCodeKind kind, const QString& owner,
                                 const QString& name);

// Where the stored source (counted from the word after CREATE [OR REPLACE]) begins in a
// statement text: 0-based line and column. A text without CREATE begins at its start.
struct TTextSpot {
    int line = 0;
    int column = 0;
};
TTextSpot StoredSourceStart(const QString& statement);
// The 0-based editor spot of an error at 1-based line and position of the stored source.
TTextSpot EditorSpotOfError(const QString& statement, int line, int position);
