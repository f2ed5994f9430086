/*
 * Holds the text side of the dump format. Two lookup tables map record and DDL kinds to their
 * tags, and AppendField and SplitRecord escape and unescape tab-separated fields. DumpWriter adds
 * each record to a byte buffer and writes the buffer once it reaches a megabyte, on flush() or on
 * destruction. DumpReader reads one line per next(): it strips line ends, skips blank lines, takes
 * the text before the first tab as the tag and splits the rest into fields. Every escape
 * AppendField writes is undone by SplitRecord, so values cross the file unchanged.
 */
#include "dumpformat.h"

#include <array>
#include <utility>

namespace orv::dump {

namespace {

// Magic's tag is kMagic itself, so the file's first line reads back as RecordKind::Magic like any
// other record.
constexpr std::array<std::pair<RecordKind, const char*>, 8> kRecordTags{{
    {RecordKind::Magic, kMagic},
    {RecordKind::Header, "HEADER"},
    {RecordKind::Owner, "OWNER"},
    {RecordKind::Ddl, "DDL"},
    {RecordKind::Table, "TABLE"},
    {RecordKind::Row, "ROW"},
    {RecordKind::EndTable, "ENDTABLE"},
    {RecordKind::End, "END"},
}};

constexpr std::array<std::pair<DdlKind, const char*>, 11> kDdlNames{{
    {DdlKind::Sequence, "SEQUENCE"},
    {DdlKind::Table, "TABLE"},
    {DdlKind::Index, "INDEX"},
    {DdlKind::Constraint, "CONSTRAINT"},
    {DdlKind::RefConstraint, "REF_CONSTRAINT"},
    {DdlKind::Grant, "GRANT"},
    {DdlKind::Comment, "COMMENT"},
    {DdlKind::View, "VIEW"},
    {DdlKind::Code, "CODE"},
    {DdlKind::Trigger, "TRIGGER"},
    {DdlKind::Synonym, "SYNONYM"},
}};

// 1 << 20 is 1,048,576 bytes. The check runs only after a line end, so each write holds whole
// records.
constexpr int kFlushBytes = 1 << 20;

} // namespace

QString RecordTag(RecordKind kind) {
    for (const auto& [k, tag] : kRecordTags)
        if (k == kind) return QString::fromLatin1(tag);
    // RecordKind::Unknown has no entry, so its tag is empty.
    return QString();
}

RecordKind RecordKindOf(const QString& tag) {
    for (const auto& [k, name] : kRecordTags)
        if (tag == QLatin1String(name)) return k;
    return RecordKind::Unknown;
}

QString DdlKindName(DdlKind kind) {
    for (const auto& [k, name] : kDdlNames)
        if (k == kind) return QString::fromLatin1(name);
    // Unknown is written as "UNKNOWN", and DdlKindOf reads that back as Unknown because no entry
    // matches it.
    return QStringLiteral("UNKNOWN");
}

DdlKind DdlKindOf(const QString& name) {
    for (const auto& [k, n] : kDdlNames)
        if (name == QLatin1String(n)) return k;
    return DdlKind::Unknown;
}

std::optional<ValueKind> ValueKindOf(const QString& code) {
    // Only a one-character code is accepted, so "" and "NN" both give nullopt.
    if (code.size() != 1) return std::nullopt;
    switch (code.at(0).toLatin1()) {
    case 'N':
        return ValueKind::Number;
    case 'C':
        return ValueKind::Text;
    case 'D':
        return ValueKind::Date;
    case 'B':
        return ValueKind::Binary;
    default:
        return std::nullopt;
    }
}

void AppendField(QByteArray& line, const QString& value, bool isNull) {
    line += '\t';
    if (isNull) {
        // A null is written as backslash-N rather than as an empty field. This keeps a null apart
        // from an empty string, which writes nothing after the tab.
        line += "\\N";
        return;
    }
    // Escaping works on UTF-8 bytes. Bytes of multi-byte sequences never equal these ASCII
    // characters, so non-ASCII text passes through untouched.
    const QByteArray utf8 = value.toUtf8();
    for (const char c : utf8) {
        switch (c) {
        case '\\':
            line += "\\\\";
            break;
        case '\t':
            line += "\\t";
            break;
        case '\n':
            line += "\\n";
            break;
        case '\r':
            line += "\\r";
            break;
        default:
            line += c;
        }
    }
}

QList<Field> SplitRecord(QByteArrayView line) {
    QList<Field> out;
    QByteArray current;
    bool null = false;
    // When \N was seen, push stores a null QString and drops anything gathered for that field,
    // then resets both for the next field.
    const auto push = [&] {
        out.append({null ? QString() : QString::fromUtf8(current), null});
        current.clear();
        null = false;
    };
    for (qsizetype i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '\t') {
            push();
        } else if (c == '\\' && i + 1 < line.size()) {
            const char e = line[++i];
            switch (e) {
            case 't':
                current += '\t';
                break;
            case 'n':
                current += '\n';
                break;
            case 'r':
                current += '\r';
                break;
            case 'N':
                null = true;
                break;
            default:
                current += e;
            }
        } else {
            current += c;
        }
    }
    // The last field has no tab after it, so n tabs give n + 1 fields. An empty view gives one
    // empty, non-null field.
    push();
    return out;
}

void DumpWriter::record(RecordKind kind, const QStringList& fields) {
    buffer_ += RecordTag(kind).toLatin1();
    for (const QString& f : fields)
        AppendField(buffer_, f);
    endLine();
}

void DumpWriter::row(const QList<Field>& values) {
    buffer_ += "ROW";
    for (const Field& f : values)
        AppendField(buffer_, f.text, f.isNull);
    endLine();
}

void DumpWriter::endLine() {
    buffer_ += '\n';
    // With this, the buffer never grows far past 1 MiB, however many records are written.
    if (buffer_.size() >= kFlushBytes) flush();
}

bool DumpWriter::flush() {
    // An empty buffer writes nothing but still reports a failure from an earlier write.
    if (buffer_.isEmpty()) return !failed_;
    // A short write sets failed_, and nothing clears it. Every later flush() and failed() then
    // report the failure.
    if (file_.write(buffer_) != buffer_.size()) failed_ = true;
    written_ += buffer_.size();
    buffer_.clear();
    return !failed_;
}

bool DumpReader::next() {
    while (!file_.atEnd()) {
        QByteArray line = file_.readLine();
        ++line_;
        // Removes LF, CRLF and any run of trailing CR or LF.
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        // Blank lines give no record but are still counted in line_, so lineNumber() matches the
        // file.
        if (line.isEmpty()) continue;
        const qsizetype tab = line.indexOf('\t');
        // An unrecognised tag still returns true with kind Unknown, and the caller decides what to
        // do with it. A line with no tab has no fields.
        const QString tag = QString::fromLatin1(tab < 0 ? line : line.left(tab));
        kind_ = RecordKindOf(tag);
        fields_ = tab < 0 ? QList<Field>{} : SplitRecord(QByteArrayView(line).sliced(tab + 1));
        return true;
    }
    return false;
}

} // namespace orv::dump
