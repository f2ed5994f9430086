// Tools of the result grid: printing to a PDF file, and the Blob/Memo viewer showing long texts
// and pictures, read-only for a query and editable for a table's rows.
#include "editor_fixture.h"

#include "core/testing/scripteddialogs.h"
#include "editor/editframe.h"
#include "editor/editorform.h"
#include "editor/gridprint.h"
#include "editor/gridtools.h"
#include "editor/resultmodel.h"
#include "datamove/exportdata.h"
#include "orv/access/session.h"

#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <Qsci/qsciscintilla.h>

namespace {
constexpr int kRunTimeout = 60000;

QByteArray png(int width, int height, QColor colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Pages of a PDF file as its page objects say.
int pdfPages(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QByteArray pdf = f.readAll();
    if (!pdf.startsWith("%PDF")) return -1;
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?!s)"));
    return int(QString::fromLatin1(pdf).count(page));
}

void fill(QStandardItemModel& model, int rows, int columns, const QString& text) {
    model.clear();
    model.setRowCount(rows);
    model.setColumnCount(columns);
    for (int c = 0; c < columns; ++c)
        model.setHeaderData(c, Qt::Horizontal, QStringLiteral("COL%1").arg(c));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            model.setData(model.index(r, c), text.arg(r));
}
} // namespace

class TstGridTools : public QObject {
    Q_OBJECT

    EditorFixture fx_;
    std::unique_ptr<ScriptedDialogs> dialogs_;
    std::unique_ptr<TEditorForm> form_;

    TEditFrameF* frame() const { return form_->EditorFrame; }
    TGridTools* tools() const { return TGridTools::of(frame()); }
    bool run(const QString& text) {
        frame()->reQuerySQL->setText(text);
        frame()->tbRunQueryClick();
        return QTest::qWaitFor([this] { return !frame()->isRunning(); }, kRunTimeout);
    }
    void clickCell(int row, int column) {
        QTableView* grid = frame()->DataGrid;
        const QModelIndex index = grid->model()->index(row, column);
        grid->scrollTo(index);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
    }
    bool viewerTabVisible() const {
        return frame()->DataPage->isTabVisible(frame()->DataPage->indexOf(frame()->tsBlobMemo));
    }
    // A column of DOCS as another session reads it.
    QVariant stored(const QString& column, int id) const {
        orv::access::Session s;
        fx_.logon(s);
        orv::access::Query q(&s);
        q.setSql(QStringLiteral("select %1 from docs where id = %2").arg(column).arg(id));
        q.open();
        return q.eof() ? QVariant() : q.value(0);
    }

private slots:
    void initTestCase() {
        QLocale::setDefault(QLocale::c());
        QVERIFY(fx_.setUp());
        TOrabase* db = fx_.database();
        orv::test::exec(*db, "create table docs (id number, note clob, pic blob)");
        const QByteArray pictures[] = {png(7, 5, Qt::red), QByteArray("not a picture"),
                                       png(3, 11, Qt::blue)};
        const QString notes[] = {"first line\nsecond line", "", QString(3000, u'x') + "END"};
        for (int i = 0; i < 3; ++i) {
            orv::access::Query q(db);
            q.setSql("insert into docs values (:id, :note, :pic)");
            q.setParam("id", i + 1);
            q.setParam("note", notes[i].isEmpty() ? QVariant() : QVariant(notes[i]));
            q.setParam("pic", pictures[i]);
            q.execute();
        }
        db->commit();
    }
    void init() {
        AppSettings() = TAppSettings();
        AppSettings().OutputDir = DefaultOutputDir();
        dialogs_ = std::make_unique<ScriptedDialogs>();
        form_ = std::make_unique<TEditorForm>();
        form_->resize(900, 700);
        form_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    }
    void cleanup() {
        form_.reset();
        QCOMPARE(dialogs_->unanswered(), 0);
        dialogs_.reset();
    }

    void printsToPdf() {
        QTemporaryDir dir;
        QTableView view;
        QStandardItemModel model;
        view.setModel(&model);
        const QString file = dir.filePath("grid.pdf");

        fill(model, 3, 2, "value %1");
        QVERIFY(PrintGridToPdf(&view, file));
        QCOMPARE(pdfPages(file), 1);

        // Many rows run over pages; twice the rows take about twice the pages.
        fill(model, 300, 2, "value %1");
        QVERIFY(PrintGridToPdf(&view, file));
        const int pages300 = pdfPages(file);
        QVERIFY2(pages300 > 1, qPrintable(QString::number(pages300)));
        fill(model, 600, 2, "value %1");
        QVERIFY(PrintGridToPdf(&view, file));
        const int pages600 = pdfPages(file);
        QVERIFY2(pages600 >= 2 * pages300 - 1, qPrintable(QString::number(pages600)));

        // A grid far wider than the page is fitted to its width, not cut into page columns.
        fill(model, 2, 40, QStringLiteral("a rather long text in every cell of row %1"));
        QVERIFY(PrintGridToPdf(&view, file));
        QCOMPARE(pdfPages(file), 1);

        // Texts too long for their share of the width wrap, and their rows grow instead.
        fill(model, 40, 3, QString(400, u'w') + " %1");
        QVERIFY(PrintGridToPdf(&view, file));
        QVERIFY(pdfPages(file) >= 1);
        fill(model, 40, 3, QStringLiteral("w %1"));
        QVERIFY(PrintGridToPdf(&view, file));
        const int shortPages = pdfPages(file);
        fill(model, 40, 30, QString(400, u'w') + " %1");
        QVERIFY(PrintGridToPdf(&view, file));
        QVERIFY(pdfPages(file) > shortPages);

        // The editor's own grid after a query.
        QVERIFY(run("select id, name from t order by id"));
        QVERIFY(frame()->DataGrid->model()->rowCount() > 0);
        QVERIFY(PrintGridToPdf(frame()->DataGrid, file));
        QVERIFY(pdfPages(file) >= 1);
        QVERIFY(tools()->btPrintGrid->isVisibleTo(form_.get()));
        QCOMPARE(tools()->btPrintGrid->text(), QStringLiteral("Print Grid"));
    }

    void viewerForQuery() {
        TEditFrameF* f = frame();
        QVERIFY(run("select id, note, pic from docs order by id"));
        QCOMPARE(f->DataGrid->model()->rowCount(), 3);
        QVERIFY(!viewerTabVisible());

        // A CLOB cell: the text part alone, read-only, the whole value, no hint.
        clickCell(0, 1);
        QCOMPARE(f->FBlobFieldIndex, 1);
        QVERIFY(viewerTabVisible());
        QCOMPARE(f->DataPage->currentWidget(), f->tsBlobMemo);
        TGridTools* t = tools();
        QVERIFY(t->MemoPan->isVisibleTo(f) && !t->PicPan->isVisibleTo(f));
        QVERIFY(t->reViewer->isReadOnly());
        QVERIFY(t->reViewer->toolTip().isEmpty());
        QCOMPARE(t->reViewer->toPlainText(), QStringLiteral("first line\nsecond line"));

        // The row steps: nothing before the first row; the last row's long text comes whole.
        t->btPrev->click();
        QCOMPARE(t->reViewer->toPlainText(), QStringLiteral("first line\nsecond line"));
        t->btNext->click();
        QCOMPARE(t->reViewer->toPlainText(), QString());
        t->btNext->click();
        QCOMPARE(t->reViewer->toPlainText().size(), 3003);
        t->btNext->click();
        QVERIFY(t->reViewer->toPlainText().endsWith(QStringLiteral("END")));

        // A BLOB cell: the picture part alone, at its own size or stretched.
        f->DataPage->setCurrentWidget(f->tsDataView);
        QVERIFY(!viewerTabVisible());
        clickCell(0, 2);
        QCOMPARE(f->FBlobFieldIndex, 2);
        QVERIFY(!t->MemoPan->isVisibleTo(f) && t->PicPan->isVisibleTo(f));
        QVERIFY(t->Image->toolTip().isEmpty());
        QCOMPARE(t->Image->pixmap().size(), QSize(7, 5));
        QCOMPARE(t->Image->size(), QSize(7, 5));
        t->cbStretch->setChecked(true);
        QVERIFY(t->Image->hasScaledContents());
        QVERIFY(t->Image->width() > 7);
        t->cbStretch->setChecked(false);
        QCOMPARE(t->Image->size(), QSize(7, 5));
        // Bytes that are no picture say so instead of showing something stale.
        t->btNext->click();
        QVERIFY(t->Image->pixmap().isNull());
        QVERIFY(t->Image->text().contains(QStringLiteral("13 bytes")));
        t->btNext->click();
        QCOMPARE(t->Image->pixmap().size(), QSize(3, 11));
        // Pasting is for table rows only.
        QGuiApplication::clipboard()->setImage(QImage(2, 2, QImage::Format_RGB32));
        QVERIFY(!t->pastePicture());

        // Another kind of column leaves the viewer as it was.
        f->DataPage->setCurrentWidget(f->tsDataView);
        clickCell(1, 2);
        QVERIFY(viewerTabVisible());
        f->DataPage->setCurrentWidget(f->tsDataView);
        clickCell(1, 0);
        QCOMPARE(f->FBlobFieldIndex, -1);
        QCOMPARE(f->DataPage->currentWidget(), f->tsDataView);
    }

    void viewerEditsTableRows() {
        AppSettings().UseTransactions = false;
        TEditFrameF* f = frame();
        f->FOwnerName = "APP";
        f->FObjectName = "DOCS";
        f->ChangeView(false, "APP", "DOCS");
        QCOMPARE(f->DataGrid->model(), f->TableModel);
        QVERIFY(f->TableModel->editable());
        int row1 = -1;
        for (int r = 0; r < f->TableModel->rowCount(); ++r)
            if (f->TableModel->data(f->TableModel->index(r, 0)).toString() == "1") row1 = r;
        QVERIFY(row1 >= 0);

        clickCell(row1, 1);
        TGridTools* t = tools();
        QCOMPARE(f->DataPage->currentWidget(), f->tsBlobMemo);
        QVERIFY(!t->reViewer->isReadOnly());
        QCOMPARE(t->reViewer->toolTip(), QStringLiteral("Paste data to save"));
        t->reViewer->selectAll();
        QTest::keyClicks(t->reViewer, "edited text");
        // Stored when the user leaves the viewer page, and committed as the grid's edits are.
        QCOMPARE(stored("note", 1).toString(), QStringLiteral("first line\nsecond line"));
        f->DataPage->setCurrentWidget(f->tsDataView);
        QCOMPARE(stored("note", 1).toString(), QStringLiteral("edited text"));
        QVERIFY(!viewerTabVisible());

        // A pasted picture is stored when the viewer steps to another row.
        clickCell(row1, 2);
        QCOMPARE(t->Image->toolTip(), QStringLiteral("Paste data to save"));
        QImage pasted(9, 4, QImage::Format_RGB32);
        pasted.fill(Qt::green);
        QGuiApplication::clipboard()->setImage(pasted);
        t->Image->setFocus();
        QTest::keySequence(t->Image, QKeySequence::Paste);
        QCOMPARE(t->Image->pixmap().size(), QSize(9, 4));
        QCOMPARE(stored("pic", 1).toByteArray(), png(7, 5, Qt::red));
        t->btNext->click();
        QImage back;
        QVERIFY(back.loadFromData(stored("pic", 1).toByteArray()));
        QCOMPARE(back.size(), QSize(9, 4));
        QCOMPARE(back.pixelColor(0, 0), QColor(Qt::green));

        // Leaving the viewer page also stores a row being inserted in the grid.
        f->TableModel->insertNewRow();
        const int fresh = f->TableModel->rowCount() - 1;
        QVERIFY(f->TableModel->setData(f->TableModel->index(fresh, 0), 4));
        QCOMPARE(fx_.scalar("select count(*) from docs where id = 4"), 0);
        f->DataPage->setCurrentWidget(f->tsDataView);
        QVERIFY(!f->TableModel->inserting());
        QCOMPARE(fx_.scalar("select count(*) from docs where id = 4"), 1);
        orv::test::exec(*fx_.database(), "delete from docs where id = 4");
        fx_.database()->commit();
    }

    void exportButtonOpensDialog() {
        QVERIFY(run("select id, name from t order by id"));
        QVERIFY(frame()->spbnExport->isEnabled());
        bool seen = false;
        // The dialog is modal: look at it once it shows and close it.
        QTimer::singleShot(0, this, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Export Data to text"));
            auto* header = dialog->findChild<QWidget*>("SQLoad");
            QVERIFY(header);
            seen = true;
            dialog->reject();
        });
        frame()->spbnExport->click();
        QVERIFY(seen);
    }

    // The file holds the rows the grid showed, then the rest of the same cursor: rows changed
    // by another session after the grid showed them are written as the grid shows them.
    void exportWritesTheGridsRowsFromItsOwnCursor() {
        QVERIFY(run("select id, name from t order by id"));
        QCOMPARE(frame()->DataGrid->model()->rowCount(), 25);
        {
            orv::access::Session other;
            fx_.logon(other);
            QCOMPARE(orv::test::execAll(other, {"update t set name = 'changed' where id <= 10"}),
                     QString());
            other.commit();
        }
        const QString file = fx_.db.filePath("grid-export.txt");
        QTimer::singleShot(0, this, [&] {
            auto* dialog = qobject_cast<TExportData*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            dialog->ledDestination->setText(file);
            dialog->cbShowresult->setChecked(false);
            dialog->spbnExportData->click();
            dialog->reject();
        });
        frame()->spbnExport->click();
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = f.readAll().split('\n');
        QCOMPARE(lines.size(), 101); // 100 rows and the end of the last line
        QCOMPARE(lines.at(0), QByteArray("\"1\";\"row 1\";\r"));
        QCOMPARE(lines.at(9), QByteArray("\"10\";\"row 10\";\r"));
        QCOMPARE(lines.at(99), QByteArray("\"100\";\"row 100\";\r"));
        // The rows fetched for the file are the grid's now as well.
        QCOMPARE(frame()->DataGrid->model()->rowCount(), 100);
        orv::test::exec(*fx_.database(), "update t set name = 'row ' || id where id <= 10");
        fx_.database()->commit();
    }
};

QTEST_MAIN(TstGridTools)
#include "tst_gridtools.moc"
