/*
 * Runs the add-redo dialog, which collects a redo file name, a reuse flag, a group number and, for
 * a new group only, a size. Run builds the dialog with the group filled in, then either shows it
 * modally or passes it to showHook. It returns the TRedoResult that okClicked filled before
 * accepting.
 */
#include "storage/redo/addredo.h"

#include "core/dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

TAddRedo::TAddRedo(bool newGroup, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TAddRedo"));
    setWindowTitle(QStringLiteral("Add Redolog"));
    ledRedoFileName = new QLineEdit(this);
    ledRedoFileName->setObjectName(QStringLiteral("ledRedoFileName"));
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("..."));
    laSize = new QLabel(QStringLiteral("Size"), this);
    seSize = new QSpinBox(this);
    seSize->setObjectName(QStringLiteral("seSize"));
    // Size starts at 0 with M selected, so OK needs a size above zero for a new group.
    seSize->setRange(0, 999999);
    cbSizeKM = new QComboBox(this);
    cbSizeKM->setObjectName(QStringLiteral("cbSizeKM"));
    cbSizeKM->addItems({QStringLiteral("K"), QStringLiteral("M")});
    cbSizeKM->setCurrentIndex(1);
    cbReuse = new QCheckBox(QStringLiteral("Reuse"), this);
    cbReuse->setObjectName(QStringLiteral("cbReuse"));
    ledGroup = new QLineEdit(this);
    ledGroup->setObjectName(QStringLiteral("ledGroup"));
    spbnDataOK = new QPushButton(QStringLiteral("OK"), this);
    spbnDataOK->setObjectName(QStringLiteral("spbnDataOK"));
    spbnDataCancel = new QPushButton(QStringLiteral("Cancel"), this);
    spbnDataCancel->setObjectName(QStringLiteral("spbnDataCancel"));

    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(ledRedoFileName, 1);
    fileRow->addWidget(SpeedButton1);
    auto* sizeRow = new QHBoxLayout;
    sizeRow->addWidget(seSize);
    sizeRow->addWidget(cbSizeKM);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("New redolog filename"), fileRow);
    form->addRow(laSize, sizeRow);
    form->addRow(QString(), cbReuse);
    form->addRow(QStringLiteral("Redogroup"), ledGroup);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(spbnDataOK);
    buttons->addWidget(spbnDataCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    // size and group number only matter for a new group
    laSize->setVisible(newGroup);
    seSize->setVisible(newGroup);
    cbSizeKM->setVisible(newGroup);
    // For a new member the group text passed in by Run stays in place but cannot be edited.
    ledGroup->setEnabled(newGroup);

    connect(spbnDataOK, &QPushButton::clicked, this, &TAddRedo::okClicked);
    connect(spbnDataCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(SpeedButton1, &QToolButton::clicked, this, &TAddRedo::browseClicked);
}

void TAddRedo::browseClicked() {
    QString name = dialogs().pickSaveFile(
        QStringLiteral("Add Redolog"), QStringLiteral("Oracle RedoLogs (*.log);;AllFiles (*.*)"));
    if (name.isEmpty()) return;
    // A name without any dot gets .log, so /u02/redo4 becomes /u02/redo4.log; a name that already
    // has an extension keeps it.
    if (!name.contains(QLatin1Char('.'))) name += QStringLiteral(".log");
    ledRedoFileName->setText(name);
}

void TAddRedo::okClicked() {
    // the dialog stays open until it has a name, and a size for a new group
    if (ledRedoFileName->text().trimmed().isEmpty()) return;
    // isVisibleTo(this) asks whether the spin box is shown relative to the dialog. That holds even
    // before the dialog itself is shown, as when showHook drives it; isVisible would be false
    // then.
    if (seSize->isVisibleTo(this) && seSize->value() <= 0) return;
    result_.FileName = ledRedoFileName->text().trimmed();
    // Size goes out as number, space and unit: 50 with M gives "50 M". For a new member it is
    // empty.
    result_.Size = seSize->isVisibleTo(this)
                       ? QString::number(seSize->value()) + QLatin1Char(' ') + cbSizeKM->currentText()
                       : QString();
    // The group is read even while the edit is disabled, which is how a member keeps the group Run
    // filled in.
    result_.GroupNo = ledGroup->text().trimmed();
    result_.Reuse = cbReuse->isChecked();
    accept();
}

std::function<void(TAddRedo&)>& TAddRedo::showHook() {
    static std::function<void(TAddRedo&)> hook;
    return hook;
}

bool TAddRedo::Run(QWidget* parent, bool newGroup, const QString& group, TRedoResult& out) {
    TAddRedo dialog(newGroup, parent);
    dialog.ledGroup->setText(group);
    // The hook gets a modal dialog that is not running, and it must accept or reject the dialog
    // itself; result() then tells OK from Cancel on both paths.
    if (showHook()) {
        dialog.setModal(true);
        showHook()(dialog);
    } else {
        dialog.exec();
    }
    if (dialog.result() != QDialog::Accepted) return false;
    out = dialog.redoResult();
    return true;
}
