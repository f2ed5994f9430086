#include "editor/gridtools.h"

#include "datamove/exportdata.h"
#include "editor/editframe.h"
#include "editor/gridprint.h"
#include "editor/resultmodel.h"
#include "editor/texttools.h"

#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

using orv::access::FieldType;

namespace {
const char kHint[] = "Paste data to save";

QWidget* panel(QWidget* parent, const char* name) {
    auto* w = new QWidget(parent);
    w->setObjectName(QLatin1String(name));
    return w;
}
} // namespace

TGridTools* TGridTools::of(const TEditFrameF* frame) {
    return frame ? frame->findChild<TGridTools*>(QStringLiteral("GridTools"),
                                                 Qt::FindDirectChildrenOnly)
                 : nullptr;
}

TGridTools::TGridTools(TEditFrameF* frame) : QObject(frame), frame_(frame) {
    setObjectName(QStringLiteral("GridTools"));

    // The print button sits with the grid's other buttons.
    btPrintGrid = new QPushButton(QStringLiteral("Print Grid"), frame->tsDataView);
    btPrintGrid->setObjectName(QStringLiteral("btPrintGrid"));
    for (QObject* child : frame->tsDataView->layout()->children())
        if (auto* row = qobject_cast<QBoxLayout*>(child);
            row && row->indexOf(frame->spbnExport) >= 0)
            row->insertWidget(row->indexOf(frame->spbnExport) + 1, btPrintGrid);

    // The viewer page: a strip with the row steps, the text part and the picture part.
    QWidget* page = frame->tsBlobMemo;
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    auto* strip = new QHBoxLayout;
    btPrev = new QPushButton(QStringLiteral("Prior"), page);
    btPrev->setObjectName(QStringLiteral("btPrev"));
    btNext = new QPushButton(QStringLiteral("Next"), page);
    btNext->setObjectName(QStringLiteral("btNext"));
    strip->addWidget(btPrev);
    strip->addWidget(btNext);
    strip->addStretch(1);
    pageLayout->addLayout(strip);
    auto* parts = new QHBoxLayout;
    pageLayout->addLayout(parts, 1);

    MemoPan = panel(page, "MemoPan");
    auto* memoLayout = new QVBoxLayout(MemoPan);
    memoLayout->setContentsMargins(0, 0, 0, 0);
    reViewer = new QPlainTextEdit(MemoPan);
    reViewer->setObjectName(QStringLiteral("reViewer"));
    reViewer->setReadOnly(true);
    memoLayout->addWidget(reViewer, 1);
    MemoLSPan = panel(MemoPan, "MemoLSPan");
    memoLayout->addWidget(MemoLSPan);

    PicPan = panel(page, "PicPan");
    auto* picLayout = new QVBoxLayout(PicPan);
    picLayout->setContentsMargins(0, 0, 0, 0);
    ImageBox = new QScrollArea(PicPan);
    ImageBox->setObjectName(QStringLiteral("ImageBox"));
    Image = new QLabel(ImageBox);
    Image->setObjectName(QStringLiteral("Image"));
    Image->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image->setFocusPolicy(Qt::StrongFocus);
    ImageBox->setWidget(Image);
    picLayout->addWidget(ImageBox, 1);
    ImageLSPan = panel(PicPan, "ImageLSPan");
    auto* imageStrip = new QHBoxLayout(ImageLSPan);
    imageStrip->setContentsMargins(2, 2, 2, 2);
    cbStretch = new QCheckBox(QStringLiteral("Stretch"), ImageLSPan);
    cbStretch->setObjectName(QStringLiteral("cbStretch"));
    imageStrip->addWidget(cbStretch);
    imageStrip->addStretch(1);
    picLayout->addWidget(ImageLSPan);
    parts->addWidget(MemoPan, 1);
    parts->addWidget(PicPan, 1);

    Image->installEventFilter(this);
    connect(btPrintGrid, &QPushButton::clicked, this, &TGridTools::btPrintGridClick);
    connect(frame->spbnExport, &QPushButton::clicked, this, &TGridTools::spbnExportClick);
    connect(frame->DataGrid, &QTableView::clicked, this,
            [this](const QModelIndex& index) { DataGridCellClick(index.column()); });
    connect(frame->DataPage, &QTabWidget::currentChanged, this, &TGridTools::DataPageChange);
    connect(cbStretch, &QCheckBox::toggled, this, &TGridTools::cbStretchClick);
    connect(btPrev, &QPushButton::clicked, this, &TGridTools::btPrevClick);
    connect(btNext, &QPushButton::clicked, this, &TGridTools::btNextClick);
}

void TGridTools::btPrintGridClick() {
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, frame_);
    dialog.setWindowTitle(QStringLiteral("Print Grid"));
    if (dialog.exec() == QDialog::Accepted) PrintGrid(frame_->DataGrid, &printer);
}

void TGridTools::spbnExportClick() {
    std::unique_ptr<orv::datamove::TExportSource> source;
    if (tableMode())
        source =
            orv::datamove::TExportSource::fromTable(frame_->OraTable(), frame_->tableDatabase());
    else
        source = orv::datamove::TExportSource::fromOpenQuery(frame_->FQuery());
    // The export writes the grid's rows and then fetches the rest from the same cursor on this
    // thread: the grid's worker finishes first and fetches nothing meanwhile.
    frame_->ResultModel->waitForFetch();
    frame_->ResultModel->setFetchEnabled(false);
    {
        TExportData dialog(std::move(source), frame_->window());
        // The loader header is a text frame like the others: find, go to line, load and save.
        AttachTextFrame(dialog.SQLoad);
        dialog.exec();
    }
    frame_->ResultModel->setFetchEnabled(true);
    frame_->ResultModel->showFetchedRows();
}

bool TGridTools::tableMode() const {
    return frame_->DataGrid->model() == frame_->TableModel && frame_->OraTable();
}

int TGridTools::fieldCount() const {
    if (tableMode()) return frame_->OraTable()->fieldCount();
    return frame_->FQuery() && frame_->FQuery()->isOpen() ? frame_->FQuery()->fieldCount() : 0;
}

QString TGridTools::fieldName(int i) const {
    return tableMode() ? frame_->OraTable()->fieldName(i) : frame_->FQuery()->fieldName(i);
}

bool TGridTools::isMemo(int i) const {
    const FieldType t =
        tableMode() ? frame_->OraTable()->fieldType(i) : frame_->FQuery()->fieldType(i);
    return t == FieldType::Memo;
}

bool TGridTools::isPicture(int i) const {
    const FieldType t =
        tableMode() ? frame_->OraTable()->fieldType(i) : frame_->FQuery()->fieldType(i);
    return t == FieldType::Blob;
}

QVariant TGridTools::fieldValue(int row, int i) const {
    if (row < 0) return {};
    return tableMode() ? frame_->OraTable()->valueAt(row, i) : frame_->FQuery()->valueAt(row, i);
}

int TGridTools::currentRow() const {
    return frame_->DataGrid->currentIndex().row();
}

void TGridTools::DataGridCellClick(int column) {
    // A pending text or picture belongs to the row and field shown so far.
    postViewer();
    frame_->FBlobFieldIndex = -1;
    const QAbstractItemModel* model = frame_->DataGrid->model();
    const QString title = model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    for (int i = 0; i < fieldCount(); ++i) {
        if (fieldName(i) == title && (isMemo(i) || isPicture(i))) {
            frame_->FBlobFieldIndex = i;
            // Table rows are edited here as far as the grid itself may edit them.
            ShowBlobMemoViewer(tableMode() && frame_->TableModel->editable(), i);
            return;
        }
    }
}

void TGridTools::ShowBlobMemoViewer(bool editable, int index) {
    editable_ = editable;
    const QString hint = editable ? QString::fromLatin1(kHint) : QString();
    reViewer->setToolTip(hint);
    Image->setToolTip(hint);
    const bool memo = isMemo(index);
    const bool picture = isPicture(index);
    MemoPan->setVisible(memo);
    MemoLSPan->setVisible(memo);
    PicPan->setVisible(picture);
    ImageLSPan->setVisible(picture);
    reViewer->setReadOnly(!editable);
    showValue();
    QTabWidget* pages = frame_->DataPage;
    pages->setTabVisible(pages->indexOf(frame_->tsBlobMemo), true);
    pages->setCurrentWidget(frame_->tsBlobMemo);
}

void TGridTools::showValue() {
    const int field = frame_->FBlobFieldIndex;
    pictureChanged_ = false;
    if (field < 0 || field >= fieldCount()) return;
    const QVariant v = fieldValue(currentRow(), field);
    if (isMemo(field)) {
        reViewer->setPlainText(v.toString());
        reViewer->document()->setModified(false);
    } else {
        picture_ = v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8();
        showPicture();
    }
}

void TGridTools::showPicture() {
    QImage image;
    if (!picture_.isEmpty() && image.loadFromData(picture_)) {
        Image->setPixmap(QPixmap::fromImage(image));
    } else {
        // Not a picture in a format this program reads: say what the value holds instead.
        Image->setPixmap(QPixmap());
        Image->setText(picture_.isEmpty()
                           ? QString()
                           : QStringLiteral("(%1 bytes, not a picture)").arg(picture_.size()));
    }
    cbStretchClick();
}

void TGridTools::cbStretchClick() {
    const bool stretch = cbStretch->isChecked();
    Image->setScaledContents(stretch);
    ImageBox->setWidgetResizable(stretch);
    if (!stretch) Image->adjustSize();
}

bool TGridTools::pastePicture() {
    if (!editable_ || !PicPan->isVisible()) return false;
    const QImage image = QGuiApplication::clipboard()->image();
    if (image.isNull()) return false;
    QBuffer buffer(&picture_);
    picture_.clear();
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    pictureChanged_ = true;
    showPicture();
    return true;
}

bool TGridTools::postViewer() {
    const int field = frame_->FBlobFieldIndex;
    if (!editable_ || !tableMode() || field < 0 || field >= fieldCount()) return true;
    const int row = currentRow();
    QVariant value;
    if (isMemo(field) && reViewer->document()->isModified())
        value = reViewer->toPlainText();
    else if (isPicture(field) && pictureChanged_)
        value = picture_;
    else
        return true;
    const QModelIndex cell = frame_->TableModel->index(row, field);
    const bool ok = cell.isValid() && frame_->TableModel->setData(cell, value, Qt::EditRole);
    // The failure is in the output log; the text stays for another try.
    if (ok) {
        reViewer->document()->setModified(false);
        pictureChanged_ = false;
    }
    return ok;
}

void TGridTools::DataPageChange() {
    QTabWidget* pages = frame_->DataPage;
    const int viewer = pages->indexOf(frame_->tsBlobMemo);
    if (pages->currentWidget() != frame_->tsBlobMemo && pages->isTabVisible(viewer))
        pages->setTabVisible(viewer, false);
    postViewer();
    // A new row of the grid is stored too, as the page it was typed on is left.
    if (tableMode() && frame_->TableModel->inserting()) frame_->TableModel->post();
}

void TGridTools::moveRow(int step) {
    QTableView* grid = frame_->DataGrid;
    QAbstractItemModel* model = grid->model();
    const QModelIndex current = grid->currentIndex();
    if (!current.isValid()) return;
    const int row = current.row() + step;
    if (row >= model->rowCount() && model->canFetchMore(QModelIndex()))
        model->fetchMore(QModelIndex());
    if (row < 0 || row >= model->rowCount()) return;
    postViewer();
    grid->setCurrentIndex(model->index(row, current.column()));
    showValue();
}

void TGridTools::btPrevClick() {
    moveRow(-1);
}

void TGridTools::btNextClick() {
    moveRow(1);
}

bool TGridTools::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Image && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste))
        return pastePicture();
    return QObject::eventFilter(watched, event);
}
