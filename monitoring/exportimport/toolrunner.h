// Runs an external utility and waits for it: an argument vector handed to the program directly
// (no shell), the user id in a parameter file that only the owner can read, in a private
// temporary folder removed when the run ends.
#pragma once

#include <QString>
#include <QStringList>

// Starts the program with the arguments in the folder (default: the current one) and blocks until
// it ends. With showWindow its output goes to the program's own standard output and error (the
// console it was started from); otherwise it is discarded. A program that cannot be started returns
// at once with the reason in startError. Returns the exit status, -1 when it did not start or
// crashed.
int RunAndWait(const QString& program, const QStringList& arguments, bool showWindow,
               const QString& folder = QString(), QString* startError = nullptr);

// The arguments with the user id moved into a parameter file: the argument at UserIdArgument is
// replaced by "parfile=<file>", the file holding userid="user/password@database". When the user
// id names another user or database than the one the password belongs to, the password is not
// added (the utility asks for it). The file lives while the object does.
class TUserIdParfile {
public:
    TUserIdParfile(const QStringList& arguments, const QString& user, const QString& password,
                   const QString& database);
    ~TUserIdParfile();
    TUserIdParfile(const TUserIdParfile&) = delete;
    TUserIdParfile& operator=(const TUserIdParfile&) = delete;

    bool ok() const { return ok_; }
    QStringList arguments() const { return arguments_; }
    QString path() const { return path_; }

private:
    QString folder_;
    QString path_;
    QStringList arguments_;
    bool ok_ = false;
};

// The programs the wizards run, settings per database kind: for embedded databases the
// program's own orvistor-exp / orvistor-imp, for servers the Oracle home's exp / imp.
enum class TUtility { Export, Import };
QString UtilityProgram(TUtility utility, bool embedded);
void SetUtilityProgram(TUtility utility, bool embedded, const QString& program);
