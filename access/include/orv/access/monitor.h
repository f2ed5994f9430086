// Every statement any session of the program sends, with its time. Secrets are masked first.
#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

namespace orv::access {

class StatementMonitor : public QObject {
    Q_OBJECT
public:
    static StatementMonitor* instance();
    // Called by the drivers; the text is masked before the signal goes out.
    void report(const QString& statement);

    // Every password becomes "*****": after IDENTIFIED BY (also VALUES, REPLACE), in
    // user/password@server and CONNECT user/password, and in string literals that build such a
    // statement. Read as the engine's tokens, so comments and line breaks do not hide one.
    static QString maskSecrets(const QString& statement);
    // The same; *position, an offset in the statement, becomes the offset of that place in the
    // masked text (the start of the mask when it fell inside a password).
    static QString maskSecrets(const QString& statement, int* position);
    // Not to be kept (the query history), even masked: the text holds a password, builds one in a
    // literal, ends at IDENTIFIED BY, or cannot be read and mentions IDENTIFIED.
    static bool holdsSecret(const QString& statement);

signals:
    void statementSent(const QString& maskedText, const QDateTime& when);

private:
    StatementMonitor() = default;
};

} // namespace orv::access
