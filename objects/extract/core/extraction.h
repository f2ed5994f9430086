// DDL extraction: the DDL of a whole schema, or of picked objects, written into a script file,
// optionally with the tables' rows as INSERT statements. It calls the DDL generators of tables,
// indexes, views, stored code and triggers and adds only its separators, the schema's
// constraints and the INSERT statements. No widgets: the wizard and orvistor-sql share it.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class TOrabase;

namespace orv::extract {

enum class TExtractKind : unsigned char { Table, View, Index, Function, Procedure, Package, Trigger };

struct TExtractObject {
    TExtractKind kind = TExtractKind::Table;
    QString owner;
    QString name;
    bool valid = true;
    friend bool operator==(const TExtractObject&, const TExtractObject&) = default;
};

// The objects of one kind of a schema, sorted as the object tree sorts them, validity marked;
// reload loads the kind's cache (every owner) first.
QList<TExtractObject> ObjectsOfKind(TOrabase* database, TExtractKind kind, const QString& owner,
                                    bool reload);

// Which caches a schema extraction loads before it reads the name lists.
enum class TCacheLoad : unsigned char {
    None,   // as they are
    Owner,  // the schema's objects only (a tool with nothing else to show)
    All,    // every owner's, as the object tree holds them
};

struct TExtractOptions {
    QString schema;      // the owner as the dictionary holds it
    QString fileName;    // trimmed before use
    bool withData = false;
    bool constraintNames = false; // CONSTRAINT "name" before each constraint
    bool withStorage = false;
    bool withIndexes = false;     // schema extraction only
    TCacheLoad loadCaches = TCacheLoad::None;
};

// What the caller shows while an extraction runs; every member may be left as it is.
class TExtractProgress {
public:
    virtual ~TExtractProgress();
    // A new kind starts: the gauge counts its objects from 0.
    virtual void startKind(int objects);
    // "Extract table S.T" and the like.
    virtual void status(const QString& text);
    // One object done.
    virtual void advance();
    // Asked between objects (and between batches of rows): true stops the run. A window
    // processes its events here so it repaints and its Stop button works.
    virtual bool stopRequested();
};

struct TExtractOutcome {
    QString fileName; // the script written; empty when nothing was finished
    QString error;    // why not: a blank file name, or the platform's input-output error
    bool stopped = false;
    int objects = 0;   // objects written
    qint64 rows = 0;   // INSERT statements written
    bool ok() const { return !fileName.isEmpty(); }
};

inline constexpr const char* kNoScriptFileName = "Not defined script filename";

class TDdlExtraction {
public:
    TDdlExtraction(TOrabase* database, TExtractOptions options, TExtractProgress* progress = nullptr);

    // The whole schema: tables (and rows), constraints, views, indexes, functions, procedures,
    // packages, triggers.
    TExtractOutcome extractSchema();
    // The objects in the order given.
    TExtractOutcome extractSelected(const QList<TExtractObject>& objects);

private:
    class Run;
    TOrabase* database_;
    TExtractOptions options_;
    TExtractProgress* progress_;
};

// The SQL script lines of one object as picked extraction writes them (no rows).
QStringList ObjectScriptLines(TOrabase* database, const TExtractObject& object,
                              const TExtractOptions& options);

} // namespace orv::extract
