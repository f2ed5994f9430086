// Where the Oracle client library is looked for. One folder per home choice of the connect
// dialog (a setting the program passes in at start); a process loads one client, so a home whose
// library differs from the one already loaded is refused.
#pragma once

#include "orv/access/session.h"

#include <QString>
#include <QStringList>

namespace orv::access {

// The folder holding the client library for a home (Instant Client's folder, or a full
// client's lib folder); empty: the default search (ORACLE_HOME/lib, then the system's loader
// path) for the default home, nothing for the others.
void setClientFolder(OracleHome home, const QString& folder);
QString clientFolder(OracleHome home);

// The library files tried, in order, for a home: each versioned name in the folder or on the
// loader's path.
QStringList clientCandidates(OracleHome home);

// The file of the client loaded in this process, empty when none is.
QString loadedClientFile();

} // namespace orv::access
