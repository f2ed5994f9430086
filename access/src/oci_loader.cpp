/*
 * Loads one Oracle client library per process and resolves its entry points. Each home can have a
 * configured folder. candidatesLocked turns that folder, or for the default home ORACLE_HOME and
 * the bare names, into a list of files to try. clientFor tries these files in order and keeps the
 * first one that resolves every entry point, and it never unloads it. Later calls get the same
 * entry points when they ask for that home or for one whose candidate list is equal, and otherwise
 * get an error. The folders and the loaded client share one mutex, and every function here takes
 * it.
 */
#include "oci_loader.h"

#include "orv/access/error.h"
#include "orv/access/oracleclient.h"

#include <QDir>
#include <QLibrary>
#include <QMutex>
#include <QMutexLocker>
#include <array>

namespace orv::access {

namespace {

// Function-local statics are built on first call, so the mutex and folders exist whenever any
// caller first reaches them.
QMutex& lock() {
    static QMutex m;
    return m;
}

// Indexed by int(home); an empty or blank entry means no folder is configured for that home.
std::array<QString, 4>& folders() {
    static std::array<QString, 4> f;
    return f;
}

struct Loaded {
    QLibrary library;
    oci::OciApi api;
    OracleHome home = OracleHome::Default;
    QStringList candidates; // of the home it was loaded for
};

// Returned by reference so clientFor can store the one client; it stays null until a load
// succeeds.
Loaded*& loaded() {
    static Loaded* l = nullptr; // kept for the life of the process: a client cannot be unloaded
    return l;
}

// Used only in error messages; a value outside the switch yields an empty name.
QString homeName(OracleHome home) {
    switch (home) {
    case OracleHome::Default:
        return QStringLiteral("DEFAULT");
    case OracleHome::Home1:
        return QStringLiteral("HOME1");
    case OracleHome::Home2:
        return QStringLiteral("HOME2");
    case OracleHome::Home3:
        return QStringLiteral("HOME3");
    }
    return {};
}

// The library's file names, newest release first; 10.2's soname is the 10.1 one.
QStringList libraryNames() {
#if defined(Q_OS_WIN)
    return {QStringLiteral("oci.dll")};
#else
#if defined(Q_OS_MACOS)
    const QString base = QStringLiteral("libclntsh.dylib");
#else
    const QString base = QStringLiteral("libclntsh.so");
#endif
    QStringList names{base};
    // The unversioned name comes first. On Linux this gives libclntsh.so, then libclntsh.so.23.1
    // down to libclntsh.so.10.1, which is 8 names; Windows has only oci.dll.
    for (const char* v : {"23.1", "21.1", "19.1", "18.1", "12.1", "11.1", "10.1"})
        names << base + u'.' + QLatin1String(v);
    return names;
#endif
}

// The caller must hold lock(). A configured folder replaces every other place. Only the default
// home falls back to ORACLE_HOME/lib, ORACLE_HOME and the bare names. For example, with
// ORACLE_HOME=/opt/ora on Linux this gives 24 candidates, while a non-default home without a
// folder gives none.
QStringList candidatesLocked(OracleHome home) {
    QStringList searchFolders;
    const QString configured = folders()[int(home)].trimmed();
    if (!configured.isEmpty()) {
        searchFolders << QDir::cleanPath(configured);
    } else if (home == OracleHome::Default) {
        const QString oracleHome = qEnvironmentVariable("ORACLE_HOME").trimmed();
        if (!oracleHome.isEmpty())
            searchFolders << QDir::cleanPath(oracleHome + QStringLiteral("/lib"))
                          << QDir::cleanPath(oracleHome);
        // An empty folder yields the bare file name, which QLibrary looks up on the system's
        // library path.
        searchFolders << QString(); // the system loader's own path
    }
    QStringList out;
    for (const QString& folder : searchFolders)
        for (const QString& name : libraryNames())
            out << (folder.isEmpty() ? name : folder + u'/' + name);
    return out;
}

// Only the first missing name is kept, so the error names one entry point even when several are
// absent.
template <typename F> bool resolve(QLibrary& lib, const char* name, F& slot, QString* missing) {
    slot = reinterpret_cast<F>(lib.resolve(name));
    if (!slot && missing->isEmpty()) *missing = QString::fromLatin1(name);
    return slot != nullptr;
}

// Every entry point or none: a library lacking one is not a client this driver can use.
QString resolveAll(QLibrary& lib, oci::OciApi& a) {
    QString missing;
    resolve(lib, "OCIEnvNlsCreate", a.EnvNlsCreate, &missing);
    resolve(lib, "OCIHandleAlloc", a.HandleAlloc, &missing);
    resolve(lib, "OCIHandleFree", a.HandleFree, &missing);
    resolve(lib, "OCIDescriptorAlloc", a.DescriptorAlloc, &missing);
    resolve(lib, "OCIDescriptorFree", a.DescriptorFree, &missing);
    resolve(lib, "OCIAttrGet", a.AttrGet, &missing);
    resolve(lib, "OCIAttrSet", a.AttrSet, &missing);
    resolve(lib, "OCIParamGet", a.ParamGet, &missing);
    resolve(lib, "OCIErrorGet", a.ErrorGet, &missing);
    resolve(lib, "OCIServerAttach", a.ServerAttach, &missing);
    resolve(lib, "OCIServerDetach", a.ServerDetach, &missing);
    resolve(lib, "OCISessionBegin", a.SessionBegin, &missing);
    resolve(lib, "OCISessionEnd", a.SessionEnd, &missing);
    resolve(lib, "OCIPasswordChange", a.PasswordChange, &missing);
    resolve(lib, "OCIServerVersion", a.ServerVersion, &missing);
    resolve(lib, "OCIStmtPrepare2", a.StmtPrepare2, &missing);
    resolve(lib, "OCIStmtRelease", a.StmtRelease, &missing);
    resolve(lib, "OCIStmtGetBindInfo", a.StmtGetBindInfo, &missing);
    resolve(lib, "OCIStmtExecute", a.StmtExecute, &missing);
    resolve(lib, "OCIStmtFetch2", a.StmtFetch2, &missing);
    resolve(lib, "OCIBindByName", a.BindByName, &missing);
    resolve(lib, "OCIDefineByPos", a.DefineByPos, &missing);
    resolve(lib, "OCITransCommit", a.TransCommit, &missing);
    resolve(lib, "OCITransRollback", a.TransRollback, &missing);
    resolve(lib, "OCIBreak", a.Break, &missing);
    resolve(lib, "OCIReset", a.Reset, &missing);
    resolve(lib, "OCILobGetLength2", a.LobGetLength2, &missing);
    resolve(lib, "OCILobRead2", a.LobRead2, &missing);
    resolve(lib, "OCIDateTimeGetDate", a.DateTimeGetDate, &missing);
    resolve(lib, "OCIDateTimeGetTime", a.DateTimeGetTime, &missing);
    resolve(lib, "OCIDateTimeConstruct", a.DateTimeConstruct, &missing);
    return missing;
}

} // namespace

// This changes only where later loads look: a client that is already loaded stays in use.
void setClientFolder(OracleHome home, const QString& folder) {
    QMutexLocker guard(&lock());
    folders()[int(home)] = folder;
}

QString clientFolder(OracleHome home) {
    QMutexLocker guard(&lock());
    return folders()[int(home)];
}

QStringList clientCandidates(OracleHome home) {
    QMutexLocker guard(&lock());
    return candidatesLocked(home);
}

QString loadedClientFile() {
    QMutexLocker guard(&lock());
    return loaded() ? loaded()->library.fileName() : QString();
}

namespace oci {

const OciApi& clientFor(OracleHome home) {
    QMutexLocker guard(&lock());
    // The list is built before the loaded check, because another home is accepted only when its
    // list equals the one recorded at load.
    const QStringList candidates = candidatesLocked(home);
    if (Loaded* l = loaded()) {
        // Another home may share the loaded client when it names the same places.
        if (l->home == home || l->candidates == candidates) return l->api;
        throw DatabaseError(
            0, QStringLiteral("The Oracle client of home %1 (%2) is already loaded in this program, "
                              "and a program can use only one client: restart the program to "
                              "connect through home %3")
                   .arg(homeName(l->home), l->library.fileName(), homeName(home)));
    }
    // Only a non-default home with no folder reaches this, because the default home always
    // includes the bare names.
    if (candidates.isEmpty())
        throw DatabaseError(0, QStringLiteral("No Oracle client folder is set for home %1: set "
                                              "it in the settings, or choose another home")
                                   .arg(homeName(home)));
    // This holds the last library that loaded but lacked an entry point; files that fail to load
    // are skipped without a note.
    QString refused;
    for (const QString& file : candidates) {
        // The unique_ptr frees each failed attempt at continue; only a fully resolved library is
        // released into loaded().
        auto l = std::make_unique<Loaded>();
        l->library.setFileName(file);
        if (!l->library.load()) continue;
        const QString missing = resolveAll(l->library, l->api);
        if (!missing.isEmpty()) {
            refused = QStringLiteral(" (%1 lacks %2)").arg(l->library.fileName(), missing);
            l->library.unload();
            continue;
        }
        l->home = home;
        l->candidates = candidates;
        // The pointer is never deleted, so the api reference handed out stays valid for the life
        // of the process.
        loaded() = l.release();
        return loaded()->api;
    }
    throw DatabaseError(0, QStringLiteral("Oracle client library not found for home %1%2; "
                                          "searched: %3. Install the Instant Client \"Basic\" "
                                          "package or a full client, and set its folder in the "
                                          "settings or on the system's library path")
                               .arg(homeName(home), refused, candidates.join(QStringLiteral(", "))));
}

} // namespace oci

} // namespace orv::access
