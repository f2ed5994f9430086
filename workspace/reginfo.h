// The registered databases in the settings store: one key per database below "RegInfo", named by
// the database as the user typed it. Passwords never go into the store: "ConStr" holds
// user + "/" + "@" + database and the password lives in the secret store under the database name.
#pragma once

#include "core/orabase.h"

#include <QString>
#include <QStringList>

// The stored digit of a connect mode and back: "0" Normal, "1" SysDBA, "2" SysOper.
QString ConnectModeDigit(TConnectMode mode);
// An unknown digit gives Normal.
TConnectMode ConnectModeOfDigit(const QString& digit);
TOracleHome OracleHomeOfChoice(int choice);

// Positions in the list ReadRegInfo returns.
enum TRegInfoField {
    riUserName,
    riPassword,
    riDatabase,
    riMode,
    riCharset,
    riDateFormat,
    riDateLanguage,
    riHome,
    riCount
};

// The stored values of one database: user name, password, database name, mode digit, character
// set, date format, date language, home number; an empty list when the key does not exist. The
// empty name reads the "RegInfo" key itself. A "ConStr" that still holds a password has it moved to
// the secret store and is rewritten without it.
QStringList ReadRegInfo(const QString& name);
// Writes the database's key (created when needed) and puts the password in the secret store.
void SaveRegInfo(const TConnectResult& result);
// Removes the database's key and its stored password.
void DeleteRegInfo(const QString& name);
// Password the connect dialog starts with when nothing is stored ("Settings\\General" value
// "ConnectDialogPassword"); empty unless the user set one. No password is built in.
QString DefaultConnectPassword();
// The names of the registered databases, in the store's order.
QStringList RegisteredDatabases();

// On the very first start (nothing registered and never offered before) registers the embedded
// demo database, "embedded:demo", and remembers that it did, so removing it is for good.
// Returns whether it registered it.
bool OfferDemoDatabase();
inline const char* const kDemoDatabase = "embedded:demo";
