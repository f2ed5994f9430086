#include "editor/gridlook.h"

#include "core/appsettings.h"
#include "editor/rowheightfitter.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTableView>
#include <algorithm>

namespace {

const QString kNullText = QStringLiteral("(null)");

bool showsNull(const QModelIndex& index) {
    return AppSettings().NullAsText && index.data(kNullCellRole).toBool();
}

} // namespace

QString ShownCellText(const QModelIndex& index) {
    return showsNull(index) ? kNullText : index.data().toString();
}

namespace {

class NullAwareDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        if (!showsNull(index)) return;
        option->text = kNullText;
        // Grey between the text and the background, whatever the palette.
        const QColor text = option->palette.color(QPalette::Text);
        const QColor base = option->palette.color(QPalette::Base);
        const QColor grey((text.red() + base.red()) / 2, (text.green() + base.green()) / 2,
                          (text.blue() + base.blue()) / 2);
        option->palette.setColor(QPalette::Text, grey);
        option->font.setItalic(true);
    }
};

} // namespace

void InstallGridLook(QTableView* grid) {
    if (!grid) return;
    grid->setItemDelegate(new NullAwareDelegate(grid));
    new RowHeightFitter(grid);
}

void FitColumnWidths(QTableView* grid, int sampleRows) {
    QAbstractItemModel* model = grid ? grid->model() : nullptr;
    if (!model) return;
    const QFontMetrics fm = grid->fontMetrics();
    const int padding = fm.averageCharWidth() * 2 + 6;
    // About forty characters at most, and never less than a few.
    const int most = std::max(fm.averageCharWidth() * 40, 120);
    const int least = fm.averageCharWidth() * 4 + padding;
    const int rows = std::min(model->rowCount(), sampleRows);
    QHeaderView* header = grid->horizontalHeader();
    for (int c = 0; c < model->columnCount(); ++c) {
        int width = header->sectionSizeHint(c);
        for (int r = 0; r < rows; ++r) {
            const QModelIndex index = model->index(r, c);
            const QString text = ShownCellText(index);
            // Rows grow to show every line, so the widest line counts.
            for (QStringView line : QStringView(text).split(u'\n'))
                width = std::max(width, fm.horizontalAdvance(line.toString()) + padding);
        }
        header->resizeSection(c, std::clamp(width, least, std::max(least, most)));
    }
}
