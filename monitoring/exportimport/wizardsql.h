// The dictionary queries of the export and import wizards.
#pragma once

#include <QString>

// The users offered as owners, as FROM and TO users: every user not named SYS...
QString WizardUsersSql();
// The tables offered for export: of one owner, or of every owner when it is empty.
QString WizardTablesSql(const QString& owner);
