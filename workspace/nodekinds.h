// Kinds of the object tree's nodes. The kind is kept in each node (NodeKindRole) and is also the
// index of its picture.
#pragma once

#include <Qt>

namespace NodeKind {
inline constexpr int RegisteredDatabase = 0; // registered, not connected
inline constexpr int ConnectedDatabase = 1;
inline constexpr int Schema = 2;
inline constexpr int SchemasFolder = 3;

// The seven folders of a schema and their objects.
inline constexpr int TablesFolder = 4;
inline constexpr int Table = 5;
inline constexpr int ViewsFolder = 10;
inline constexpr int View = 11;
inline constexpr int InvalidView = 53;
inline constexpr int FunctionsFolder = 12;
inline constexpr int Function = 13;
inline constexpr int InvalidFunction = 63;
inline constexpr int IndexesFolder = 23;
inline constexpr int Index = 24;
inline constexpr int ProceduresFolder = 57;
inline constexpr int Procedure = 58;
inline constexpr int InvalidProcedure = 60;
inline constexpr int PackagesFolder = 64;
inline constexpr int Package = 65;
inline constexpr int InvalidPackage = 66;
inline constexpr int TriggersFolder = 70;
inline constexpr int Trigger = 68;
inline constexpr int InvalidTrigger = 69;

// Categories of a DBA connection.
inline constexpr int Security = 72;
inline constexpr int Privileges = 17;
inline constexpr int Roles = 49;
inline constexpr int Profiles = 21;
inline constexpr int Sessions = 20;
inline constexpr int Storage = 73;
inline constexpr int Controlfiles = 79;
inline constexpr int Redologs = 81;
inline constexpr int Tablespaces = 8;
inline constexpr int Utilities = 44;
inline constexpr int Export = 15;
inline constexpr int Import = 16;
inline constexpr int LogMiner = 51;
inline constexpr int SGAMonitor = 92;
inline constexpr int ExtractDDL = 93;
// The duplicate dialog, opened for the selected table, view, stored code or trigger.
inline constexpr int DuplicateObject = 91;
// Windows opened from the tools menu, not from a node.
inline constexpr int SQLMonitor = 94;

// A node standing for one stored object.
constexpr bool isObject(int kind) {
    switch (kind) {
    case Table:
    case View:
    case Function:
    case Index:
    case InvalidView:
    case Procedure:
    case InvalidProcedure:
    case InvalidFunction:
    case Package:
    case InvalidPackage:
    case Trigger:
    case InvalidTrigger:
        return true;
    default:
        return false;
    }
}

// One of the seven folders of a schema.
constexpr bool isFolder(int kind) {
    switch (kind) {
    case TablesFolder:
    case ViewsFolder:
    case FunctionsFolder:
    case IndexesFolder:
    case ProceduresFolder:
    case PackagesFolder:
    case TriggersFolder:
        return true;
    default:
        return false;
    }
}

// The folder an object kind lives in; -1 for other kinds.
constexpr int folderOf(int kind) {
    switch (kind) {
    case Table:
        return TablesFolder;
    case View:
    case InvalidView:
        return ViewsFolder;
    case Function:
    case InvalidFunction:
        return FunctionsFolder;
    case Index:
        return IndexesFolder;
    case Procedure:
    case InvalidProcedure:
        return ProceduresFolder;
    case Package:
    case InvalidPackage:
        return PackagesFolder;
    case Trigger:
    case InvalidTrigger:
        return TriggersFolder;
    default:
        return -1;
    }
}

// The object kinds of a folder: valid and invalid (the same for tables and indexes).
constexpr int validKindOf(int folder) {
    switch (folder) {
    case TablesFolder:
        return Table;
    case ViewsFolder:
        return View;
    case FunctionsFolder:
        return Function;
    case IndexesFolder:
        return Index;
    case ProceduresFolder:
        return Procedure;
    case PackagesFolder:
        return Package;
    case TriggersFolder:
        return Trigger;
    default:
        return -1;
    }
}
constexpr int invalidKindOf(int folder) {
    switch (folder) {
    case ViewsFolder:
        return InvalidView;
    case FunctionsFolder:
        return InvalidFunction;
    case ProceduresFolder:
        return InvalidProcedure;
    case PackagesFolder:
        return InvalidPackage;
    case TriggersFolder:
        return InvalidTrigger;
    default:
        return validKindOf(folder);
    }
}
} // namespace NodeKind

inline constexpr int NodeKindRole = Qt::UserRole + 1;
