// The redo log cache (DBA connections only): one record per member of a log group.
#pragma once

#include "core/managers/common.h"

struct TORedolog {
    QString GroupNo;
    QString MemberStatus;
    QString FileType; // empty on servers other than 9 and 10
    QString Member;   // the file name
    QString Thread;
    qint64 Sequence = 0;
    qint64 Bytes = 0;
    int Members = 0;
    QString Archived;
    QString GroupStatus;
    qint64 FirstChange = 0;
    QString FirstTime; // as text
    bool Found = false;
};
using TCommonRedologs = QList<TORedolog>;

class TORedologs : public TBaseClass {
public:
    using TBaseClass::TBaseClass;

    // On a DBA connection replaces the cache, unless the query gives no row; on a normal one
    // leaves it as it is.
    void LoadRedologs();
    // A copy of the member of exactly that file name; Found false when none.
    TORedolog FindRedolog(const QString& member) const;
    int RedologCount() const { return count(); }

    const TCommonRedologs& cache() const { return cache_; }
    void setCache(TCommonRedologs cache) { cache_ = std::move(cache); }
    int count() const { return int(cache_.size()); }

    // The query for a server of that version text.
    static QString LoadRedologsSql(const QString& serverVersion);

    void Load(const QString& owner = QString()) override;

private:
    TCommonRedologs cache_;
};
