// The NAME=VALUE parameters of the export and import tools, from the command line and from a
// parameter file (PARFILE), checked against each tool's table of known names.
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <span>

namespace orv::dump {

enum class ParamType { Text, Flag, Integer, List, Choice };

struct ParamSpec {
    const char* name; // lower case
    ParamType type;
    const char* choices; // Choice: the allowed upper-case words joined by '|'
    const char* help;
};

std::span<const ParamSpec> ExportParams();
std::span<const ParamSpec> ImportParams();

class Params {
public:
    // Parses the words after the program name. The first word may be the user id without its
    // name. On failure error() holds the LRM- message and the values read so far stay.
    bool parse(std::span<const ParamSpec> specs, const QStringList& words);
    const QString& error() const { return error_; }

    bool has(const QString& name) const { return values_.contains(name); }
    QString text(const QString& name, const QString& fallback = QString()) const;
    bool flag(const QString& name, bool fallback) const;
    qint64 integer(const QString& name, qint64 fallback) const;
    // A list's items as given: unquoted names upper-cased, "quoted" names kept as written.
    QStringList list(const QString& name) const;

private:
    bool set(std::span<const ParamSpec> specs, const QString& name, const QString& value,
             int depth);
    bool readParfile(std::span<const ParamSpec> specs, const QString& path, int depth);

    QHash<QString, QString> values_;
    QString error_;
};

// The words of one line of a parameter file: split at blanks outside double quotes and
// parentheses; "#" outside quotes starts a comment.
QStringList ParfileWords(const QString& line);

// The help screen: one line per parameter.
QString ParamHelp(std::span<const ParamSpec> specs);

} // namespace orv::dump
