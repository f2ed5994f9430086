// The embedded Oracle-compatible engine: public interface.
// Plain C++20, no Qt. One Session is one SQLite connection on one database file.
// A Session is used by one thread at a time; only interrupt() may be called from another thread.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace orv::engine {

// A server error: code 1017 reads "ORA-01017: invalid username/password; logon denied".
// offset is the byte offset (UTF-8) of the failing token in the statement text, or -1.
class OraError : public std::runtime_error {
public:
    OraError(int code, const std::string& text, int offset = -1);
    int code() const { return code_; }
    const std::string& text() const { return text_; } // without the "ORA-nnnnn: " prefix
    int offset() const { return offset_; }

private:
    int code_;
    std::string text_;
    int offset_;
};

enum class ConnectMode { Normal, SysOper, SysDba };

// A DATE or TIMESTAMP value (no time zone).
struct DateTime {
    int year = 1, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    int nanosecond = 0;
    friend bool operator==(const DateTime&, const DateTime&) = default;
};

using Bytes = std::vector<unsigned char>;

// One value as it crosses the interface. NUMBER values are Integer when integral and fit 64 bits,
// Real when a double holds them exactly (at most 15 significant digits), else the exact decimal
// as text ("12345678901234567890.123456789"), which binds back without loss. Text is UTF-8.
struct Value {
    std::variant<std::monostate, std::int64_t, double, std::string, DateTime, Bytes> v;

    Value() = default;
    Value(std::int64_t i) : v(i) {}
    Value(int i) : v(std::int64_t(i)) {}
    Value(double d) : v(d) {}
    Value(std::string s) : v(std::move(s)) {}
    Value(const char* s) : v(std::string(s)) {}
    Value(DateTime d) : v(d) {}
    Value(Bytes b) : v(std::move(b)) {}

    bool isNull() const { return v.index() == 0; }
    friend bool operator==(const Value&, const Value&) = default;
};

// Column types as the server reports them.
// Values of the interval and time-zone types reach the program as their text ("+01-02",
// "01-JAN-04 10.00.00.000000 AM -05:00"); precision and scale give an interval's leading and
// fractional precision, scale a timestamp's fractional digits.
enum class ColumnType {
    Number, Varchar2, Char, Date, Timestamp, Clob, Blob, Raw, Long, RowId,
    IntervalYM, IntervalDS, TimestampTz, TimestampLtz
};

struct Column {
    std::string name; // as the server names it (upper case unless quoted or an alias kept as typed)
    ColumnType type = ColumnType::Varchar2;
    int size = 0;       // declared length for character types, 22 for NUMBER, 7 for DATE
    int precision = 0;  // 0 when not given
    int scale = 0;
    bool nullable = true;
};

enum class StatementKind {
    Select,
    Insert,
    Update,
    Delete,
    Merge,
    Ddl,      // CREATE / ALTER / DROP / TRUNCATE / RENAME / COMMENT / GRANT / REVOKE / ANALYZE
    PlSql,    // anonymous block
    Commit,
    Rollback,
    Session,  // ALTER SESSION, SET ROLE ...
    Other
};

struct OpenOptions {
    std::string path;              // the database file
    bool createIfMissing = false;  // only a connection as SYS or SYSTEM may create it
    bool withDemo = false;         // fill a newly created database with the demo content
    std::string versionText = "10.2.0.1.0"; // used when creating
    // Bytes of temporary space (sorts, intermediate results) the session's statements may use
    // at once; past it a statement fails with ORA-01652. 0: $ORV_TEMP_SPACE_LIMIT (a number of
    // bytes, or with K, M or G) or 2 GiB.
    long long tempSpaceLimit = 0;
    // Given by a client that offers to change an expired password: the logon sets it instead
    // of failing with ORA-28001.
    std::string newPassword;
};

class Statement;

class Session {
public:
    // Opens the database file and logs on. Errors:
    //   ORA-12154 the file does not exist and may not be created
    //   ORA-01017 unknown user or wrong password
    //   ORA-28000 the account is locked
    //   ORA-01031 SYSDBA/SYSOPER asked for by a user without that privilege
    //   ORA-28001 the password has expired (see OpenOptions::newPassword)
    //   ORA-02391 the profile's SESSIONS_PER_USER are already open
    // A SYSDBA session works as SYS; a SYSOPER session as PUBLIC.
    static std::unique_ptr<Session> open(const OpenOptions& options, const std::string& user,
                                         const std::string& password, ConnectMode mode);
    virtual ~Session(); // commits an open transaction, as the server does on a clean logoff

    virtual std::string serverVersion() const = 0; // "10.2.0.1.0"
    virtual std::string userName() const = 0;      // upper-case logon name ("SYS" for SYSDBA)
    virtual std::string currentSchema() const = 0;
    virtual ConnectMode mode() const = 0;
    // What the logon warned of ("ORA-28002: the password will expire within 3 days"), or empty.
    virtual std::string logonWarning() const { return {}; }

    virtual bool autoCommit() const = 0;
    virtual void setAutoCommit(bool on) = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;

    // Thread-safe: the statement running on this session ends with ORA-01013.
    virtual void interrupt() = 0;

    // Parses and resolves; throws OraError (ORA-00900.., ORA-00942, ORA-00904 ...) with an offset.
    virtual std::unique_ptr<Statement> prepare(const std::string& sql) = 0;
};

class Statement {
public:
    virtual ~Statement();

    virtual StatementKind kind() const = 0;
    // Distinct bind names in order of first appearance, upper case, without ':'.
    // Positional binds (:1, :2) are named "1", "2".
    virtual const std::vector<std::string>& parameterNames() const = 0;
    virtual void bind(const std::string& name, const Value& value) = 0; // name case-insensitive
    virtual void bind(int position, const Value& value) = 0;           // 1-based, by first appearance

    // Runs the statement. For a query, positions before the first row. Throws OraError.
    virtual void execute() = 0;
    // Moves to the next row; false at the end. Throws OraError (ORA-01013 on interrupt).
    virtual bool fetch() = 0;

    virtual const std::vector<Column>& columns() const = 0; // empty unless a query
    virtual const Value& value(int column) const = 0;      // of the current row
    virtual std::int64_t rowsAffected() const = 0;
    // DBMS_OUTPUT lines produced by the last execute, when enabled.
    virtual std::vector<std::string> takeOutput() { return {}; }
};

// "ORA-01017: invalid username/password; logon denied"
std::string formatError(int code, const std::string& text);

} // namespace orv::engine
