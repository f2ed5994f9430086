#include "objects/extract/core/schemaconstraints.h"

#include "core/managers/tables.h"

namespace orv::extract {

namespace {

QString quoted(const QString& name) {
    return QLatin1Char('"') + name + QLatin1Char('"');
}

} // namespace

// The referenced constraint is joined by owner as well as by name, or a key of the same name in
// another schema would be counted too. Pairs come ordered by the referenced column's position so
// a key's two column lists keep their order.
QString SchemaConstraintsSql() {
    return QStringLiteral(
        "select decode(a.constraint_type,\n"
        "  'P','PRIMARY KEY(\"'||c.column_name||'\")',\n"
        "  'C', 'CHECK', 'R','FOREIGN KEY(',\n"
        "  'U','UNIQUE(\"'||c.column_name||'\")', a.constraint_type),\n"
        "  a.search_condition,  uu.ya, c.column_name, a.table_name, a.constraint_name,\n"
        "  decode(a.constraint_type, 'P', 0, 'U', 1, 'C', 2, 'O', 3, 'R', 4, 5), c.position,\n"
        "  a.constraint_type, f.owner, f.table_name, f.column_name, c.position, f.position,\n"
        "  a.delete_rule\n"
        "from all_constraints a, all_cons_columns c, all_cons_columns f,\n"
        "( select a.constraint_name, count(a.constraint_name) ya from\n"
        "    all_constraints a, all_cons_columns c, all_cons_columns f\n"
        "  where a.owner = :powner \n"
        "    and a.owner = c.owner and a.constraint_name = c.constraint_name\n"
        "    and a.r_owner = f.owner(+) and a.r_constraint_name = f.constraint_name(+)\n"
        "  group by a.constraint_name\n"
        ") uu\n"
        "where a.owner = :powner\n"
        "and a.owner = c.owner and a.constraint_name = c.constraint_name\n"
        "and a.r_owner = f.owner(+) and a.r_constraint_name = f.constraint_name(+)\n"
        "and uu.constraint_name = a.constraint_name\n"
        "order by 7,6,8,14");
}

QStringList SchemaConstraintStatements(const QList<TSchemaConstraintRow>& rows,
                                       const QString& owner, bool withNames) {
    QStringList out;
    const qsizetype n = rows.size();
    for (qsizetype at = 0; at < n; ++at) {
        const TSchemaConstraintRow& first = rows.at(at);
        const QString condition = first.searchCondition.trimmed();
        const bool foreign = first.type == QLatin1String("R");
        QString line = QStringLiteral(" ALTER TABLE ") + quoted(owner) + QLatin1Char('.') +
                       quoted(first.table) + QStringLiteral(" ADD ");
        if (withNames) line += QStringLiteral("CONSTRAINT ") + quoted(first.name) + QLatin1Char(' ');

        if (!condition.isEmpty()) {
            line += first.head + QLatin1Char('(') + condition + QLatin1Char(')');
        } else if (!foreign) {
            line += first.head;
        }
        // A foreign key's rows pair every local column with every referenced one: each list
        // takes a column once, in the order the rows bring them.
        QStringList locals, refs;
        const auto addPair = [&](const TSchemaConstraintRow& r) {
            const QString local = quoted(r.column), ref = quoted(r.refColumn);
            if (!locals.contains(local)) locals.append(local);
            if (!refs.contains(ref)) refs.append(ref);
        };
        if (foreign && condition.isEmpty()) addPair(first);

        for (int i = 1; i < first.groupSize && at + 1 < n; ++i) {
            const TSchemaConstraintRow& r = rows.at(++at);
            if (!condition.isEmpty()) continue; // a condition names its columns itself
            if (foreign) {
                addPair(r);
            } else if (r.head != QLatin1String("CHECK")) {
                line.chop(1);
                line += QStringLiteral(",\"") + r.column + QStringLiteral("\")");
            }
        }
        if (foreign && condition.isEmpty())
            line += QStringLiteral("FOREIGN KEY(") + locals.join(QLatin1Char(',')) +
                    QStringLiteral(") REFERENCES ") + quoted(first.refOwner) + QLatin1Char('.') +
                    quoted(first.refTable) + QStringLiteral(" (") + refs.join(QLatin1Char(',')) +
                    QLatin1Char(')') + OnDeleteClause(first.deleteRule);
        out.append(line + QLatin1Char(';'));
    }
    return out;
}

} // namespace orv::extract
