// The USERID of the tools, "user/password@database [as sysdba|as sysoper]", and the connection
// made from it. Without a password the environment variable ORV_PASSWORD gives it, else it is
// asked for on the terminal (never taken from the command line by the program's own wizards).
#pragma once

#include "orv/access/session.h"

#include <QString>
#include <QTextStream>
#include <memory>

class TOrabase;

namespace orv::dump {

struct UserId {
    QString user;
    QString password;
    bool hasPassword = false;
    QString database;
    access::ConnectMode mode = access::ConnectMode::Normal;
};

// The user before the first "/", the database after the last "@" (so a password may hold both);
// " as sysdba" or " as sysoper" at the end sets the mode. False when no user is named.
bool ParseUserId(const QString& text, UserId* out);

// Fills a missing password from ORV_PASSWORD or by asking on standard input.
void CompletePassword(UserId& id, QTextStream& prompt);

// Connects; throws access::DatabaseError.
std::unique_ptr<TOrabase> Connect(const UserId& id);

} // namespace orv::dump
