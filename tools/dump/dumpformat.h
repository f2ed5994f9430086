// The dump file of orvistor-exp and orvistor-imp: UTF-8 text, one record per line, fields
// separated by tabs (the layout is described in tools/README.md). Escaping keeps every record on
// one line whatever the values hold.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace orv::dump {

inline constexpr char kMagic[] = "ORVDUMP";
inline constexpr int kFormatVersion = 1;

enum class RecordKind { Magic, Header, Owner, Ddl, Table, Row, EndTable, End, Unknown };

// What a DDL record creates; the importer's switches (indexes, constraints, grants ...) and the
// order of the run follow from it.
enum class DdlKind {
    Sequence,
    Table,
    Index,
    Constraint,    // primary key, unique and check constraints: after the table's rows
    RefConstraint, // foreign keys: after every table
    Grant,
    Comment,
    View,
    Code, // procedures, functions, packages, types
    Trigger,
    Synonym,
    Unknown
};

QString RecordTag(RecordKind kind);
RecordKind RecordKindOf(const QString& tag);
QString DdlKindName(DdlKind kind);
DdlKind DdlKindOf(const QString& name);

// The type a row value is written and read as.
enum class ValueKind : char { Number = 'N', Text = 'C', Date = 'D', Binary = 'B' };
std::optional<ValueKind> ValueKindOf(const QString& code);

// A name as the statements in the dump write it: "NAME".
inline QString QuotedName(const QString& name) {
    return u'"' + name + u'"';
}

// A null value has its own escape (\N); every other value escapes backslash, tab, CR and LF.
void AppendField(QByteArray& line, const QString& value, bool isNull = false);
struct Field {
    QString text;
    bool isNull = false;
};
// Splits a record line (without its line end) into its fields, unescaping them.
QList<Field> SplitRecord(QByteArrayView line);

// Writes records through a buffer; the file is opened by the caller.
class DumpWriter {
public:
    explicit DumpWriter(QFile& file) : file_(file) {}
    ~DumpWriter() { flush(); }
    // One record: its tag and fields.
    void record(RecordKind kind, const QStringList& fields);
    // A row: values with their null flags.
    void row(const QList<Field>& values);
    bool flush();
    bool failed() const { return failed_; }
    qint64 bytesWritten() const { return written_; }

private:
    void endLine();
    QFile& file_;
    QByteArray buffer_;
    bool failed_ = false;
    qint64 written_ = 0;
};

// Reads records one by one.
class DumpReader {
public:
    explicit DumpReader(QFile& file) : file_(file) {}
    // False at the end of the file.
    bool next();
    RecordKind kind() const { return kind_; }
    // The fields after the tag.
    const QList<Field>& fields() const { return fields_; }
    QString field(int i) const { return i < fields_.size() ? fields_.at(i).text : QString(); }
    int lineNumber() const { return line_; }

private:
    QFile& file_;
    RecordKind kind_ = RecordKind::Unknown;
    QList<Field> fields_;
    int line_ = 0;
};

} // namespace orv::dump
