/*
 * Holds the keyword tables of the export and import tools and parses their command words and
 * parameter files into validated, normalized values. parse hands each name=value pair to set,
 * which checks it against the keyword's type and stores one canonical text per name. A parfile
 * value is read at once through readParfile, whose words go back through set one level deeper. The
 * typed getters read that stored text with a caller's fallback, and ParamHelp prints a table.
 */
#include "params.h"

#include <QFile>
#include <array>

namespace orv::dump {

namespace {

using PT = ParamType;

constexpr std::array<ParamSpec, 25> kExport{{
    {"userid", PT::Text, "", "username/password[@database]"},
    {"buffer", PT::Integer, "", "rows fetched per call, as bytes of the data buffer"},
    {"file", PT::Text, "", "output file (EXPDAT.DMP)"},
    {"compress", PT::Flag, "", "import into one extent (accepted, no effect on the dump)"},
    {"grants", PT::Flag, "", "export grants (Y)"},
    {"indexes", PT::Flag, "", "export indexes (Y)"},
    {"direct", PT::Flag, "", "direct path (N)"},
    {"log", PT::Text, "", "log file of screen output"},
    {"rows", PT::Flag, "", "export data rows (Y)"},
    {"consistent", PT::Flag, "", "cross-table consistency (N)"},
    {"full", PT::Flag, "", "export entire file (N)"},
    {"owner", PT::List, "", "list of owner usernames"},
    {"tables", PT::List, "", "list of table names"},
    {"recordlength", PT::Integer, "", "length of IO record (accepted)"},
    {"inctype", PT::Choice, "COMPLETE|CUMULATIVE|INCREMENTAL",
     "incremental export type (accepted)"},
    {"record", PT::Flag, "", "track incremental export (accepted)"},
    {"triggers", PT::Flag, "", "export triggers (Y)"},
    {"statistics", PT::Choice, "ESTIMATE|COMPUTE|NONE", "analyze objects (ESTIMATE)"},
    {"parfile", PT::Text, "", "parameter filename"},
    {"constraints", PT::Flag, "", "export constraints (Y)"},
    {"feedback", PT::Integer, "", "display progress every x rows (0)"},
    {"mls", PT::Flag, "", "accepted"},
    {"help", PT::Flag, "", "display this help"},
    {"filesize", PT::Integer, "", "accepted"},
    {"object_consistent", PT::Flag, "", "accepted"},
}};

constexpr std::array<ParamSpec, 24> kImport{{
    {"userid", PT::Text, "", "username/password[@database]"},
    {"buffer", PT::Integer, "", "size of the data buffer: rows per commit with COMMIT=Y"},
    {"file", PT::Text, "", "input file (EXPDAT.DMP)"},
    {"show", PT::Flag, "", "just list file contents (N)"},
    {"ignore", PT::Flag, "", "ignore create errors (N)"},
    {"grants", PT::Flag, "", "import grants (Y)"},
    {"indexes", PT::Flag, "", "import indexes (Y)"},
    {"rows", PT::Flag, "", "import data rows (Y)"},
    {"log", PT::Text, "", "log file of screen output"},
    {"full", PT::Flag, "", "import entire file (N)"},
    {"fromuser", PT::List, "", "list of owner usernames"},
    {"touser", PT::List, "", "list of usernames"},
    {"tables", PT::List, "", "list of table names"},
    {"recordlength", PT::Integer, "", "length of IO record (accepted)"},
    {"inctype", PT::Choice, "SYSTEM|RESTORE", "incremental import type (accepted)"},
    {"commit", PT::Flag, "", "commit array insert (N)"},
    {"parfile", PT::Text, "", "parameter filename"},
    {"constraints", PT::Flag, "", "import constraints (Y)"},
    {"destroy", PT::Flag, "", "overwrite tablespace data file (accepted)"},
    {"indexfile", PT::Text, "", "write table/index info to specified file"},
    {"feedback", PT::Integer, "", "display progress every x rows (0)"},
    {"statistics", PT::Choice, "ALWAYS|NONE|SAFE|RECALCULATE", "accepted"},
    {"triggers", PT::Flag, "", "import triggers (Y)"},
    {"help", PT::Flag, "", "display this help"},
}};

// Matches exactly and case-sensitively; callers lower-case the name first.
const ParamSpec* findSpec(std::span<const ParamSpec> specs, const QString& name) {
    for (const ParamSpec& s : specs)
        if (name == QLatin1String(s.name)) return &s;
    return nullptr;
}

// Trims, then strips a single pair of surrounding double quotes.
QString unquote(QString v) {
    v = v.trimmed();
    if (v.size() >= 2 && v.startsWith(u'"') && v.endsWith(u'"')) v = v.mid(1, v.size() - 2);
    return v;
}

// Accepts Y, YES, N and NO in any case. Anything else returns false and leaves *out untouched.
bool parseFlag(const QString& v, bool* out) {
    const QString u = v.trimmed().toUpper();
    if (u == u"Y" || u == u"YES") {
        *out = true;
        return true;
    }
    if (u == u"N" || u == u"NO") {
        *out = false;
        return true;
    }
    return false;
}

// A PARFILE on the command line is level 1 and one nested inside it is level 2; a third level
// fails in readParfile.
constexpr int kMaxParfileDepth = 2;

} // namespace

std::span<const ParamSpec> ExportParams() {
    return kExport;
}
std::span<const ParamSpec> ImportParams() {
    return kImport;
}

// Splits on blanks outside double quotes and parentheses, keeping the quotes, and stops at a "#"
// outside quotes. `owner=(a, b) file="x y.dmp" # note` gives `owner=(a, b)` and `file="x y.dmp"`.
QStringList ParfileWords(const QString& line) {
    QStringList words;
    QString current;
    bool quoted = false;
    int depth = 0;
    for (const QChar c : line) {
        if (c == u'"') quoted = !quoted;
        if (!quoted) {
            if (c == u'#') break;
            if (c == u'(') ++depth;
            if (c == u')' && depth > 0) --depth;
            if (c.isSpace() && depth == 0) {
                if (!current.isEmpty()) words << current;
                current.clear();
                continue;
            }
        }
        current += c;
    }
    if (!current.isEmpty()) words << current;
    return words;
}

bool Params::parse(std::span<const ParamSpec> specs, const QStringList& words) {
    for (int i = 0; i < words.size(); ++i) {
        const QString& w = words.at(i);
        const qsizetype eq = w.indexOf(u'=');
        if (eq < 0) {
            // Only the first word may stand without a name: the user id.
            if (i == 0) {
                if (!set(specs, QStringLiteral("userid"), w, 0)) return false;
                continue;
            }
            error_ = QStringLiteral("LRM-00112: multiple values not allowed for parameter '%1'")
                         .arg(QStringLiteral("userid"));
            return false;
        }
        // Names are lower-cased; the value is passed on untrimmed so set can handle it per type.
        if (!set(specs, w.left(eq).trimmed().toLower(), w.mid(eq + 1), 0)) return false;
    }
    return true;
}

bool Params::set(std::span<const ParamSpec> specs, const QString& name, const QString& value,
                 int depth) {
    const ParamSpec* spec = findSpec(specs, name);
    if (!spec) {
        error_ = QStringLiteral("LRM-00101: unknown parameter name '%1'").arg(name);
        return false;
    }
    // List values keep their quotes so list() can tell quoted items, which keep their case.
    const QString v = spec->type == ParamType::List ? value.trimmed() : unquote(value);
    const auto notAllowed = [&] {
        error_ = QStringLiteral("LRM-00121: '%1' is not an allowable value for '%2'").arg(v, name);
        return false;
    };
    switch (spec->type) {
    case ParamType::Flag: {
        bool b = false;
        if (!parseFlag(v, &b)) return notAllowed();
        values_.insert(name, b ? QStringLiteral("Y") : QStringLiteral("N"));
        break;
    }
    case ParamType::Integer: {
        bool ok = false;
        // Rejects non-numeric text and negative numbers, and stores the number reformatted, e.g.
        // "007" as "7".
        const qint64 n = v.toLongLong(&ok);
        if (!ok || n < 0) return notAllowed();
        values_.insert(name, QString::number(n));
        break;
    }
    case ParamType::Choice: {
        const QStringList allowed = QString::fromLatin1(spec->choices).split(u'|');
        // Compared and stored upper-cased, so "compute" is accepted as COMPUTE.
        if (!allowed.contains(v.toUpper())) return notAllowed();
        values_.insert(name, v.toUpper());
        break;
    }
    case ParamType::List:
    case ParamType::Text:
        // PARFILE itself is never stored; its file is read at once, and its settings override
        // earlier words and are overridden by later ones.
        if (name == u"parfile") return readParfile(specs, v, depth + 1);
        values_.insert(name, v);
        break;
    }
    return true;
}

// Unlike the command line, every word here must be name=value; no positional user id is taken.
bool Params::readParfile(std::span<const ParamSpec> specs, const QString& path, int depth) {
    if (depth > kMaxParfileDepth) {
        error_ =
            QStringLiteral("LRM-00118: syntax error at 'parfile' in parameter file '%1'").arg(path);
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        error_ = QStringLiteral("LRM-00109: could not open parameter file '%1'").arg(path);
        return false;
    }
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    for (const QString& line : lines) {
        for (const QString& w : ParfileWords(line)) {
            const qsizetype eq = w.indexOf(u'=');
            if (eq < 0) {
                error_ = QStringLiteral("LRM-00118: syntax error at '%1' in parameter file '%2'")
                             .arg(w, path);
                return false;
            }
            if (!set(specs, w.left(eq).trimmed().toLower(), w.mid(eq + 1), depth)) return false;
        }
    }
    return true;
}

QString Params::text(const QString& name, const QString& fallback) const {
    return values_.value(name, fallback);
}

bool Params::flag(const QString& name, bool fallback) const {
    const auto it = values_.constFind(name);
    // Flags are stored only as "Y" or "N" by set.
    return it == values_.constEnd() ? fallback : *it == u"Y";
}

// Stored integers were validated by set, so toLongLong does not fail here.
qint64 Params::integer(const QString& name, qint64 fallback) const {
    const auto it = values_.constFind(name);
    return it == values_.constEnd() ? fallback : it->toLongLong();
}

// "(scott, \"Mixed\")" gives SCOTT and "Mixed" with its quotes; one pair of outer parentheses is
// removed and empty items are dropped.
QStringList Params::list(const QString& name) const {
    QString v = values_.value(name).trimmed();
    if (v.startsWith(u'(') && v.endsWith(u')')) v = v.mid(1, v.size() - 2);
    QStringList out;
    for (QString item : v.split(u',', Qt::SkipEmptyParts)) {
        item = item.trimmed();
        if (item.isEmpty()) continue;
        // A quoted part keeps its case; the rest is upper-cased as the dictionary stores it.
        out << (item.contains(u'"') ? item : item.toUpper());
    }
    return out;
}

// Each keyword is upper-cased and left-justified to 18 characters before its help text.
QString ParamHelp(std::span<const ParamSpec> specs) {
    QString out = QStringLiteral("Keyword    Description\n");
    out += QStringLiteral("--------------------------------------------------------------\n");
    for (const ParamSpec& s : specs)
        out += QString::fromLatin1(s.name).toUpper().leftJustified(18) +
               QString::fromLatin1(s.help) + u'\n';
    return out;
}

} // namespace orv::dump
