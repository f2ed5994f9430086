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

    // The word after IDENTIFIED BY and the password of user/password@server become "*****".
    static QString maskSecrets(const QString& statement);

signals:
    void statementSent(const QString& maskedText, const QDateTime& when);

private:
    StatementMonitor() = default;
};

} // namespace orv::access
