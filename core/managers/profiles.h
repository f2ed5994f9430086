// The profile cache (DBA connections only): one record per profile with its limits.
#pragma once

#include "core/managers/common.h"

#include <QMap>

// A numeric limit: -1 UNLIMITED, 0 DEFAULT, otherwise the number (PRIVATE_SGA in bytes; a
// fraction of a day cut to its whole days). LimitTexts keeps every limit exactly as the
// dictionary gives it (10M, .0417), which is what is shown and sent back.
struct TOProfile {
    QString Name;
    qint64 SessionsPerUser = 0;
    qint64 CpuPerSession = 0;
    qint64 CpuPerCall = 0;
    qint64 ConnectTime = 0;
    qint64 IdleTime = 0;
    qint64 LogicalReadsPerSession = 0;
    qint64 LogicalReadsPerCall = 0;
    qint64 CompositeLimit = 0;
    qint64 PrivateSga = 0;
    qint64 FailedLoginAttempts = 0;
    qint64 PasswordLifeTime = 0;
    qint64 PasswordReuseTime = 0;
    qint64 PasswordReuseMax = 0;
    qint64 PasswordLockTime = 0;
    qint64 PasswordGraceTime = 0;
    QString PasswordVerifyFunction; // as the dictionary gives it
    QMap<QString, QString> LimitTexts; // by resource name
    bool Found = false;
};
using TCommonProfiles = QList<TOProfile>;

// "DEFAULT" 0, "UNLIMITED" -1, otherwise the whole number the text holds (a fraction is cut
// off, K and M multiply by 1024; a text that is no number at all gives 0).
qint64 ParseLimit(const QString& text);
// -1 "UNLIMITED", 0 "DEFAULT", otherwise the decimal number.
QString LimitText(qint64 limit);

class TOProfiles : public TBaseClass {
public:
    using TBaseClass::TBaseClass;

    // On a DBA connection replaces the cache; on a normal one leaves it as it is.
    void LoadProfiles();
    // A copy of the profile of exactly that name; Found false when none.
    TOProfile FindProfile(const QString& name) const;
    // The cached profile names in cache order.
    QStringList ProfileNames() const;
    int ProfileCount() const { return count(); }

    const TCommonProfiles& cache() const { return cache_; }
    void setCache(TCommonProfiles cache) { cache_ = std::move(cache); }
    int count() const { return int(cache_.size()); }

    static QString ProfileCountSql();
    static QString LoadProfilesSql();

    void Load(const QString& owner = QString()) override;

private:
    TCommonProfiles cache_;
};
