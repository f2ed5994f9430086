// A statement through the client library. Internal to the access layer.
#pragma once

#include "driver.h"
#include "oci_binds.h"
#include "oci_defines.h"
#include "oci_link.h"

#include <memory>

namespace orv::access::oci {

class OciCursor final : public Cursor {
public:
    // Prepares the text; a query (also one reported as of unknown type, as WITH queries are by
    // older clients) is described at once, so parse errors come here as with the embedded driver.
    OciCursor(std::shared_ptr<OciLink> link, const QString& sql);
    ~OciCursor() override;

    // The connection is going: the statement handle goes first.
    void release() noexcept;

    StatementType type() const override { return type_; }
    QStringList parameterNames() const override { return names_; }
    void bind(const QString& name, const QVariant& value) override;
    void execute() override;
    int fetch(RowStore& rows, int max) override;
    QList<ColumnInfo> columns() const override;
    qint64 rowsAffected() const override { return rowsAffected_; }

private:
    OciLink& live();
    void prepare(OciLink& l);
    void readBindNames();
    void describe();
    // Ends the statement with ORA-01013 when a break came while no client call ran.
    void checkBreak();
    // Runs a client call under the session's lock, resetting the line after a break.
    void call(sword status);

    std::shared_ptr<OciLink> link_;
    QByteArray sql_;
    OCIStmt* stmt_ = nullptr;
    StatementType type_ = StatementType::Unknown;
    QStringList names_;
    BindSet binds_;
    std::vector<Described> described_;
    std::unique_ptr<DefineSet> defines_;
    qint64 rowsAffected_ = 0;
    // The batch last fetched: rows [next_, got_) are still to be handed out.
    int got_ = 0;
    int next_ = 0;
    bool done_ = false;
};

} // namespace orv::access::oci
