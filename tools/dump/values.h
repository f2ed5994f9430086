// Row values in the dump: how a fetched value is written as text and how that text is bound again
// on import, per kind (numbers exactly as fetched, dates as ISO text, binary as hex).
#pragma once

#include "dumpformat.h"
#include "orv/access/query.h"

#include <QString>
#include <QVariant>

namespace orv::dump {

ValueKind ValueKindFor(access::FieldType type);
QString ValueText(const QVariant& value, ValueKind kind);
// The value to bind for a text read from the dump; null stays null.
QVariant BindValue(const Field& field, ValueKind kind);

} // namespace orv::dump
