// The database error every driver raises: the server's message with its code and the
// character offset of the failing spot in the statement text (-1 when unknown).
#pragma once

#include <QString>
#include <exception>
#include <string>

namespace orv::access {

class DatabaseError : public std::exception {
public:
    DatabaseError(int code, const QString& message, int offset = -1);
    int code() const { return code_; }
    // The whole server message, "ORA-00942: table or view does not exist".
    const QString& message() const { return message_; }
    int offset() const { return offset_; } // characters, not bytes
    const char* what() const noexcept override { return utf8_.c_str(); }

private:
    int code_;
    QString message_;
    int offset_;
    std::string utf8_;
};

} // namespace orv::access
