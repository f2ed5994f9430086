// The select list of a client statement: its description, and the arrays rows are fetched into
// (one batch of rows per fetch call), turned into the compact row store. Internal to the access
// layer.
#pragma once

#include "driver.h"
#include "oci_link.h"
#include "rowstore.h"

#include <memory>
#include <vector>

namespace orv::access::oci {

// One select-list column as the server describes it.
struct Described {
    ColumnInfo info;
    ub2 type = 0;      // SQLT_* of the column
    ub2 dataSize = 0;  // bytes on the server
    ub2 charSize = 0;  // characters, for character columns
    sb2 precision = 0;
    sb1 scale = 0;
};

// Describes the select list of a statement described or executed.
std::vector<Described> describeColumns(OciLink& link, OCIStmt* stmt);

class DefineSet {
public:
    explicit DefineSet(OciLink& link) : link_(link) {}
    ~DefineSet();
    DefineSet(const DefineSet&) = delete;
    DefineSet& operator=(const DefineSet&) = delete;

    // Buffers for batches of rows, defined on the statement.
    void define(OCIStmt* stmt, const std::vector<Described>& columns);
    int batchRows() const { return batchRows_; }
    // Appends row `at` of the present batch to the store.
    void store(int at, RowStore& rows);

private:
    enum class Kind { Integer, Number, Double, Text, Date, Timestamp, Raw, LongText, LongRaw, Clob, Blob };
    struct Column {
        Kind kind = Kind::Text;
        ub2 type = SQLT_CHR; // external type defined
        sb4 width = 0;       // bytes per row
        std::unique_ptr<char[]> data;
        std::unique_ptr<sb2[]> indicators;
        std::unique_ptr<ub2[]> lengths;
        std::unique_ptr<ub2[]> codes;
        std::vector<void*> descriptors; // LOB locators or timestamps, one per row
        ub4 descriptorType = 0;
    };
    void storeNumber(const char* text, int column, RowStore& rows);
    void storeLob(Column& c, int at, int column, RowStore& rows);
    void release();

    OciLink& link_;
    std::vector<Column> columns_;
    int batchRows_ = 1;
};

} // namespace orv::access::oci
