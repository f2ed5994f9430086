// A LogMiner session: the log files added, and the rows V$LOGMNR_CONTENTS shows after
// START_LOGMNR, for one connection only.
#pragma once

#include "orv/engine/engine.h"

#include <sqlite3.h>

#include <optional>
#include <string>
#include <vector>

namespace orv::engine::redo {

// DBMS_LOGMNR's constants.
enum LogMinerOption : long long {
    kNew = 1,
    kRemoveFile = 2,
    kAddFile = 3,
    kCommittedDataOnly = 2,
    kDictFromOnlineCatalog = 16,
    kNoRowidInStmt = 2048,
};

struct StartOptions {
    long long startScn = 0, endScn = 0;        // 0: open
    std::string startTime, endTime;            // storage form; empty: open
    std::string dictFile;                      // a file DBMS_LOGMNR_D.BUILD wrote
    long long options = 0;
};

class LogMiner {
public:
    // Registers ora_logmnr_contents() on the connection.
    explicit LogMiner(sqlite3* db);

    void addLogfile(const std::string& name, long long option, int offset);
    void start(const StartOptions& o, int offset);
    void end(int offset);
    // DBMS_LOGMNR_D.BUILD: the dictionary file in a folder UTL_FILE_DIR names.
    void build(const std::string& file, const std::string& folder, int offset);

    // V$LOGMNR_CONTENTS as a JSON array; ORA-01306 before START_LOGMNR.
    const std::string& contents() const;

private:
    sqlite3* db_;
    struct File {
        std::string name; // full path
        long long sequence = 0;
    };
    std::vector<File> files_;
    bool started_ = false;
    std::string contents_;
    std::optional<File> resolve(const std::string& name);
    std::string utlFileDir();
};

} // namespace orv::engine::redo
