#include "orv/access/monitor.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace orv::access {

StatementMonitor* StatementMonitor::instance() {
    static StatementMonitor* monitor = [] {
        auto* m = new StatementMonitor;
        // Made by whichever thread reports first; it belongs with the application's thread.
        if (auto* app = QCoreApplication::instance()) m->moveToThread(app->thread());
        return m;
    }();
    return monitor;
}

void StatementMonitor::report(const QString& statement) {
    emit statementSent(maskSecrets(statement), QDateTime::currentDateTime());
}

namespace {

const QString kMask = QStringLiteral("*****");

// A password as it may be written: a quoted word (either quote, doubled quotes inside) or a run
// of characters up to a blank or ";".
const QString kSecret = QStringLiteral(R"(("(?:[^"]|"")*"?|'(?:[^']|'')*'?|[^\s;]+))");

} // namespace

QString StatementMonitor::maskSecrets(const QString& statement) {
    QString text = statement;

    // IDENTIFIED BY pw, IDENTIFIED BY VALUES 'hash', and the old password after REPLACE.
    static const QRegularExpression identified(
        QStringLiteral(R"(\bIDENTIFIED\s+BY\s+(?:VALUES\s+)?)") + kSecret +
            QStringLiteral(R"((?:\s+REPLACE\s+)") + kSecret + QStringLiteral(")?"),
        QRegularExpression::CaseInsensitiveOption);
    // user/password@server: the password runs to the last "@" of the word, so it may hold "/" or
    // "@" itself.
    static const QRegularExpression logon(
        QStringLiteral(R"((?<![\w$#/.*])((?:"[^"\s]+"|[A-Za-z][\w$#]*))/(?!\*)(\S+)@(?=[^\s@]))"));
    // CONNECT user/password without a server.
    static const QRegularExpression connect(
        QStringLiteral(
            R"(^(\s*CONN(?:E(?:C(?:T)?)?)?\s+(?:"[^"]+"|[^\s/]+)/)(\S+?)(?=@[^\s@]*(?:\s|;|$)|\s|;|$))"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);

    auto replaceGroups = [&](const QRegularExpression& re, QList<int> groups) {
        QString out;
        int last = 0;
        auto it = re.globalMatch(text);
        while (it.hasNext()) {
            const auto m = it.next();
            for (int g : groups) {
                if (m.capturedStart(g) < 0) continue;
                out += QStringView(text).mid(last, m.capturedStart(g) - last);
                out += kMask;
                last = m.capturedEnd(g);
            }
        }
        if (last == 0) return;
        out += QStringView(text).mid(last);
        text = out;
    };
    replaceGroups(identified, {1, 2});
    replaceGroups(connect, {2});
    replaceGroups(logon, {2});
    return text;
}

} // namespace orv::access
