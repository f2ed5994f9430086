// Trigger operations on a database: the body and DDL of a trigger, creating one from the
// wizard's choices, recompiling one from its body, enabling, disabling and dropping. Outcomes go
// to the caller's output log; no widgets.
#pragma once

#include "objects/code/codetext.h"
#include "objects/triggers/triggertext.h"

class TBaseClass;
class IOutputLog;

// One entry per row of the trigger view: the body, with "CALL " before a call trigger's; with a
// log, "Statement complete (s sec.)" in green.
QStringList GetTriggerBody(TBaseClass* manager, const QString& owner, const QString& name,
                           IOutputLog* log = nullptr);
QString GetTriggerDDL(TBaseClass* manager, const TOTrigger& trigger);
QStringList GetTriggerDDLLines(TOTriggers* triggers, const QString& owner, const QString& name);

// Runs the composed CREATE OR REPLACE TRIGGER; the first compile error with its position, or
// "Compiled successfully", or the server's error when the statement failed without errors.
TErrorPosition CreateTrigger(TBaseClass* manager, const TTriggerSpec& spec, IOutputLog* log);
// Recompiles an existing trigger from its description and the edited body. Success shows
// "Statement completed"; a failure its first compile error or the server's error.
TErrorPosition ReplaceTrigger(TBaseClass* manager, const QString& owner, const QString& name,
                              const QString& description, const QString& whenText,
                              const QStringList& bodyLines, IOutputLog* log);
bool AlterTrigger(TBaseClass* manager, const QString& owner, const QString& name,
                  const QString& newName, bool disable, IOutputLog* log);
bool DropTrigger(TBaseClass* manager, const QString& owner, const QString& name, IOutputLog* log);
