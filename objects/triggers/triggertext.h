// Statement texts of triggers: the DDL of a cached trigger, the create wizard's CREATE OR
// REPLACE TRIGGER, the recompile of an existing trigger from its description and body, enable,
// disable, rename and drop. No database here.
#pragma once

#include "core/managers/triggers.h"

#include <QString>
#include <QStringList>

// The body as the editor shows it: a call trigger (no BEGIN) gets "CALL " in front.
QString ShownTriggerBody(const QString& body);
QString TriggerBodyQuery(const QString& dictPrefix, const QString& owner, const QString& name);

// The DDL of a trigger record followed by its body lines, each line ended by LF; empty when the
// record was not found.
QString TriggerDDL(const TOTrigger& trigger, const QStringList& bodyLines);
// The same split into lines.
QStringList TriggerDDLLines(const TOTrigger& trigger, const QStringList& bodyLines);

// The events a trigger fires on, in the wizard's order.
enum TTriggerEvent : unsigned {
    teInsert = 1u << 0,
    teDelete = 1u << 1,
    teUpdate = 1u << 2,
    teCreate = 1u << 3,
    teAlter = 1u << 4,
    teDrop = 1u << 5,
    teServerError = 1u << 6,
    teLogOn = 1u << 7,
    teLogOff = 1u << 8,
    teStartUp = 1u << 9,
    teShutDown = 1u << 10,
};
inline constexpr unsigned kObjectEvents = teInsert | teDelete | teUpdate;

// " INSERT OR UPDATE ": each ticked event followed by " OR", the last two characters removed.
QString TriggerEventsText(unsigned events);
// "OF A,C" for the columns chosen; empty for none.
QString UpdateColumnsClause(const QStringList& columns);

enum class TTriggerParent : unsigned char { Table, Database };

// What the create wizard composes a trigger from.
struct TTriggerSpec {
    QString owner;
    QString name;
    QString timing; // BEFORE, AFTER or INSTEAD OF
    unsigned events = 0;
    QString columnClause;
    TTriggerParent parent = TTriggerParent::Table;
    QString parentOwner;
    QString parentName;
    bool rowLevel = false;
    QString whenText;
    QString body;
};
QString CreateTriggerStatement(const TTriggerSpec& spec);

// "CREATE OR REPLACE TRIGGER " + the description (its owner put before the name when missing),
// the WHEN clause, then the body lines.
QString ReplaceTriggerStatement(const QString& owner, const QString& name,
                                const QString& description, const QString& whenText,
                                const QStringList& bodyLines);

// Rename with a new name; otherwise enable or disable.
QString AlterTriggerStatement(const QString& owner, const QString& name, const QString& newName,
                              bool disable);
QString DropTriggerStatement(const QString& owner, const QString& name);
