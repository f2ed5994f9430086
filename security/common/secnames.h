// How names and passwords go into the security statements: always as quoted identifiers, so
// that no name or password typed by the operator can change what a statement does.
#pragma once

#include <QString>

// A name (user, role, tablespace, profile, object part) between double quotes; NONE and ALL,
// where a role list takes them as words, stay bare. Empty for a name that is empty or holds a
// double quote, which no quoted identifier can carry.
QString QuotedName(const QString& name, bool allowWords = false);
// A password as a quoted identifier ("pw"); empty when it is empty or holds a double quote.
QString QuotedPassword(const QString& password);
// The red message for a password that cannot be sent.
QString PasswordRefusedText();
// A quota as typed: digits with at most one decimal point, then K or M; empty when not.
QString QuotaClauseValue(const QString& amount, const QString& unit);
