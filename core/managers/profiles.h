// The profile cache (DBA connections only): one record per profile with its limits.
#pragma once

#include "core/managers/common.h"

// A numeric limit: -1 UNLIMITED, 0 DEFAULT, otherwise the number.
struct TOProfile {
    QString Name;
    int SessionsPerUser = 0;
    int CpuPerSession = 0;
    int CpuPerCall = 0;
    int ConnectTime = 0;
    int IdleTime = 0;
    int LogicalReadsPerSession = 0;
    int LogicalReadsPerCall = 0;
    int CompositeLimit = 0;
    int PrivateSga = 0;
    int FailedLoginAttempts = 0;
    int PasswordLifeTime = 0;
    int PasswordReuseTime = 0;
    int PasswordReuseMax = 0;
    int PasswordLockTime = 0;
    int PasswordGraceTime = 0;
    QString PasswordVerifyFunction; // as the dictionary gives it
    bool Found = false;
};
using TCommonProfiles = QList<TOProfile>;

// "DEFAULT" 0, "UNLIMITED" -1, otherwise the whole number the text holds (a fraction is cut
// off; a text that is no number at all gives 0).
int ParseLimit(const QString& text);
// -1 "UNLIMITED", 0 "DEFAULT", otherwise the decimal number.
QString LimitText(int limit);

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
