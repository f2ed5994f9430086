/*
 * Builds the SQL*Plus-style feedback line shown after a statement runs. outcomeText decides first
 * by statement type, which covers DML row counts, commit, rollback and PL/SQL. For other types it
 * goes by up to eight leading words from leadingWords. CREATE, ALTER, DROP and TRUNCATE take the
 * object kind from objectKind. firstWord and isSqlVerb give callers the same leading-word view for
 * classifying input.
 */
#include "outcome.h"

#include "orv/access/script.h"

#include <QHash>
#include <QStringList>

namespace orv::tools {

using access::leadingWords;
using access::StatementType;

namespace {

// For example, 1 gives "1 row created." and 3 gives "3 rows created."
QString plural(qint64 n, const char* what) {
    return QStringLiteral("%1 %2 %3.")
        .arg(n)
        .arg(n == 1 ? QStringLiteral("row") : QStringLiteral("rows"))
        .arg(QLatin1String(what));
}

// The object kind of CREATE / ALTER / DROP, as SQL*Plus names it: "Table", "Package body".
QString objectKind(const QStringList& w) {
    // Word 0 is the verb, so the kind search starts at word 1 and steps past OR REPLACE.
    int k = 1;
    if (k + 1 < w.size() && w[k] == u"OR" && w[k + 1] == u"REPLACE") k += 2;
    static const QStringList skipped = {"EDITIONABLE", "NONEDITIONABLE", "GLOBAL",    "TEMPORARY",
                                        "UNIQUE",      "BITMAP",         "PUBLIC",    "FORCE",
                                        "NOFORCE",     "SHARED",         "PRIVATE",   "BIGFILE",
                                        "SMALLFILE",   "UNDO",           "EDITIONING"};
    // Modifiers are skipped until the kind word appears. For "CREATE OR REPLACE EDITIONABLE
    // PACKAGE BODY p" the search stops at PACKAGE, and BODY then gives "Package body".
    while (k < w.size() && skipped.contains(w[k]))
        ++k;
    // With no kind word the result is empty, and outcomeText falls back to "Statement processed."
    if (k >= w.size()) return QString();
    const QString& kind = w[k];
    const QString next = k + 1 < w.size() ? w[k + 1] : QString();
    if ((kind == u"PACKAGE" || kind == u"TYPE") && next == u"BODY")
        return kind.left(1) + kind.mid(1).toLower() + QStringLiteral(" body");
    if (kind == u"DATABASE" && next == u"LINK") return QStringLiteral("Database link");
    if (kind == u"MATERIALIZED" && next == u"VIEW") return QStringLiteral("Materialized view");
    // Only the first letter stays upper case, so "TABLESPACE" becomes "Tablespace".
    return kind.left(1) + kind.mid(1).toLower();
}

} // namespace

QString firstWord(const QString& statement) {
    const QStringList w = leadingWords(statement, 1);
    return w.isEmpty() ? QString() : w[0];
}

bool isSqlVerb(const QString& w) {
    static const QStringList verbs = {
        "SELECT",    "INSERT",       "UPDATE", "DELETE",    "MERGE",   "CREATE", "ALTER",
        "DROP",      "TRUNCATE",     "GRANT",  "REVOKE",    "COMMENT", "COMMIT", "ROLLBACK",
        "SAVEPOINT", "SET",          "LOCK",   "RENAME",    "ANALYZE", "AUDIT",  "NOAUDIT",
        "EXPLAIN",   "CALL",         "WITH",   "FLASHBACK", "PURGE",   "BEGIN",  "DECLARE",
        "ASSOCIATE", "DISASSOCIATE", "VALUES"};
    // contains compares case-sensitively, so w must be upper case to match.
    return verbs.contains(w);
}

QString outcomeText(const QString& statement, StatementType type, qint64 rows) {
    // A kind word beyond the eighth word is not seen, and the result falls back to "Statement
    // processed."
    const QStringList w = leadingWords(statement, 8);
    const QString verb = w.isEmpty() ? QString() : w[0];
    // The statement type takes precedence; any type not listed falls through to the checks on the
    // leading words.
    switch (type) {
    case StatementType::Insert:
        return plural(rows, "created");
    case StatementType::Update:
        return plural(rows, "updated");
    case StatementType::Delete:
        return plural(rows, "deleted");
    case StatementType::Merge:
        return plural(rows, "merged");
    case StatementType::Commit:
        return QStringLiteral("Commit complete.");
    case StatementType::Rollback:
        return QStringLiteral("Rollback complete.");
    case StatementType::PlSql:
        return QStringLiteral("PL/SQL procedure successfully completed.");
    default:
        break;
    }
    if (verb == u"GRANT") return QStringLiteral("Grant succeeded.");
    if (verb == u"REVOKE") return QStringLiteral("Revoke succeeded.");
    if (verb == u"COMMENT") return QStringLiteral("Comment created.");
    if (verb == u"RENAME") return QStringLiteral("Table renamed.");
    if (verb == u"SAVEPOINT") return QStringLiteral("Savepoint created.");
    if (verb == u"LOCK") return QStringLiteral("Table(s) Locked.");
    if (verb == u"AUDIT") return QStringLiteral("Audit succeeded.");
    if (verb == u"NOAUDIT") return QStringLiteral("Noaudit succeeded.");
    if (verb == u"EXPLAIN") return QStringLiteral("Explained.");
    if (verb == u"CALL") return QStringLiteral("Call completed.");
    if (verb == u"PURGE") return QStringLiteral("Purge complete.");
    if (verb == u"FLASHBACK") return QStringLiteral("Flashback complete.");
    if (verb == u"SET" && w.size() > 1) {
        if (w[1] == u"TRANSACTION") return QStringLiteral("Transaction set.");
        if (w[1] == u"ROLE") return QStringLiteral("Role set.");
        // The prefix test accepts both CONSTRAINT and CONSTRAINTS.
        if (w[1].startsWith(QLatin1String("CONSTRAINT"))) return QStringLiteral("Constraint set.");
    }
    if (verb == u"ANALYZE" && w.size() > 1)
        return w[1].left(1) + w[1].mid(1).toLower() + QStringLiteral(" analyzed.");
    if (verb == u"CREATE" || verb == u"ALTER" || verb == u"DROP" || verb == u"TRUNCATE") {
        QString kind = objectKind(w);
        if (kind.isEmpty()) return QStringLiteral("Statement processed.");
        static const QHash<QString, QString> done = {{"CREATE", "created"},
                                                     {"ALTER", "altered"},
                                                     {"DROP", "dropped"},
                                                     {"TRUNCATE", "truncated"}};
        // For example, "DROP INDEX i" gives "Index dropped." and "TRUNCATE TABLE t" gives "Table
        // truncated."
        return kind + u' ' + done.value(verb) + u'.';
    }
    // Also reached by a SET whose second word is not TRANSACTION, ROLE or CONSTRAINT…, and by a
    // bare ANALYZE.
    return QStringLiteral("Statement processed.");
}

} // namespace orv::tools
