#include "orv/access/monitor.h"

#include "orv/engine/secrets.h"

#include <QCoreApplication>
#include <algorithm>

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

std::string_view view(const QByteArray& utf8) {
    return {utf8.constData(), size_t(utf8.size())};
}

} // namespace

// The engine finds the passwords on its own tokens, so the masks follow what it would run.
QString StatementMonitor::maskSecrets(const QString& statement, int* position) {
    const QByteArray utf8 = statement.toUtf8();
    const engine::SecretScan scan = engine::findSecrets(view(utf8));
    if (scan.spans.empty()) return statement;
    const std::string masked = engine::applySecretMask(view(utf8), scan);
    if (position) {
        // The position in UTF-8 bytes, then past the masks before it (to a mask's start when
        // it falls inside one), then back in UTF-16 units of the masked text.
        qsizetype byte = QStringView(statement)
                             .left(std::clamp<qsizetype>(*position, 0, statement.size()))
                             .toUtf8()
                             .size();
        qsizetype shift = 0;
        for (const engine::SecretSpan& span : scan.spans) {
            if (span.begin >= byte) break;
            if (span.end > byte) {
                byte = span.begin;
                break;
            }
            shift += qsizetype(engine::kSecretMask.size()) - (span.end - span.begin);
        }
        *position = int(QString::fromUtf8(masked.data(), byte + shift).size());
    }
    return QString::fromUtf8(masked.data(), qsizetype(masked.size()));
}

QString StatementMonitor::maskSecrets(const QString& statement) {
    return maskSecrets(statement, nullptr);
}

bool StatementMonitor::holdsSecret(const QString& statement) {
    return engine::findSecrets(view(statement.toUtf8())).holdsSecret();
}

} // namespace orv::access
