/*
 * Turns the export and import option sets into argument lists for the utility, renders such a list
 * as sh-quoted text for display, splits edited text back into words, and writes a POSIX sh
 * launcher. The add helpers append a name=value word only when a value was given, so the defaults
 * of the option structs leave switches out. CommandText quotes only the words that plainWord
 * rejects, using the same single-quote form as ShellQuote and the launcher, and SplitCommand
 * undoes that quoting. UserIdArgument and UserIdOf find and strip the user id word.
 */
#include "commandline.h"

#include <QTreeWidget>

namespace {

// Any value but ynYes gives N, including ynNo; addSwitch filters ynUnknown out before calling
// this.
QString yn(TYesNo v) {
    return v == ynYes ? QStringLiteral("Y") : QStringLiteral("N");
}

// ynUnknown means not given and appends nothing; for example Grants = ynNo gives grants=N.
void addSwitch(QStringList& out, const char* name, TYesNo v) {
    if (v != ynUnknown) out << QLatin1String(name) + u'=' + yn(v);
}
// Negative values, such as the -1 default, mean not given; zero is still emitted, for example
// buffer=0.
void addNumber(QStringList& out, const char* name, int v) {
    if (v >= 0) out << QLatin1String(name) + u'=' + QString::number(v);
}
// Blank or whitespace-only text is skipped, but the untrimmed value is what gets appended.
void addText(QStringList& out, const char* name, const QString& v) {
    if (!v.trimmed().isEmpty()) out << QLatin1String(name) + u'=' + v;
}

// True when sh can take the word unquoted: only ASCII letters and digits plus the listed
// punctuation. An empty word is false, so it is quoted as '' and survives as its own argument.
bool plainWord(const QString& w) {
    if (w.isEmpty()) return false;
    for (const QChar c : w) {
        // isLetterOrNumber alone would accept non-ASCII letters; the code point bound keeps such
        // words quoted.
        if (c.isLetterOrNumber() && c.unicode() < 128) continue;
        if (QStringLiteral("_@%+=:,./-").contains(c)) continue;
        return false;
    }
    return true;
}

} // namespace

// User id and file always come first, then each given option. IncType and Statistics index the
// name tables, so 3 (not given) or any out-of-range value drops the word; IncType 1 adds
// inctype=CUMULATIVE.
QStringList ExportArguments(const TExport& e) {
    static const char* const inc[] = {"COMPLETE", "CUMULATIVE", "INCREMENTAL"};
    static const char* const stats[] = {"ESTIMATE", "COMPUTE", "NONE"};
    QStringList out{e.UserId, QStringLiteral("file=") + e.FileName};
    addNumber(out, "buffer", e.Buffer);
    addSwitch(out, "grants", e.Grants);
    addSwitch(out, "indexes", e.Indexes);
    addSwitch(out, "rows", e.Rows);
    addSwitch(out, "constraints", e.Constraints);
    addSwitch(out, "full", e.Full);
    addText(out, "owner", e.Owner);
    addText(out, "tables", e.Tables);
    addSwitch(out, "compress", e.Compress);
    addNumber(out, "recordlength", e.RecordLength);
    if (e.IncType >= 0 && e.IncType < 3)
        out << QStringLiteral("inctype=") + QLatin1String(inc[e.IncType]);
    addSwitch(out, "record", e.Record);
    addText(out, "log", e.LogFile);
    addSwitch(out, "consistent", e.Consistent);
    addNumber(out, "feedback", e.Feedback);
    if (e.Statistics >= 0 && e.Statistics < 3)
        out << QStringLiteral("statistics=") + QLatin1String(stats[e.Statistics]);
    addSwitch(out, "mls", e.Mls);
    addSwitch(out, "direct", e.Direct);
    return out;
}

// Same scheme as for export. IncType 0 and 1 map to SYSTEM and RESTORE, and every other value,
// including the default 2, adds nothing.
QStringList ImportArguments(const TImport& i) {
    QStringList out{i.UserId, QStringLiteral("file=") + i.FileName};
    addNumber(out, "buffer", i.Buffer);
    addSwitch(out, "show", i.Show);
    addSwitch(out, "ignore", i.Ignore);
    addSwitch(out, "grants", i.Grants);
    addSwitch(out, "indexes", i.Indexes);
    addSwitch(out, "rows", i.Rows);
    addSwitch(out, "full", i.Full);
    addText(out, "fromuser", i.FromUser);
    addText(out, "touser", i.ToUser);
    addText(out, "tables", i.Tables);
    addNumber(out, "recordlength", i.RecordLength);
    if (i.IncType == 0) out << QStringLiteral("inctype=SYSTEM");
    if (i.IncType == 1) out << QStringLiteral("inctype=RESTORE");
    addSwitch(out, "commit", i.Commit);
    addText(out, "log", i.LogFile);
    addSwitch(out, "destroy", i.Destroy);
    // The utility wants a row count and a file name for these two, not Y or N.
    if (i.Feedback == ynYes) out << QStringLiteral("feedback=1000");
    // The index file name is derived from the log name, e.g. /tmp/imp.log gives
    // indexfile=/tmp/imp.log.idx.sql. With blank log text the word is dropped even when the switch
    // is on.
    if (i.IndexFile == ynYes && !i.LogFile.trimmed().isEmpty())
        out << QStringLiteral("indexfile=") + i.LogFile + QStringLiteral(".idx.sql");
    return out;
}

// sh allows no escape inside single quotes, so each embedded quote is closed, escaped and
// reopened; a'b becomes 'a'\''b'.
QString ShellQuote(const QString& word) {
    QString q = word;
    q.replace(u'\'', QLatin1String("'\\''"));
    return u'\'' + q + u'\'';
}

// The program goes through the same check as the arguments, so a program path containing spaces is
// quoted too.
QString CommandText(const QString& program, const QStringList& arguments) {
    QStringList words;
    for (const QString& w : QStringList{program} + arguments)
        words << (plainWord(w) ? w : ShellQuote(w));
    return words.join(u' ');
}

// Walks the text once with a quote state. inWord is set by any non-blank character, including an
// opening quote, so '' yields an empty word. For example, a 'b c' "d\"e" gives a, b c and d"e.
// words is written only on success, so an open quote leaves the caller's list untouched.
bool SplitCommand(const QString& text, QStringList* words) {
    QStringList out;
    QString current;
    bool inWord = false;
    enum { None, Single, Double } quote = None;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quote == Single) {
            if (c == u'\'')
                quote = None;
            else
                current += c;
            continue;
        }
        if (quote == Double) {
            if (c == u'"')
                quote = None;
            else if (c == u'\\' && i + 1 < text.size() &&
                     (text.at(i + 1) == u'"' || text.at(i + 1) == u'\\'))
                current += text.at(++i);
            else
                current += c;
            continue;
        }
        if (c.isSpace()) {
            if (inWord) out << current;
            current.clear();
            inWord = false;
            continue;
        }
        inWord = true;
        if (c == u'\'')
            quote = Single;
        else if (c == u'"')
            quote = Double;
        else if (c == u'\\' && i + 1 < text.size())
            current += text.at(++i);
        else
            current += c;
    }
    if (quote != None) return false;
    if (inWord) out << current;
    *words = out;
    return true;
}

// Folder and program are quoted as well. A failed cd stops the script instead of running in the
// wrong directory, and exec replaces the shell with the utility.
QString LauncherScript(const QString& folder, const QString& program,
                       const QStringList& arguments) {
    QStringList quoted;
    for (const QString& a : arguments)
        quoted << ShellQuote(a);
    return QStringLiteral("#!/bin/sh\n"
                          "# The utility asks for the password (or reads ORV_PASSWORD).\n"
                          "cd %1 || exit 1\n"
                          "exec %2 %3\n")
        .arg(ShellQuote(folder), ShellQuote(program), quoted.join(u' '));
}

// Checks each argument for a userid= prefix in any case; the first word counts as the positional
// user id when it has no '='. [scott@db, file=x] gives 0; [file=x, USERID=a@b] gives 1.
int UserIdArgument(const QStringList& arguments) {
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        if (a.startsWith(QLatin1String("userid="), Qt::CaseInsensitive)) return i;
        if (i == 0 && !a.contains(u'=')) return 0;
    }
    return -1;
}

// Strips the seven-character prefix case-insensitively, so USERID=a@b gives a@b; a positional word
// is returned whole.
QString UserIdOf(const QString& argument) {
    return argument.startsWith(QLatin1String("userid="), Qt::CaseInsensitive) ? argument.mid(7)
                                                                              : argument;
}

// Only top-level rows whose first column trims to exactly YES count. Their column-1 names are
// joined without spaces, e.g. (S.A,S.B).
QString CheckedTableList(QTreeWidget* list) {
    QStringList names;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = list->topLevelItem(i);
        if (item->text(0).trimmed() == u"YES") names << item->text(1);
    }
    return names.isEmpty() ? QString() : u'(' + names.join(u',') + u')';
}
