/*
 * Keeps the COLUMN settings of the SQL runner, keyed by upper-case column name. apply() reads the
 * words of one COLUMN command onto the column's existing setting, so later commands add to earlier
 * ones, and stores the result only after every option has been read. describe() lists a column as
 * COLUMN name does, and find() gives the runner the setting of a result column.
 */
#include "columns.h"

namespace orv::tools {

namespace {

// is(o, "HEADING", 3) accepts HEA through HEADING, but not HE or HEADINGS; the word must already
// be upper case.
bool is(const QString& upper, const char* full, int minLength) {
    return upper.size() >= minLength && QLatin1String(full).startsWith(upper);
}

// Strips one pair of matching quotes: 'Total' gives Total, while "x' and a lone quote stay as they
// are.
QString unquoted(const QString& v) {
    if (v.size() >= 2 && (v.startsWith(u'\'') || v.startsWith(u'"')) && v.endsWith(v[0]))
        return v.mid(1, v.size() - 2);
    return v;
}

} // namespace

bool ColumnSettings::apply(const QStringList& w, QString* error) {
    if (w.size() < 2) return true; // COLUMN or COLUMN name: a listing, nothing changes
    const QString name = unquoted(w[0]).toUpper();
    ColumnSetting s = columns_.value(name);
    for (int i = 1; i < w.size(); ++i) {
        const QString o = w[i].toUpper();
        // An option that needs a value but comes last matches none of the branches that need one,
        // so HEADING with nothing after it ends in SP2-0158.
        const bool hasValue = i + 1 < w.size();
        if ((is(o, "NEW_VALUE", 5) || is(o, "OLD_VALUE", 5)) && hasValue) {
            s.newValue = w[++i].toUpper();
        } else if (is(o, "NOPRINT", 5)) {
            s.noPrint = true;
        } else if (is(o, "PRINT", 3)) {
            s.noPrint = false;
        } else if (is(o, "HEADING", 3) && hasValue) {
            s.heading = unquoted(w[++i]);
        } else if (is(o, "FORMAT", 3) && hasValue) {
            const QString f = w[++i].toUpper();
            // Only An formats set a width: a20 gives 20, while 999.99 or a bare A gives 0.
            s.width = f.startsWith(u'A') ? f.mid(1).toInt() : 0;
        } else if (is(o, "NULL", 3) && hasValue) {
            s.nullText = unquoted(w[++i]);
            s.hasNullText = true;
        } else if (is(o, "CLEAR", 3)) {
            // CLEAR drops the column at once. Options before it in the same command are discarded,
            // and words after it are not read.
            columns_.remove(name);
            return true;
        } else if ((is(o, "ALIAS", 3) || is(o, "JUSTIFY", 3) || is(o, "LIKE", 4)) && hasValue) {
            // These options and their values are skipped.
            ++i;
        } else if (is(o, "WRAPPED", 3) || is(o, "TRUNCATED", 3) || is(o, "WORD_WRAPPED", 3) ||
                   is(o, "FOLD_AFTER", 6) || is(o, "FOLD_BEFORE", 6) || is(o, "NEWLINE", 4) ||
                   o == u"ON" || o == u"OFF" || is(o, "ENTMAP", 6)) {
            // layout only
        } else {
            *error = QStringLiteral("SP2-0158: unknown COLUMN option \"%1\"").arg(w[i]);
            return false;
        }
    }
    columns_.insert(name, s);
    return true;
}

QString ColumnSettings::describe(const QString& name) const {
    const auto it = columns_.constFind(name.toUpper());
    if (it == columns_.constEnd()) return {};
    // Only NEW_VALUE, HEADING, FORMAT and NOPRINT are listed; a NULL text is kept but not shown.
    QString text = QStringLiteral("COLUMN %1 ON\n").arg(it.key());
    if (!it->newValue.isEmpty()) text += QStringLiteral("NEW_VALUE %1\n").arg(it->newValue);
    if (!it->heading.isEmpty()) text += QStringLiteral("HEADING '%1'\n").arg(it->heading);
    if (it->width > 0) text += QStringLiteral("FORMAT a%1\n").arg(it->width);
    if (it->noPrint) text += QStringLiteral("NOPRINT\n");
    return text;
}

const ColumnSetting* ColumnSettings::find(const QString& name) const {
    const auto it = columns_.constFind(name.toUpper());
    return it == columns_.constEnd() ? nullptr : &it.value();
}

} // namespace orv::tools
