// Tools of the editor frame's result grid: "Print Grid", "Export grid data" and the
// "Blob/Memo Viewer" page, which shows a long text as text and a binary value as a picture and,
// in table-data mode, edits them.
#pragma once

#include <QObject>
#include <QPointer>
#include <QVariant>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QWidget;
class TEditFrameF;

class TGridTools : public QObject {
    Q_OBJECT
public:
    // Builds the viewer page and the print button into the frame and wires the grid.
    explicit TGridTools(TEditFrameF* frame);
    // The tools of a frame, nullptr when none were attached.
    static TGridTools* of(const TEditFrameF* frame);

    QPushButton* btPrintGrid;
    QWidget* MemoPan;
    QPlainTextEdit* reViewer;
    QWidget* MemoLSPan;
    QWidget* PicPan;
    QScrollArea* ImageBox;
    QLabel* Image;
    QWidget* ImageLSPan;
    QCheckBox* cbStretch;
    QPushButton* btPrev;
    QPushButton* btNext;

    void btPrintGridClick();
    void spbnExportClick();
    void DataGridCellClick(int column);
    void ShowBlobMemoViewer(bool editable, int index);
    void cbStretchClick();
    void DataPageChange();
    void btPrevClick();
    void btNextClick();
    // Pastes the clipboard's picture into the viewer (table-data mode only).
    bool pastePicture();
    // Stores an edited text or a pasted picture in the current row.
    bool postViewer();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool tableMode() const;
    int fieldCount() const;
    QString fieldName(int i) const;
    bool isMemo(int i) const;
    bool isPicture(int i) const;
    QVariant fieldValue(int row, int i) const;
    int currentRow() const;
    void showValue();
    void showPicture();
    void moveRow(int step);

    TEditFrameF* frame_;
    bool editable_ = false;
    bool pictureChanged_ = false;
    QByteArray picture_;
};
