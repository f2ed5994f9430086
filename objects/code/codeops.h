// Stored-code operations on a database: reading an object's source as a CREATE OR REPLACE text,
// the compile report (run the text, recompile, show the first error or success), and dropping.
// Outcomes go to the caller's output log; no widgets.
#pragma once

#include "objects/code/codetext.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringList>

class TBaseClass;
class IOutputLog;

// The first row of the errors view for one object.
struct TCompileError {
    bool Found = false;
    int Line = 0;
    int Position = 0;
    QString Text;
};
TCompileError FirstCompileError(TBaseClass* manager, const QString& owner, const QString& name,
                                const QString& typeWord);

// Ends a compile: the object's first error in red with its line and position; with none,
// "Compiled successfully (s sec.)." in green when the statements succeeded, and otherwise the
// failing statement's error left in red as the caller wrote it. Seconds run from clock's start.
TErrorPosition ReportCompileOutcome(TBaseClass* manager, const QString& owner, const QString& name,
                                    const QString& typeWord, bool statementsSucceeded,
                                    const QElapsedTimer& clock, IOutputLog* log);

// The source as the lines of a ready-to-run CREATE OR REPLACE text; with a log,
// "Statement complete (s sec.)" in green.
QStringList GetCodeSource(TBaseClass* manager, TCodeKind kind, const QString& owner,
                          const QString& name, IOutputLog* log = nullptr);

// Runs the text (line ends made LF), recompiles the object and reports as ReportCompileOutcome.
TErrorPosition CompileReport(TBaseClass* manager, TCodeKind kind, const QString& owner,
                             const QString& name, const QString& text, IOutputLog* log);

// "drop procedure "OWNER"."NAME"" and the like; true when it succeeded.
bool DropCode(TBaseClass* manager, TCodeKind kind, const QString& owner, const QString& name,
              IOutputLog* log);
