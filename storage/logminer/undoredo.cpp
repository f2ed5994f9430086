/*
 * Runs the undo/redo generator dialog. The constructor builds the controls and fills the user
 * list, and rbSCNClick enables the SCN edits or the date edits in turn. Generate checks the range,
 * runs the LogMiner contents query with the database's Users manager, collects one ScriptEntry per
 * row, writes them to the chosen file and hands the file to scriptOpener. The Generate button
 * closes the dialog only when Generate returns true.
 */
#include "storage/logminer/undoredo.h"

#include "core/dialogs.h"
#include "core/orabase.h"
#include "core/runner.h"
#include "objects/common/radiogroup.h"
#include "orv/access/query.h"
#include "storage/logminer/logminersql.h"
#include "workspace/mainform.h"

#include <QApplication>
#include <algorithm>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

QLineEdit* edit(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

} // namespace

TUndoRedo::TUndoRedo(TOrabase* database, QWidget* parent) : QDialog(parent), database_(database) {
    setObjectName(QStringLiteral("TUndoRedo"));
    setWindowTitle(QStringLiteral("Generate SQL UNDO/REDO script"));
    rgUndoRedo = new TRadioGroup(QStringLiteral("rgUndoRedo"), QStringLiteral("UNDO/REDO"),
                                 {QStringLiteral("SQL UNDO"), QStringLiteral("SQL REDO")}, 0, this);
    rbSCN = new QRadioButton(QStringLiteral("By transaction numbers"), this);
    rbSCN->setObjectName(QStringLiteral("rbSCN"));
    rbSCN->setChecked(true);
    rbDate = new QRadioButton(QStringLiteral("By date"), this);
    rbDate->setObjectName(QStringLiteral("rbDate"));
    edSCNStart = edit(this, "edSCNStart");
    edSCNend = edit(this, "edSCNend");
    // The pattern allows empty text, so the validator only keeps non-digits out; Generate still
    // rejects an empty SCN through IsScnText.
    auto* digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this);
    edSCNStart->setValidator(digits);
    edSCNend->setValidator(digits);
    meDateStart = edit(this, "meDateStart");
    meDateEnd = edit(this, "meDateEnd");
    edFilename = edit(this, "edFilename");
    cbUser = new QComboBox(this);
    cbUser->setObjectName(QStringLiteral("cbUser"));
    cbUser->setEditable(true);
    // Starts on "<All>", the text UndoRedoQuery reads as no user filter.
    cbUser->setEditText(QStringLiteral("<All>"));
    cbAddDate = new QCheckBox(QStringLiteral("Add date/SCN as comment"), this);
    cbAddDate->setObjectName(QStringLiteral("cbAddDate"));
    Gauge = new QProgressBar(this);
    Gauge->setObjectName(QStringLiteral("Gauge"));
    Gauge->hide();
    btGenOK = new QPushButton(QStringLiteral("Generate"), this);
    btGenOK->setObjectName(QStringLiteral("btGenOK"));
    btGenCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btGenCancel->setObjectName(QStringLiteral("btGenCancel"));

    auto* form = new QFormLayout;
    form->addRow(rbSCN);
    form->addRow(QStringLiteral("Start transaction number"), edSCNStart);
    form->addRow(QStringLiteral("End transaction number"), edSCNend);
    form->addRow(rbDate);
    form->addRow(QStringLiteral("Start date (MM.DD.RRRR HH:MI)"), meDateStart);
    form->addRow(QStringLiteral("End  date (MM.DD.RRRR HH:MI)"), meDateEnd);
    form->addRow(QStringLiteral("Script filename"), edFilename);
    form->addRow(QStringLiteral("For user"), cbUser);
    form->addRow(cbAddDate);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btGenOK);
    buttons->addWidget(btGenCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(rgUndoRedo);
    layout->addLayout(form);
    layout->addWidget(Gauge);
    layout->addLayout(buttons);

    // Only rbSCN is connected: both buttons share a parent and are auto-exclusive, so checking
    // rbDate unchecks rbSCN and fires this toggled signal too.
    connect(rbSCN, &QRadioButton::toggled, this, &TUndoRedo::rbSCNClick);
    connect(btGenOK, &QPushButton::clicked, this, [this] {
        if (Generate()) accept();
    });
    connect(btGenCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Sets the initial enabled state, because setChecked ran before the connection existed.
    rbSCNClick();
    userDropDown();
}

void TUndoRedo::rbSCNClick() {
    const bool scn = rbSCN->isChecked();
    edSCNStart->setEnabled(scn);
    edSCNend->setEnabled(scn);
    meDateStart->setEnabled(!scn);
    meDateEnd->setEnabled(!scn);
}

void TUndoRedo::userDropDown() {
    // The typed text is saved before clear() and put back, so a chosen or typed user survives a
    // reload; without a database the list holds only "<All>".
    const QString current = cbUser->currentText();
    QStringList users;
    if (database_) database_->Users()->LoadUsers(&users);
    cbUser->clear();
    cbUser->addItem(QStringLiteral("<All>"));
    cbUser->addItems(users);
    cbUser->setEditText(current.isEmpty() ? QStringLiteral("<All>") : current);
}

std::function<void(const QString&)>& TUndoRedo::scriptOpener() {
    // A function-local static shared by every dialog; assigning through the returned reference
    // replaces it for all later calls, and the default does nothing when there is no main window
    // instance.
    static std::function<void(const QString&)> open = [](const QString& file) {
        if (TMainForm* main = TMainForm::instance()) main->OpenScriptFile(file);
    };
    return open;
}

bool TUndoRedo::Generate() {
    const bool byScn = rbSCN->isChecked();
    const QString start = (byScn ? edSCNStart : meDateStart)->text().trimmed();
    const QString end = (byScn ? edSCNend : meDateEnd)->text().trimmed();
    const QString file = edFilename->text().trimmed();
    // Dates need at least 16 characters, the length of MM.DD.RRRR HH:MI (2+1+2+1+4+1+2+1+2); SCNs
    // must be all digits.
    const bool incomplete = byScn ? (!IsScnText(start) || !IsScnText(end))
                                  : (start.size() < 16 || end.size() < 16);
    if (incomplete || file.isEmpty()) {
        dialogs().inform(QStringLiteral("Enter necessary parameters"));
        return false;
    }
    // Item 0 of rgUndoRedo is SQL UNDO, so index 0 selects the SQL_UNDO column.
    auto q = OpenQuery(database_->Users(), UndoRedoQuery(rgUndoRedo->itemIndex() == 0, byScn,
                                                         start, end, cbUser->currentText()));
    // A query that fails to open returns false before the file is touched, and the dialog stays
    // open.
    if (!q->isOpen()) return false;
    Gauge->setRange(0, int(q->recordCount()));
    Gauge->setValue(0);
    Gauge->show();
    QFile::remove(file);
    QFile out(file);
    // A failure to create the file hides the gauge again, reports the error and keeps the dialog
    // open.
    if (!out.open(QIODevice::WriteOnly)) {
        Gauge->hide();
        dialogs().showError(QStringLiteral("Cannot create file ") + file);
        return false;
    }
    QStringList entries;
    while (!q->eof()) {
        entries << ScriptEntry(q->asString(0), q->asString(1), q->asString(2),
                               cbAddDate->isChecked());
        Gauge->setValue(Gauge->value() + 1);
        // Lets the progress bar repaint while rows are read. Entries are gathered in a list rather
        // than written at once, so the undo order can be reversed before anything reaches the
        // file.
        QApplication::processEvents();
        q->next();
    }
    // undoing runs newest first: a row changed twice goes back through its states in turn
    if (rgUndoRedo->itemIndex() == 0) std::reverse(entries.begin(), entries.end());
    for (const QString& e : entries)
        out.write(e.toUtf8());
    out.close();
    Gauge->hide();
    // The opener runs only when the file exists and an opener is set; either way, Generate returns
    // true once the file is written.
    if (QFile::exists(file) && scriptOpener()) scriptOpener()(file);
    return true;
}
