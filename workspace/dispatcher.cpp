/*
 * Keeps one process-wide table that maps a node kind to the factory building its window, and
 * builds the caption for each kind's window. Registering a factory for a kind replaces any earlier
 * one. Registering an empty factory removes the kind. Lookups of an unknown kind give an empty
 * function, which callers test before calling it. Most captions end in " on " plus the database
 * text, and kinds not listed get an empty caption.
 */
#include "workspace/dispatcher.h"

#include "workspace/nodekinds.h"

#include <QHash>

namespace {
// A function-local static, so the table exists on first use whatever order the files' statics are
// set up in.
QHash<int, TWindowFactory>& registry() {
    static QHash<int, TWindowFactory> factories;
    return factories;
}
} // namespace

// An empty std::function cannot be called, so it is taken as a removal; HasWindowFactory then
// reports false for that kind.
void RegisterWindowFactory(int kind, TWindowFactory factory) {
    if (factory)
        registry().insert(kind, std::move(factory));
    else
        registry().remove(kind);
}

void UnregisterWindowFactory(int kind) {
    registry().remove(kind);
}

bool HasWindowFactory(int kind) {
    return registry().contains(kind);
}

// QHash::value returns a default-constructed, empty function for a missing kind; callers check it
// before calling.
TWindowFactory WindowFactoryOf(int kind) {
    return registry().value(kind);
}

QString WindowCaption(int kind, const QString& owner, const QString& name,
                      const QString& database) {
    using namespace NodeKind;
    // Example: kind Table, owner SCOTT, name EMP and database ORCL give "Table SCOTT.EMP on ORCL";
    // the create captions use only the database.
    const QString on = QStringLiteral(" on ") + database;
    const QString qualified = owner + QLatin1Char('.') + name;
    switch (kind) {
    case Schema:
        return "User [" + name + "]" + on;
    case SchemasFolder:
        return "Create User" + on;
    case Privileges:
        return QStringLiteral("Manage Privileges ");
    case TablesFolder:
        return "Create Table" + on;
    case Table:
        return "Table " + qualified + on;
    case ViewsFolder:
        return "Create View" + on;
    case View:
    case InvalidView:
        return "View " + qualified + on;
    case FunctionsFolder:
        return "Create Function" + on;
    case Function:
    case InvalidFunction:
        return "Function " + qualified + on;
    case ProceduresFolder:
        return "Create Procedure" + on;
    case Procedure:
    case InvalidProcedure:
        return "Procedure " + qualified + on;
    case PackagesFolder:
        return "Create Package" + on;
    case Package:
    case InvalidPackage:
        return "Package " + qualified + on;
    case Trigger:
    case InvalidTrigger:
        return "Trigger " + qualified + on;
    case TriggersFolder:
        return "Create Trigger" + on;
    case IndexesFolder:
        return "Create Index" + on;
    case Index:
        return "Index " + qualified + on;
    case Sessions:
        return QStringLiteral("Sessions");
    case Profiles:
        return "Profiles" + on;
    case Roles:
        return "Roles" + on;
    case Tablespaces:
        return "Tablespaces" + on;
    case Controlfiles:
        return "Controlfiles" + on;
    case Redologs:
        return "Redologs" + on;
    default:
        return QString();
    }
}
