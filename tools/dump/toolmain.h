// The two programs' runs from their words to their exit status, shared so that each main() is a
// line and the checks on parameters are the same in both.
#pragma once

#include <QStringList>
#include <QTextStream>

namespace orv::dump {

int RunExport(const QStringList& words, QTextStream& out);
int RunImport(const QStringList& words, QTextStream& out);

} // namespace orv::dump
