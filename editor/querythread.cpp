#include "editor/querythread.h"

#include "editor/sqltext.h"
#include "orv/access/session.h"

namespace {
orv::access::DatabaseError cancelledError() {
    return orv::access::DatabaseError(
        1013, QStringLiteral("ORA-01013: user requested cancel of current operation"));
}
} // namespace

TQueryThread::TQueryThread(bool isSelect, orv::access::Query* query, QObject* parent)
    : QThread(parent), FIsSelect(isSelect), FQuery(query) {}

TQueryThread::~TQueryThread() {
    // Never freed while running: the owner interrupts and waits first.
    wait();
}

void TQueryThread::cancel() {
    cancel_ = true;
    if (FQuery && FQuery->session()) FQuery->session()->breakExecution();
}

void TQueryThread::run() {
    QElapsedTimer clock;
    clock.start();
    try {
        if (!FQuery) throw orv::access::DatabaseError(0, QStringLiteral("No statement to run"));
        orv::access::Session* session = FQuery->session();
        // The editor's own session connects on first use, here, so a slow logon does not hold
        // the window.
        if (session && !session->isConnected()) {
            try {
                session->connect();
            } catch (const orv::access::DatabaseError& e) {
                // A logon failure points at no spot of the editor's text.
                emit failed(e.message(), -1);
                return;
            }
        }
        if (cancel_) throw cancelledError();
        if (FIsSelect)
            FQuery->open();
        else
            FQuery->execute();
        // A cancel that came after the statement ended changes nothing.
        const QString elapsed = QStringLiteral(" rows. (") + ElapsedText(clock.elapsed()) + u')';
        if (FQuery->isOpen())
            emit succeeded(QStringLiteral("Fetched ") + QString::number(FQuery->recordCount()) +
                               elapsed,
                           true);
        else
            emit succeeded(QStringLiteral("Affected ") + QString::number(FQuery->rowsAffected()) +
                               elapsed,
                           false);
    } catch (const orv::access::DatabaseError& e) {
        // An offset belongs to the statement text only when the statement itself failed.
        emit failed(e.message(), e.offset());
    } catch (const std::exception& e) {
        emit failed(QString::fromUtf8(e.what()), -1);
    }
}
