// Printing a result grid: the columns fitted to the page width, each column as wide as its
// texts need before fitting, rows as high as their wrapped text, the grid's colours, the column
// titles again at the top of every page, and 2 mm page margins.
#pragma once

#include <QString>

class QPrinter;
class QTableView;

// Prints every row the grid's model holds; false when the printer could not be started.
bool PrintGrid(QTableView* grid, QPrinter* printer);
// The same into a PDF file.
bool PrintGridToPdf(QTableView* grid, const QString& path);
