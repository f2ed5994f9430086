#include "editor/logminerpage.h"

#include "core/dialogs.h"
#include "core/orabase.h"
#include "core/outputlog.h"
#include "core/runner.h"
#include "editor/editframe.h"

#include <Qsci/qsciscintilla.h>

#include <QAbstractItemModel>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QLineEdit* field(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setReadOnly(true);
    return e;
}

QWidget* sqlPanel(QWidget* parent, const char* name, const char* title, QPlainTextEdit*& text,
                  const char* textName, QToolButton*& run, const char* runName) {
    auto* panel = new QWidget(parent);
    panel->setObjectName(QLatin1String(name));
    text = new QPlainTextEdit(panel);
    text->setObjectName(QLatin1String(textName));
    run = new QToolButton(panel);
    run->setObjectName(QLatin1String(runName));
    run->setText(QStringLiteral("Run"));
    run->setToolTip(QStringLiteral("Run SQL"));
    auto* head = new QHBoxLayout;
    head->addWidget(new QLabel(QLatin1String(title), panel));
    head->addStretch();
    head->addWidget(run);
    auto* layout = new QVBoxLayout(panel);
    layout->addLayout(head);
    layout->addWidget(text, 1);
    return panel;
}

} // namespace

TLogMinerPage::TLogMinerPage(TEditFrameF* frame) : QObject(frame), frame_(frame) {
    QWidget* page = frame->tsLogMiner;
    ledSCN = field(page, "ledSCN");
    ledTimeStamp = field(page, "ledTimeStamp");
    ledTablespace = field(page, "ledTablespace");
    ledRowid = field(page, "ledRowid");
    ledUsername = field(page, "ledUsername");
    btGenerate = new QPushButton(QStringLiteral("Generate SQL Undo/Redo script"), page);
    btGenerate->setObjectName(QStringLiteral("btGenerate"));
    auto* left = new QWidget(page);
    auto* fields = new QFormLayout(left);
    fields->addRow(QStringLiteral("SCN"), ledSCN);
    fields->addRow(QStringLiteral("Time stamp"), ledTimeStamp);
    fields->addRow(QStringLiteral("Tablespace"), ledTablespace);
    fields->addRow(QStringLiteral("Rowid"), ledRowid);
    fields->addRow(QStringLiteral("Username"), ledUsername);
    fields->addRow(btGenerate);
    auto* split = new QSplitter(Qt::Vertical, page);
    split->addWidget(sqlPanel(split, "RedoPan", "SQL REDO", eSQLRedo, "eSQLRedo", sbRunRedo,
                              "sbRunRedo"));
    split->addWidget(sqlPanel(split, "UndoPan", "SQL UNDO", eSQLUndo, "eSQLUndo", SpeedButton1,
                              "SpeedButton1"));
    auto* layout = new QHBoxLayout(page);
    layout->addWidget(left);
    layout->addWidget(split, 1);

    frame->setTag(99);
    connect(sbRunRedo, &QToolButton::clicked, this, [this] {
        runText(eSQLRedo, QStringLiteral("Do you really want execute SQL Redo?"));
    });
    connect(SpeedButton1, &QToolButton::clicked, this, [this] {
        runText(eSQLUndo, QStringLiteral("Do you really want execute SQL Undo?"));
    });
    connect(btGenerate, &QPushButton::clicked, this, [this] {
        if (generator()) generator()(frame_);
    });
    // the grid's model and selection are set again for every run
    connect(frame, &TEditFrameF::runFinished, this, [this] {
        if (auto* sel = frame_->DataGrid->selectionModel())
            connect(sel, &QItemSelectionModel::currentRowChanged, this,
                    &TLogMinerPage::ChangeLogmnr, Qt::UniqueConnection);
        ChangeLogmnr();
    });
}

std::function<void(TEditFrameF*)>& TLogMinerPage::generator() {
    static std::function<void(TEditFrameF*)> open;
    return open;
}

void TLogMinerPage::ChangeLogmnr() {
    QTabWidget* pages = frame_->DataPage;
    const int tab = pages->indexOf(frame_->tsLogMiner);
    if (!frame_->reQuerySQL->text().contains(QLatin1Char('*'))) {
        frame_->reErrors->write(
            QStringLiteral("Use SELECT * FROM V$LOGMINER_CONTENTS for formatted view. "), clBlack);
        pages->setTabVisible(tab, false);
        return;
    }
    pages->setTabVisible(tab, true);
    QAbstractItemModel* m = frame_->DataGrid->model();
    if (!m) return;
    const QModelIndex current = frame_->DataGrid->currentIndex();
    const int row = current.isValid() ? current.row() : 0;
    if (row >= m->rowCount()) return;
    auto value = [&](const char* column) {
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->headerData(c, Qt::Horizontal).toString() == QLatin1String(column))
                return m->index(row, c).data().toString();
        return QString();
    };
    ledSCN->setText(value("SCN"));
    ledTimeStamp->setText(value("TIMESTAMP"));
    ledTablespace->setText(value("TABLE_SPACE"));
    ledRowid->setText(value("ROW_ID"));
    ledUsername->setText(value("USERNAME"));
    eSQLRedo->setPlainText(value("SQL_REDO"));
    eSQLUndo->setPlainText(value("SQL_UNDO"));
}

void TLogMinerPage::runText(QPlainTextEdit* text, const QString& question) {
    const QStringList lines = text->toPlainText().split(QLatin1Char('\n'));
    if (!dialogs().askYesNo(question, QString(), Dialogs::Icon::Warning)) return;
    TOrabase* db = frame_->tableDatabase();
    if (db) RunScript(db->Users(), lines, frame_->reErrors);
}
