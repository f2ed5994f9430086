/*
 * Builds the statement texts for stored code and reshapes dictionary source rows into an editable
 * CREATE OR REPLACE text, all as pure string work. The query and statement builders combine
 * CodeTypeWord with the owner and name. CreateTextFromSource rewrites only the first row, through
 * UnquotePlainNames, QualifyHeader and CollapseBlanks. StoredSourceStart and EditorSpotOfError map
 * a dictionary error's 1-based line and position to a 0-based spot in the editor text, past the
 * CREATE [OR REPLACE] prefix.
 */
#include "objects/code/codetext.h"

#include "core/textconv.h"

#include <QRegularExpression>

namespace {

// Letters of any script count, together with _, $ and #; findWord and wordAt use this test for
// word boundaries.
bool isIdentChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#';
}

// A name that reads the same with and without double quotes.
bool isPlainUpperName(QStringView name) {
    // Only an ASCII capital may start the name: EMP_1 and X$Y are plain, while Emp and 1X are not.
    // The pattern is compiled once.
    static const QRegularExpression plain(QStringLiteral("^[A-Z][A-Z0-9_$#]*$"));
    return plain.match(name).hasMatch();
}

// The name as an identifier in a statement: bare when plain upper case, else quoted.
QString identifier(const QString& name) {
    return isPlainUpperName(name) ? name : QLatin1Char('"') + name + QLatin1Char('"');
}

// The first whole-word occurrence of word (upper case) in upper at or after from; -1 when none.
qsizetype findWord(const QString& upper, const QString& word, qsizetype from) {
    if (word.isEmpty()) return -1;
    // The search resumes at at + 1, so later hits are tried. For PACK in "PACKAGE PACK", the hit
    // at 0 fails because A follows it, and the hit at 8 is returned.
    for (qsizetype at = upper.indexOf(word, from); at >= 0; at = upper.indexOf(word, at + 1)) {
        const qsizetype end = at + word.size();
        const bool startOk = at == 0 || !isIdentChar(upper[at - 1]);
        const bool endOk = end >= upper.size() || !isIdentChar(upper[end]);
        if (startOk && endOk) return at;
    }
    return -1;
}

// Indexed by int(TCodeKind), so the order must stay Procedure, Function, Package, PackageBody.
// Each "%s" is replaced with QString::replace, not printf.
const char* const kTemplates[] = {
    // procedure
    "CREATE OR REPLACE PROCEDURE %s \n"
    "  ( param1 IN datatype DEFAULT default_value, \n"
    "    param2 IN OUT datatype) \n"
    "IS \n"
    "  -- declare variables \n"
    "  variable_name                 datatype; \n"
    "  -- procedure body \n"
    "BEGIN \n"
    "  statements; \n"
    "  -- exceptions \n"
    "  EXCEPTION \n"
    "  WHEN exception_name THEN \n"
    "     statements ; \n"
    "END; -- Procedure ",
    // function
    "CREATE OR REPLACE FUNCTION %s \n"
    "( param1 IN datatype DEFAULT default_value, \n"
    "  param2 IN OUT datatype) \n"
    "RETURN  datatype IS \n"
    "  -- declare variables \n"
    "variable_name                 datatype; \n"
    "  -- function body \n"
    "BEGIN \n"
    "  statements ; \n"
    "  RETURN return_value ; \n"
    "  -- exceptions \n"
    "  EXCEPTION \n"
    "  WHEN exception_name THEN \n"
    "  statements ; \n"
    "END; ",
    // package specification
    "CREATE OR REPLACE PACKAGE %s \n"
    "IS \n"
    "  --declare varables\n"
    "variable_name   datatype; \n"
    "  --procedures descriptions \n"
    "PROCEDURE procedure_name \n"
    "( param1 IN datatype DEFAULT default_value, \n"
    "  param2 IN OUT datatype); \n"
    "  --functions descriptions \n"
    "FUNCTION function_name \n"
    "( param1 IN datatype DEFAULT default_value, \n"
    "  param2 IN OUT datatype) \n"
    "RETURN  datatype; \n"
    "END; -- Package spec ",
    // package body
    "CREATE OR REPLACE PACKAGE BODY %s \n"
    "IS \n"
    "  -- procedures bodies \n"
    "  PROCEDURE procedure_name \n"
    "  ( param1 IN datatype DEFAULT default_value, \n"
    "    param2 IN OUT datatype) \n"
    "  IS \n"
    "  --  procedure variables here. \n"
    "    variable_name datatype  NOT NULL DEFAULT default_value; \n"
    "  BEGIN \n"
    "    statements ; \n"
    "  EXCEPTION \n"
    "  WHEN exception_name THEN \n"
    "    statements ; \n"
    "  END; \n"
    "  -- functions bodies \n"
    "  FUNCTION  function_name \n"
    "  ( param1 IN datatype DEFAULT default_value, \n"
    "    param2 IN OUT datatype) \n"
    "  RETURN  datatype IS \n"
    "  -- function variables here \n"
    "    variable_name                 datatype; \n"
    "  BEGIN \n"
    "    statements ; \n"
    "  RETURN return_value ; \n"
    "  EXCEPTION \n"
    "  WHEN exception_name THEN \n"
    "    statements ; \n"
    "  END; \n"
    "END; --of body ",
};

// Both parts are quoted whatever their case, so the names are used exactly as given.
QString quotedObject(const QString& owner, const QString& name) {
    return QLatin1Char('"') + owner + QStringLiteral("\".\"") + name + QLatin1Char('"');
}

// Skips blanks, line ends and comments from i; returns the index of the next other character.
qsizetype skipSpace(const QString& text, qsizetype i) {
    const qsizetype n = text.size();
    while (i < n) {
        if (text[i].isSpace()) {
            ++i;
        } else if (text.mid(i, 2) == QLatin1String("--")) {
            const qsizetype eol = text.indexOf(u'\n', i);
            // An unterminated comment runs to the end of the text, so n is returned.
            i = eol < 0 ? n : eol + 1;
        } else if (text.mid(i, 2) == QLatin1String("/*")) {
            const qsizetype end = text.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else {
            break;
        }
    }
    return i;
}

// The word at i (letters only, upper case) and whether it is the expected one.
bool wordAt(const QString& text, qsizetype i, const char* word) {
    const QString w = QString::fromLatin1(word);
    // The comparison ignores case. Past the end, mid yields a shorter text and the test fails.
    if (text.mid(i, w.size()).compare(w, Qt::CaseInsensitive) != 0) return false;
    const qsizetype end = i + w.size();
    // "CREATED" is not CREATE, because D continues the identifier.
    return end >= text.size() || !isIdentChar(text[end]);
}

TTextSpot spotOf(const QString& text, qsizetype offset) {
    TTextSpot s;
    for (qsizetype i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == u'\n') {
            ++s.line;
            s.column = 0;
        } else {
            ++s.column;
        }
    }
    return s;
}

} // namespace

QString CodeTypeWord(TCodeKind kind) {
    switch (kind) {
    case TCodeKind::Procedure:
        return QStringLiteral("PROCEDURE");
    case TCodeKind::Function:
        return QStringLiteral("FUNCTION");
    case TCodeKind::Package:
        return QStringLiteral("PACKAGE");
    case TCodeKind::PackageBody:
        break;
    }
    // PackageBody leaves the switch, and so does any value outside the enum; both get "PACKAGE
    // BODY".
    return QStringLiteral("PACKAGE BODY");
}

QString CodeTemplate(TCodeKind kind, const QString& owner, const QString& name) {
    QString text = QString::fromLatin1(kTemplates[int(kind)]);
    // Every "%s" is replaced with the unquoted owner.name.
    return text.replace(QLatin1String("%s"), owner + QLatin1Char('.') + name);
}

QString SourceQuery(const QString& dictPrefix, TCodeKind kind, const QString& owner,
                    const QString& name) {
    // The prefix is put directly before "source", so it carries its own separator: a prefix X_
    // reads X_source.
    return QStringLiteral("select s.text from ") + dictPrefix +
           QStringLiteral("source s where s.owner = ") + QUOTE(owner) +
           QStringLiteral(" and s.type = ") + QUOTE(CodeTypeWord(kind)) +
           QStringLiteral(" and s.name = ") + QUOTE(name) + QStringLiteral(" order by s.line");
}

QString CompileStatement(TCodeKind kind, const QString& owner, const QString& name) {
    // A package body is altered as a package with "compile body"; a function gives ` alter
    // function "O"."N" compile `.
    const QString word =
        kind == TCodeKind::PackageBody ? QStringLiteral("package") : CodeTypeWord(kind).toLower();
    return QStringLiteral(" alter ") + word + QLatin1Char(' ') + quotedObject(owner, name) +
           (kind == TCodeKind::PackageBody ? QStringLiteral(" compile body ")
                                           : QStringLiteral(" compile "));
}

QString ErrorsQuery(const QString& dictPrefix, const QString& owner, const QString& name,
                    const QString& typeWord) {
    return QStringLiteral("select line, position, text from ") + dictPrefix +
           QStringLiteral("errors where owner = ") + QUOTE(owner) +
           QStringLiteral(" and  name = ") + QUOTE(name) + QStringLiteral(" and type = ") +
           QUOTE(typeWord) + QStringLiteral(" order by sequence");
}

QString DropStatement(TCodeKind kind, const QString& owner, const QString& name) {
    // A package body gives `drop package body "O"."N"`.
    return QStringLiteral("drop ") + CodeTypeWord(kind).toLower() + QLatin1Char(' ') +
           quotedObject(owner, name);
}

QString DictionaryName(const QString& typed) {
    const QString name = typed.trimmed();
    // Every quote is removed, not only the outer pair: ` "MyPkg" ` gives MyPkg and `"A"."B"` gives
    // A.B, while ` my_pkg ` gives MY_PKG.
    if (name.contains(u'"')) return QString(name).remove(u'"');
    return name.toUpper();
}

QString NormaliseLineEnds(const QString& text) {
    QString out = text;
    // CR LF is replaced first; otherwise the lone-CR step would turn each pair into two line ends.
    out.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    out.replace(u'\r', u'\n');
    return out;
}

QString CollapseBlanks(const QString& line) {
    QString out;
    out.reserve(line.size());
    QChar quote;
    // quote holds the open literal's character, and null means outside one. The closing quote
    // clears it and is still appended. "a   'x  y'  b" becomes "a 'x  y' b"; only spaces collapse,
    // not tabs.
    for (const QChar c : line) {
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u' ' && out.endsWith(u' ')) {
            continue;
        }
        out.append(c);
    }
    return out;
}

QString UnquotePlainNames(const QString& line) {
    QString out;
    out.reserve(line.size());
    const qsizetype n = line.size();
    bool inLiteral = false;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = line[i];
        // Only single quotes mark literals here, so double quotes inside a literal are copied as
        // they are.
        if (inLiteral) {
            if (c == u'\'') inLiteral = false;
            out.append(c);
        } else if (c == u'\'') {
            inLiteral = true;
            out.append(c);
        } else if (c == u'"') {
            const qsizetype close = line.indexOf(u'"', i + 1);
            // An unmatched double quote copies the rest of the line unchanged.
            if (close < 0) {
                out.append(line.mid(i));
                break;
            }
            const QStringView inner = QStringView(line).mid(i + 1, close - i - 1);
            // "EMP" becomes EMP, while "Emp" keeps its quotes.
            if (isPlainUpperName(inner))
                out.append(inner);
            else
                out.append(QStringView(line).mid(i, close - i + 1));
            i = close;
        } else {
            out.append(c);
        }
    }
    return out;
}

QString QualifyHeader(const QString& line, const QString& owner, const QString& name,
                      const QString& typeWord) {
    // Blanks are collapsed first so the single-blank patterns below also match "PROCEDURE  O.N".
    QString s = CollapseBlanks(line);
    const QString upper = s.toUpper();
    const QString ownerU = owner.toUpper();
    // Already qualified: the kind's words followed by the owner and a point, quoted or not.
    if (upper.contains(typeWord + QLatin1Char(' ') + ownerU + QLatin1Char('.')) ||
        upper.contains(typeWord + QStringLiteral(" \"") + ownerU + QStringLiteral("\".")))
        return s;
    // The name is looked for after the kind's words, so PACK in PACKAGE PACK is the second word.
    const qsizetype kindAt = findWord(upper, typeWord, 0);
    // When the kind's words are missing, the name is looked for from the start.
    const qsizetype from = kindAt < 0 ? 0 : kindAt + typeWord.size();
    const qsizetype at = findWord(upper, name.toUpper(), from);
    // With the name not found, the line is returned collapsed but otherwise unchanged.
    if (at < 0) return s;
    // For a quoted name the owner goes before the opening quote, quoted as given: PROCEDURE "Proc"
    // with owner O becomes PROCEDURE "O"."Proc". A bare name gets identifier(owner), which quotes
    // a mixed-case owner.
    if (at > 0 && s[at - 1] == u'"')
        s.insert(at - 1, QLatin1Char('"') + owner + QStringLiteral("\"."));
    else
        s.insert(at, identifier(owner) + QLatin1Char('.'));
    return s;
}

QStringList CreateTextFromSource(const QStringList& rows, TCodeKind kind, const QString& owner,
                                 const QString& name) {
    QStringList lines;
    lines.reserve(rows.size());
    for (const QString& row : rows) {
        QString text = row;
        // LF and then CR are removed, so "x\r\n" becomes "x".
        if (text.endsWith(u'\n')) text.chop(1);
        if (text.endsWith(u'\r')) text.chop(1);
        // Only the first row is rewritten; it is taken to hold the header.
        if (lines.isEmpty()) {
            text = QStringLiteral("CREATE OR REPLACE ") + text;
            // Package kinds keep their quotes on the first line.
            if (kind == TCodeKind::Procedure || kind == TCodeKind::Function)
                text = UnquotePlainNames(text);
            // Blanks are collapsed again after the owner is inserted.
            text = CollapseBlanks(QualifyHeader(text, owner, name, CodeTypeWord(kind)));
        }
        lines.append(text);
    }
    return lines;
}

TTextSpot StoredSourceStart(const QString& statement) {
    qsizetype i = skipSpace(statement, 0);
    // A text without CREATE gives the default spot {0, 0}.
    if (!wordAt(statement, i, "CREATE")) return {};
    // 6, 2 and 7 are the lengths of CREATE, OR and REPLACE.
    i = skipSpace(statement, i + 6);
    // "CREATE OR" without REPLACE leaves the spot at OR; "CREATE OR REPLACE PROCEDURE" leaves it
    // at P.
    if (wordAt(statement, i, "OR")) {
        const qsizetype r = skipSpace(statement, i + 2);
        if (wordAt(statement, r, "REPLACE")) i = skipSpace(statement, r + 7);
    }
    return spotOf(statement, i);
}

TTextSpot EditorSpotOfError(const QString& statement, int line, int position) {
    const TTextSpot start = StoredSourceStart(statement);
    TTextSpot s;
    s.line = start.line + std::max(line, 1) - 1;
    s.column = (line <= 1 ? start.column : 0) + std::max(position, 1) - 1;
    return s;
}
