// Kinds of the object tree's nodes. The kind is kept in each node (NodeKindRole) and is also the
// index of its picture.
#pragma once

#include <Qt>

namespace NodeKind {
inline constexpr int RegisteredDatabase = 0; // registered, not connected
inline constexpr int ConnectedDatabase = 1;
inline constexpr int Schema = 2;
inline constexpr int SchemasFolder = 3;
} // namespace NodeKind

inline constexpr int NodeKindRole = Qt::UserRole + 1;
