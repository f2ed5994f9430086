// What every manager shares: the database it belongs to, the cache of one record type with its
// look-ups and name lists, and the decoding of dictionary flags.
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <utility>

class TOrabase;
namespace orv::access {
class Session;
class Query;
} // namespace orv::access

// Base of every manager: knows its database (not owned).
class TBaseClass {
public:
    explicit TBaseClass(TOrabase* database);
    virtual ~TBaseClass();
    TBaseClass(const TBaseClass&) = delete;
    TBaseClass& operator=(const TBaseClass&) = delete;

    TOrabase* Database() const { return database_; }
    orv::access::Session* session() const;
    bool isDbaConnection() const;

    // Replaces the cache from the dictionary (all owners when owner is empty). Managers without a
    // cache do nothing.
    virtual void Load(const QString& owner = QString());

private:
    TOrabase* database_;
};

// A name with its validity marker (1 valid, -1 invalid), as the name lists hand them out.
struct TMarkedName {
    QString name;
    int marker = 1;
    friend bool operator==(const TMarkedName&, const TMarkedName&) = default;
};
using TMarkedNames = QList<TMarkedName>;

// Sorts as the lists of the object tree are sorted: case-insensitively, ties broken by case.
void SortMarkedNames(TMarkedNames& names);
QStringList NamesOf(const TMarkedNames& names);

// A decoded dictionary flag.
enum TYesNo : unsigned char { ynYes = 0, ynNo = 1, ynUnknown = 2 };
// "Y" or "YES" -> ynYes, "N" or "NO" -> ynNo, anything else (empty included) -> ynUnknown.
TYesNo ParseYesNo(const QString& text);
// "Y", "N" or an empty text.
QString YesNoText(TYesNo value);

namespace orv::managers {
// A numeric column of the current row as a 32-bit value; NULL reads as 0, values beyond the
// range are clamped rather than wrapped.
int asInt32(const orv::access::Query& query, int column);
// The query text of several lines, joined by line feeds.
QString joinLines(const QStringList& lines);
} // namespace orv::managers

// A manager with an array cache of one record type: count, find by owner and name, name lists.
// A record provides Owner, objectName() (its name field) and marker() (1 valid, -1 invalid).
// Some kinds answer a look-up with the first match, others with the last (FindLast).
template <typename Record, bool FindLast = false> class TCachedManager : public TBaseClass {
public:
    using TBaseClass::TBaseClass;
    using Cache = QList<Record>;

    const Cache& cache() const { return cache_; }
    int count() const { return int(cache_.size()); }
    void setCache(Cache cache) { cache_ = std::move(cache); }
    void clearCache() { cache_.clear(); }

    // A copy of the record with exactly that owner and name; Found false when none.
    Record find(const QString& owner, const QString& name) const {
        if constexpr (FindLast) {
            for (auto it = cache_.crbegin(); it != cache_.crend(); ++it)
                if (it->Owner == owner && it->objectName() == name) return *it;
        } else {
            for (const Record& r : cache_)
                if (r.Owner == owner && r.objectName() == name) return r;
        }
        return Record{};
    }

    // The sorted names of one owner's records (qualified: owner + "." + name) with markers;
    // reload loads every owner first.
    TMarkedNames names(const QString& owner, bool reload = false, bool qualified = false) {
        if (reload) Load();
        TMarkedNames out;
        for (qsizetype i = 0; i < cache_.size(); ++i) {
            const Record& r = cache_.at(i);
            if (r.Owner != owner) continue;
            out.append({qualified ? r.Owner + QLatin1Char('.') + r.objectName() : r.objectName(),
                        markerAt(i)});
        }
        SortMarkedNames(out);
        return out;
    }
    // The same into a target list, which is cleared first.
    void fillNames(TMarkedNames* target, const QString& owner, bool reload, bool qualified) {
        if (!target) return;
        target->clear();
        *target = names(owner, reload, qualified);
    }

protected:
    // The marker of the record at position i; a kind may look beyond the record itself.
    virtual int markerAt(qsizetype i) const { return cache_.at(i).marker(); }

    Cache cache_;
};
