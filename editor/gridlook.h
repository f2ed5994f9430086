// How result grids present their cells: NULL drawn as a grey "(null)" (when the setting asks),
// apart from an empty text, column widths fitted to the header and the first rows, rows as
// tall as their lines of text.
#pragma once

#include <QString>
#include <Qt>

class QModelIndex;
class QTableView;

// The role a grid model answers true in for a cell holding NULL.
inline constexpr int kNullCellRole = Qt::UserRole + 31;

// The text a grid shows for a cell: its display text, or "(null)" for a NULL when the setting asks.
QString ShownCellText(const QModelIndex& index);
// Puts the NULL-drawing delegate on the grid and fits its rows to their lines of text.
void InstallGridLook(QTableView* grid);
// Each column as wide as its header and the widest of the first `sampleRows` rows, within a
// bound, so values are read whole and one long text does not push the others off the screen.
// The user can still resize every column.
void FitColumnWidths(QTableView* grid, int sampleRows = 50);
