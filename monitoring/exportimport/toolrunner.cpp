/*
 * Starts an external utility through QProcess with an argument vector, blocks until it exits, and
 * picks which program to run. For the run, a user id argument can be moved into an owner-only
 * parameter file. UtilityProgram prefers a path stored under Settings/Utilities, chosen by
 * embedded or server and by export or import, and otherwise falls back to defaultProgram's search.
 * A TUserIdParfile must outlive the RunAndWait call that uses its arguments, because its
 * destructor deletes the file and its folder.
 */
#include "toolrunner.h"

#include "commandline.h"
#include "core/settings/settingsstore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

int RunAndWait(const QString& program, const QStringList& arguments, bool showWindow,
               const QString& folder, QString* startError) {
    QProcess process;
    if (!folder.isEmpty()) process.setWorkingDirectory(folder);
    process.setProgram(program);
    process.setArguments(arguments);
    // Forwarded channels pass the child's output to this process's own stdout and stderr. Merged
    // channels fold stderr into stdout, so the single null-device redirect below discards both.
    process.setProcessChannelMode(showWindow ? QProcess::ForwardedChannels
                                             : QProcess::MergedChannels);
    if (!showWindow) process.setStandardOutputFile(QProcess::nullDevice());
    // Standard input is the null device, so a utility that prompts for input reads end of file
    // instead of blocking.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start();
    // A timeout of -1 waits without limit. Only a start failure fills startError, which lets
    // callers tell it apart from a crash, since both return -1.
    if (!process.waitForStarted(-1)) {
        if (startError) *startError = process.errorString();
        return -1;
    }
    process.waitForFinished(-1);
    // A crash returns -1 like a start failure, but leaves startError untouched.
    if (process.exitStatus() != QProcess::NormalExit) return -1;
    return process.exitCode();
}

TUserIdParfile::TUserIdParfile(const QStringList& arguments, const QString& user,
                               const QString& password, const QString& database)
    : arguments_(arguments) {
    // With no user id argument the arguments stay as given, and the object still reports ok.
    const int at = UserIdArgument(arguments);
    if (at < 0) {
        ok_ = true; // nothing to hide; the utility asks
        return;
    }
    QString id = UserIdOf(arguments.at(at)).trimmed();
    // An id wrapped whole in double quotes is unwrapped so the split below sees the bare text. A
    // single quote character is shorter than two and is kept.
    if (id.size() >= 2 && id.startsWith(u'"') && id.endsWith(u'"')) id = id.mid(1, id.size() - 2);
    // The password goes in only for the user and database it belongs to.
    const qsizetype atSign = id.lastIndexOf(u'@');
    // The split is at the last @, so for u@a@b the user is u@a and the database is b.
    const QString idUser = (atSign >= 0 ? id.left(atSign) : id).trimmed();
    const QString idBase = atSign >= 0 ? id.mid(atSign + 1).trimmed() : QString();
    // Example: id u@db with user U and database db becomes u/secret@db, where the user is compared
    // case-insensitively and the database exactly. An id that already holds a slash, or names
    // another database, is written as given without the password.
    if (!idUser.contains(u'/') && idUser.compare(user, Qt::CaseInsensitive) == 0 &&
        idBase == database)
        id = idUser + u'/' + password + u'@' + idBase;
    // The id is written inside double quotes on one line, so a quote or a line break would change
    // the file's meaning. ok_ stays false and the caller refuses to run.
    if (id.contains(u'"') || id.contains(u'\n')) return; // cannot be written safely

    // A private folder (owner only), and the file made owner-only before anything is written.
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/orvistor-util-XXXXXX"));
    if (!dir.isValid()) return;
    // Auto-removal is off because QTemporaryDir would delete the folder when this local goes out
    // of scope. The destructor removes it instead.
    dir.setAutoRemove(false);
    folder_ = dir.path();
    QFile::setPermissions(folder_,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    path_ = folder_ + QStringLiteral("/userid.par");
    QFile file(path_);
    // NewOnly fails if the file already exists, so no existing file is reused. On any failure from
    // here ok_ stays false, and the destructor still removes the folder.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(QStringLiteral("userid=\"%1\"\n").arg(id).toUtf8());
    file.close();
    // Only the user id argument is replaced, and it keeps its position in the list.
    arguments_[at] = QStringLiteral("parfile=") + path_;
    ok_ = true;
}

TUserIdParfile::~TUserIdParfile() {
    // Both paths are set only once the folder exists, so an object that needed no file removes
    // nothing.
    if (!path_.isEmpty()) QFile::remove(path_);
    if (!folder_.isEmpty()) QDir(folder_).removeRecursively();
}

namespace {

const QStringList kUtilitiesKey{QStringLiteral("Settings"), QStringLiteral("Utilities")};

QString valueName(TUtility utility, bool embedded) {
    return QLatin1String(embedded ? "Embedded" : "Server") +
           QLatin1String(utility == TUtility::Export ? "Export" : "Import");
}

QString defaultProgram(TUtility utility, bool embedded) {
    if (embedded) {
        const QString name = utility == TUtility::Export ? QStringLiteral("orvistor-exp")
                                                         : QStringLiteral("orvistor-imp");
        // Installed beside the program, or in the build tree's tools folder.
        const QString here = QCoreApplication::applicationDirPath();
        // The program's own folder is checked first, then ../tools beside it. If neither holds an
        // executable, the bare name is returned for the system's program search.
        for (const QString& dir : {here, here + QStringLiteral("/../tools")}) {
            const QFileInfo f(dir + u'/' + name);
            if (f.isExecutable()) return f.canonicalFilePath();
        }
        return name;
    }
    const QString name =
        utility == TUtility::Export ? QStringLiteral("exp") : QStringLiteral("imp");
    const QString home = qEnvironmentVariable("ORACLE_HOME");
    // ORACLE_HOME/bin is used only when it holds an executable of that name. Otherwise the bare
    // exp or imp name is returned.
    if (!home.isEmpty() && QFileInfo(home + QStringLiteral("/bin/") + name).isExecutable())
        return home + QStringLiteral("/bin/") + name;
    return name;
}

} // namespace

QString UtilityProgram(TUtility utility, bool embedded) {
    // A non-blank stored value, trimmed, overrides the default. A missing key or a blank value
    // falls back to the search.
    if (const auto key = orv::settings::RegKey::open(kUtilitiesKey)) {
        const QString stored = key->readString(valueName(utility, embedded)).trimmed();
        if (!stored.isEmpty()) return stored;
    }
    return defaultProgram(utility, embedded);
}

void SetUtilityProgram(TUtility utility, bool embedded, const QString& program) {
    // The value is stored as given; UtilityProgram trims it when reading.
    orv::settings::RegKey::create(kUtilitiesKey).writeString(valueName(utility, embedded), program);
}
