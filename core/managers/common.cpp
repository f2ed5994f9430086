#include "core/managers/common.h"

#include "core/orabase.h"
#include "orv/access/query.h"

#include <limits>

TBaseClass::TBaseClass(TOrabase* database) : database_(database) {}
TBaseClass::~TBaseClass() = default;

orv::access::Session* TBaseClass::session() const {
    return database_;
}

bool TBaseClass::isDbaConnection() const {
    return database_ && database_->isDbaConnection();
}

void TBaseClass::Load(const QString&) {}

void SortMarkedNames(TMarkedNames& names) {
    const auto less = [](const TMarkedName& a, const TMarkedName& b) {
        const int c = a.name.compare(b.name, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a.name < b.name;
    };
    // The loads read their rows ordered by name: a list in order already costs one pass.
    if (std::is_sorted(names.begin(), names.end(), less)) return;
    std::stable_sort(names.begin(), names.end(), less);
}

QStringList NamesOf(const TMarkedNames& names) {
    QStringList out;
    out.reserve(names.size());
    for (const TMarkedName& n : names)
        out.append(n.name);
    return out;
}

TYesNo ParseYesNo(const QString& text) {
    if (text == QLatin1String("Y") || text == QLatin1String("YES")) return ynYes;
    if (text == QLatin1String("N") || text == QLatin1String("NO")) return ynNo;
    return ynUnknown;
}

QString YesNoText(TYesNo value) {
    switch (value) {
    case ynYes:
        return QStringLiteral("Y");
    case ynNo:
        return QStringLiteral("N");
    default:
        return QString();
    }
}

namespace orv::managers {

int asInt32(const orv::access::Query& query, int column) {
    const qint64 v = query.asInteger(column);
    if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return int(v);
}

QString joinLines(const QStringList& lines) {
    return lines.join(QLatin1Char('\n'));
}

} // namespace orv::managers
