// Profile statements and the limits as the window edits them: texts as DBA_PROFILES gives
// them (10M, .0417, UNLIMITED, DEFAULT), sent back unchanged.
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// The resource keys of the window's two editors, in their order.
const QStringList& ProfileResourceKeys();
const QStringList& ProfilePasswordKeys();

// A limit as the operator left it: blank becomes NULL for PASSWORD_VERIFY_FUNCTION and
// UNLIMITED for the others; surrounding blanks go, letters go upper case.
QString NormalisedLimit(const QString& resource, const QString& value);
// Whether a limit text may be sent: UNLIMITED, DEFAULT, a number (fractions, K or M after it,
// n/m), or for PASSWORD_VERIFY_FUNCTION NULL, DEFAULT or a function name.
bool IsSendableLimit(const QString& resource, const QString& value);

// alter profile "P" limit RESOURCE value; empty when the value may not be sent
QString AlterProfileLimitSql(const QString& profile, const QString& resource, const QString& value);
// create profile "P" limit R v ... for every limit that is not UNLIMITED or NULL
QString CreateProfileSql(const QString& profile, const QList<QPair<QString, QString>>& limits);
// drop profile "P" [cascade]
QString DropProfileSql(const QString& profile, bool cascade);
// Every profile's limits: profile, resource name, limit.
QString ProfileLimitsSql();
