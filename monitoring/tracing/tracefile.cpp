/*
 * Finds a server process's trace file in a dump folder, chooses the formatter program from
 * settings, search folders and the PATH, and runs that program as a child process with a fixed
 * argument list. The three functions share no state: FindTraceFile supplies the trace path and
 * TkprofProgram the program that RunTkprof is given.
 */
#include "monitoring/tracing/tracefile.h"

#include "core/settings/settingsstore.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <algorithm>

QString FindTraceFile(const QString& dumpDir, qint64 processId) {
    // An id of zero or below returns empty before any folder is read.
    if (processId <= 0) return {};
    QDir dir(dumpDir);
    // canonicalFilePath is empty for a folder that does not exist, so a missing folder gives no
    // file.
    const QString root = QFileInfo(dumpDir).canonicalFilePath();
    if (root.isEmpty()) return {};
    QStringList names = dir.entryList(QDir::Files | QDir::Hidden);
    // Names are sorted without regard to case and walked backwards, so of ora_1234_a.trc and
    // ora_1234_b.trc the b file is tried first.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    // The lookarounds make the id a whole number: for 123, ora_123.trc matches and ora_1234.trc
    // does not.
    const QRegularExpression whole(QStringLiteral("(?<![0-9])%1(?![0-9])").arg(processId));
    for (auto it = names.crbegin(); it != names.crend(); ++it) {
        if (!it->contains(whole)) continue;
        // The canonical path resolves links and is empty for a broken one, which then fails the
        // check below; the trailing "/" keeps a sibling folder such as dump2 from passing as dump.
        const QString path = QFileInfo(dir.filePath(*it)).canonicalFilePath();
        // a link leading out of the dump folder is not the session's trace
        if (path.startsWith(root + "/") && QFileInfo(path).isFile()) return path;
    }
    return {};
}

QString TkprofProgram(bool embeddedDatabase) {
    QString program;
    // When the key cannot be opened, program stays empty and the default name is used.
    if (auto key = orv::settings::RegKey::open({QStringLiteral("Settings"), QStringLiteral("Tools")}))
        program = key->readString(embeddedDatabase ? QStringLiteral("TkprofEmbedded")
                                                   : QStringLiteral("TkprofServer"));
    // An absolute setting is returned as it is, without checking that it exists.
    if (!program.isEmpty() && QFileInfo(program).isAbsolute()) return program;
    // A relative setting is kept and searched for like the default name.
    if (program.isEmpty())
        program = embeddedDatabase ? QStringLiteral("orvistor-tkprof") : QStringLiteral("tkprof");
    QStringList folders;
    const QString appDir = QCoreApplication::applicationDirPath();
    if (embeddedDatabase) {
        folders << appDir << appDir + "/../tools";
    } else {
        const QString home = qEnvironmentVariable("ORACLE_HOME");
        if (!home.isEmpty()) folders << home + "/bin";
    }
    // The kind's own folders are searched first, then the PATH. When both fail, the bare name is
    // returned, and QProcess reports the start failure later.
    QString found = QStandardPaths::findExecutable(program, folders);
    if (found.isEmpty()) found = QStandardPaths::findExecutable(program);
    return found.isEmpty() ? program : found;
}

bool RunTkprof(const QString& program, const QString& traceFile, const QString& outputFile) {
    QProcess p;
    p.setProgram(program);
    // An argument vector, not a command line, so paths with blanks stay single arguments.
    p.setArguments({traceFile, outputFile});
    // Merged channels let the failure message below hold the formatter's standard error as well.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start();
    if (!p.waitForStarted()) {
        qWarning().noquote() << "The trace formatter could not be started:" << program
                             << p.errorString();
        return false;
    }
    // -1 waits with no timeout, so the caller blocks until the formatter ends.
    p.waitForFinished(-1);
    // A crash and a nonzero exit code both count as failure.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning().noquote() << "The trace formatter" << program << "failed:"
                             << QString::fromLocal8Bit(p.readAll()).trimmed();
        return false;
    }
    return true;
}
