// orvistor-sql --extract=SCHEMA: writes a schema's DDL (and optionally its rows) into a script
// file with the same extraction the Extract DDL wizard runs.
#pragma once

#include "runner.h"

#include <QString>
#include <QTextStream>

namespace orv::tools {

struct ExtractArgs {
    QString schema; // as the dictionary holds it
    bool withData = false;
    bool withIndexes = true;
    bool constraintNames = true;
    bool withStorage = false;
};

// Connects, extracts into the file and reports "n objects, m rows written to FILE" on out.
// 0 on success, 1 when the file could not be written, 2 when the logon failed.
int runExtract(const Logon& logon, const ExtractArgs& args, const QString& file, QTextStream& out,
               QTextStream& err);

} // namespace orv::tools
