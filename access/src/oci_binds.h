// Values bound by name to a client statement: each held in a buffer of its own that stays put
// until the statement runs. Internal to the access layer.
#pragma once

#include "oci_link.h"

#include <QByteArray>
#include <QVariant>
#include <vector>

namespace orv::access::oci {

class BindSet {
public:
    explicit BindSet(OciLink& link) : link_(link) {}
    ~BindSet();
    BindSet(const BindSet&) = delete;
    BindSet& operator=(const BindSet&) = delete;

    // name upper case without ':'; a second value for a name replaces the first.
    void set(const QString& name, const QVariant& value);
    // Lets every value go (their descriptors belong to the environment, which may be going).
    void clear();
    // Binds every value to the statement (before each execution).
    void bindAll(OCIStmt* stmt, const QByteArray& sqlUtf8);

private:
    struct Value {
        QByteArray placeholder; // ":NAME"
        QByteArray data;
        ub2 type = SQLT_CHR;
        sb2 indicator = 0;
        OCIDateTime* timestamp = nullptr;
        OCIBind* handle = nullptr;
    };
    void convert(Value& v, const QVariant& value);
    void freeTimestamp(Value& v);

    OciLink& link_;
    std::vector<Value> values_;
};

} // namespace orv::access::oci
