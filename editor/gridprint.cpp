#include "editor/gridprint.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QTableView>
#include <algorithm>
#include <cmath>

namespace {

struct Layout {
    QList<int> columns; // model columns in view order, hidden ones left out
    QList<double> widths;
};

QString cellText(const QAbstractItemModel* m, int row, int column) {
    return m->data(m->index(row, column), Qt::DisplayRole).toString();
}

QString titleText(const QAbstractItemModel* m, int column) {
    return m->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}

int alignmentOf(const QAbstractItemModel* m, int row, int column) {
    const QVariant a = m->data(m->index(row, column), Qt::TextAlignmentRole);
    return a.isValid() ? a.toInt() : int(Qt::AlignLeft | Qt::AlignVCenter);
}

} // namespace

bool PrintGrid(QTableView* grid, QPrinter* printer) {
    if (!grid || !printer) return false;
    const QAbstractItemModel* model = grid->model();
    printer->setPageMargins(QMarginsF(2, 2, 2, 2), QPageLayout::Millimeter);
    QPainter painter;
    if (!painter.begin(printer)) return false;

    const QRectF page(
        QPointF(0, 0),
        printer->pageLayout().paintRectPixels(printer->resolution()).size().toSizeF());
    painter.setFont(grid->font());
    const QFontMetricsF fm(painter.font(), printer);
    const double pad = std::max(2.0, fm.averageCharWidth() / 2);
    const QHeaderView* header = grid->horizontalHeader();
    const int rows = model ? model->rowCount() : 0;

    // Optimal widths from the titles and every cell, then scaled to the page width.
    Layout lay;
    for (int visual = 0; model && visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        if (column < 0 || grid->isColumnHidden(column)) continue;
        double w = fm.horizontalAdvance(titleText(model, column));
        for (int r = 0; r < rows; ++r)
            for (const QString& part : cellText(model, r, column).split(u'\n'))
                w = std::max(w, fm.horizontalAdvance(part));
        lay.columns << column;
        lay.widths << w + 2 * pad;
    }
    double total = 0;
    for (double w : std::as_const(lay.widths))
        total += w;
    if (total > 0)
        for (double& w : lay.widths)
            w *= page.width() / total;

    const QPalette pal = grid->palette();
    const QPalette headerPal = header->palette();
    const QPen linePen(pal.color(QPalette::Mid), 0);
    auto rowHeight = [&](auto textOf) {
        double h = fm.height();
        for (int i = 0; i < lay.columns.size(); ++i) {
            const QRectF box(0, 0, std::max(1.0, lay.widths[i] - 2 * pad), 1e6);
            h = std::max(h,
                         fm.boundingRect(box, Qt::TextWordWrap, textOf(lay.columns[i])).height());
        }
        return std::min(h + 2 * pad, page.height() / 2);
    };
    auto drawRow = [&](double y, double h, auto textOf, auto backOf, auto foreOf, auto alignOf) {
        double x = 0;
        for (int i = 0; i < lay.columns.size(); ++i) {
            const QRectF cell(x, y, lay.widths[i], h);
            painter.fillRect(cell, backOf(lay.columns[i]));
            painter.setPen(linePen);
            painter.drawRect(cell);
            painter.setPen(foreOf(lay.columns[i]));
            painter.drawText(cell.adjusted(pad, pad, -pad, -pad),
                             alignOf(lay.columns[i]) | Qt::TextWordWrap, textOf(lay.columns[i]));
            x += lay.widths[i];
        }
    };

    auto title = [&](int c) { return titleText(model, c); };
    const double titleHeight = rowHeight(title);
    auto drawTitles = [&]() {
        drawRow(
            0, titleHeight, title, [&](int) { return headerPal.brush(QPalette::Button); },
            [&](int) { return headerPal.color(QPalette::ButtonText); },
            [](int) { return int(Qt::AlignLeft | Qt::AlignVCenter); });
        return titleHeight;
    };

    double y = drawTitles();
    for (int r = 0; r < rows; ++r) {
        auto text = [&](int c) { return cellText(model, r, c); };
        const double h = rowHeight(text);
        if (y + h > page.height() && y > titleHeight) {
            printer->newPage();
            y = drawTitles();
        }
        const bool alternate = grid->alternatingRowColors() && (r % 2 == 1);
        drawRow(
            y, h, text,
            [&](int c) {
                const QVariant b = model->data(model->index(r, c), Qt::BackgroundRole);
                if (b.canConvert<QBrush>() && b.isValid()) return b.value<QBrush>();
                return pal.brush(alternate ? QPalette::AlternateBase : QPalette::Base);
            },
            [&](int c) {
                const QVariant f = model->data(model->index(r, c), Qt::ForegroundRole);
                if (f.isValid() && f.canConvert<QBrush>()) return f.value<QBrush>().color();
                return pal.color(QPalette::Text);
            },
            [&](int c) { return alignmentOf(model, r, c); });
        y += h;
    }
    painter.end();
    return true;
}

bool PrintGridToPdf(QTableView* grid, const QString& path) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    return PrintGrid(grid, &printer);
}
