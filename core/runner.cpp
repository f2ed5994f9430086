#include "core/runner.h"

#include "core/busy.h"
#include "core/dialogs.h"
#include "core/ioutputlog.h"
#include "core/orabase.h"
#include "orv/access/error.h"
#include "orv/access/script.h"

#include <QElapsedTimer>
#include <QLocale>
#include <optional>

using orv::access::DatabaseError;
using orv::access::Query;

namespace {
orv::access::Session* sessionOf(TBaseClass* manager) {
    return manager ? manager->session() : nullptr;
}

QString messageOf(const std::exception& e) {
    if (auto* db = dynamic_cast<const DatabaseError*>(&e)) return db->message();
    return QString::fromUtf8(e.what());
}

const QString unknownError = QStringLiteral("Unknown error");
} // namespace

QString FormatSeconds(qint64 milliseconds) {
    QString s = QString::number(double(milliseconds) / 1000.0, 'g', 15);
    const QString point = QLocale().decimalPoint();
    if (point != QLatin1String(".")) s.replace(QLatin1Char('.'), point);
    return s;
}

QString CompletedText(qint64 milliseconds) {
    return QStringLiteral("Statement completed. (") + FormatSeconds(milliseconds) +
           QStringLiteral(" sec.)");
}

bool ExecStatement(TBaseClass* manager, const QString& text, IOutputLog* log, bool debug) {
    Query query(sessionOf(manager));
    if (debug) query.setDebug(true);
    BusyScope busy;
    query.setSql(text);
    QElapsedTimer clock;
    clock.start();
    try {
        query.execute();
    } catch (const DatabaseError& e) {
        if (log) WriteLog(e.message(), log, clRed);
        return false;
    }
    if (log) WriteLog(CompletedText(clock.elapsed()), log, clGreen);
    return true;
}

void ExecStatementLines(TBaseClass* manager, const QStringList& lines, IOutputLog* log) {
    try {
        Query query(sessionOf(manager));
        BusyScope busy;
        query.setLines(lines);
        QElapsedTimer clock;
        clock.start();
        query.execute();
        if (log) WriteLog(CompletedText(clock.elapsed()), log, clGreen);
    } catch (const std::exception& e) {
        if (log) WriteLog(messageOf(e), log, clRed);
    } catch (...) {
        if (log) WriteLog(unknownError, log, clRed);
    }
}

void RunScript(TBaseClass* manager, const QStringList& lines, IOutputLog* log) {
    try {
        orv::access::Script script(sessionOf(manager));
        BusyScope busy;
        script.setText(lines.join(QLatin1Char('\n')));
        script.setErrorHandler([](const DatabaseError&, const QString&) {
            return orv::access::Script::ErrorAction::Stop;
        });
        QElapsedTimer clock;
        clock.start();
        script.execute();
        if (log) WriteLog(CompletedText(clock.elapsed()), log, clGreen);
    } catch (const std::exception& e) {
        if (log) WriteLog(messageOf(e), log, clRed);
    } catch (...) {
        if (log) WriteLog(unknownError, log, clRed);
    }
}

std::unique_ptr<Query> OpenQuery(TBaseClass* manager, const QString& text, IOutputLog* log,
                                 bool debug) {
    auto query = std::make_unique<Query>(sessionOf(manager));
    query->setDebug(debug);
    query->setFetchAll(true);
    query->setSql(text);
    QElapsedTimer clock;
    clock.start();
    std::optional<BusyScope> busy(std::in_place);
    try {
        query->open();
        if (log) WriteLog(CompletedText(clock.elapsed()), log, clGreen);
    } catch (const DatabaseError& e) {
        query->close();
        busy.reset(); // not busy while the error box is up
        dialogs().showError(e.message());
    } catch (const std::exception& e) {
        query->close();
        if (log) WriteLog(messageOf(e), log, clRed);
    } catch (...) {
        query->close();
        if (log) WriteLog(unknownError, log, clRed);
    }
    return query;
}

std::unique_ptr<Query> OpenQueryLines(TBaseClass* manager, const QStringList& lines,
                                      IOutputLog* log) {
    auto query = std::make_unique<Query>(sessionOf(manager));
    query->setFetchAll(true);
    query->setLines(lines);
    QElapsedTimer clock;
    clock.start();
    BusyScope busy;
    try {
        query->open();
        if (log) WriteLog(CompletedText(clock.elapsed()), log, clGreen);
    } catch (const std::exception& e) {
        query->close();
        if (log) WriteLog(messageOf(e), log, clRed);
    } catch (...) {
        query->close();
        if (log) WriteLog(unknownError, log, clRed);
    }
    return query;
}

void ExecQuiet(TBaseClass* manager, const QString& text) {
    Query query(sessionOf(manager));
    std::optional<BusyScope> busy(std::in_place);
    query.setSql(text);
    try {
        query.execute();
    } catch (const DatabaseError& e) {
        busy.reset();
        dialogs().showError(e.message());
    }
}
