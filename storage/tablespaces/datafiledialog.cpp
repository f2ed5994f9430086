/*
 * Collects the name, size, reuse flag and autoextension of one data or temp file and hands them
 * back as a TDataFileInfo. Run builds the dialog, fills it through load when given an initial
 * value, then either shows it modally or passes it to the static hook. OK validates the fields and
 * copies them into info_, which Run returns only when the dialog was accepted. updateEnabled keeps
 * the autoextend controls in step after each toggle and after load.
 */
#include "storage/tablespaces/datafiledialog.h"

#include "core/dialogs.h"
#include "objects/common/widgetmakers.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>

// One function-local hook is shared by every dialog instance, so a test that sets it has to clear
// it again to get the modal loop back.
std::function<void(TAddDataFileForm&)>& TAddDataFileForm::showHook() {
    static std::function<void(TAddDataFileForm&)> hook;
    return hook;
}

TAddDataFileForm::TAddDataFileForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TAddDataFileForm"));
    setWindowTitle(QStringLiteral("Datafile"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    ledDataFileName = new QLineEdit(this);
    ledDataFileName->setObjectName(QStringLiteral("ledDataFileName"));
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("..."));
    seSize = MakeSpin(this, "seSize", 999999);
    cbSizeKM = MakeUnitBox(this, "cbSizeKM", 1);
    cbReuse = new QCheckBox(QStringLiteral("Reuse"), this);
    cbReuse->setObjectName(QStringLiteral("cbReuse"));
    auto* rgAutoextend = new QGroupBox(QStringLiteral("Autoextend"), this);
    rgAutoextend->setObjectName(QStringLiteral("rgAutoextend"));
    rbAutoextendOff = new QRadioButton(QStringLiteral("Off"), rgAutoextend);
    rbAutoextendOn = new QRadioButton(QStringLiteral("On"), rgAutoextend);
    rbAutoextendOff->setChecked(true);
    // The button group gives Off and On the ids 0 and 1; Off starts checked, so a fresh dialog
    // means no autoextension.
    auto* group = new QButtonGroup(rgAutoextend);
    group->addButton(rbAutoextendOff, 0);
    group->addButton(rbAutoextendOn, 1);
    cbNext = new QCheckBox(QStringLiteral("Next"), rgAutoextend);
    cbNext->setObjectName(QStringLiteral("cbNext"));
    seNext = MakeSpin(rgAutoextend, "seNext", 999999);
    cbDatNext = MakeUnitBox(rgAutoextend, "cbDatNext", 0);
    cbMaxsize = new QCheckBox(QStringLiteral("Maxsize"), rgAutoextend);
    cbMaxsize->setObjectName(QStringLiteral("cbMaxsize"));
    seMaxsize = MakeSpin(rgAutoextend, "seMaxsize", 999999);
    cbDatMaxsize = MakeUnitBox(rgAutoextend, "cbDatMaxsize", 0);
    auto* auto_ = new QFormLayout(rgAutoextend);
    auto_->addRow(MakeRow(rgAutoextend, {rbAutoextendOff, rbAutoextendOn}));
    auto_->addRow(cbNext, MakeRow(rgAutoextend, {seNext, cbDatNext}));
    auto_->addRow(cbMaxsize, MakeRow(rgAutoextend, {seMaxsize, cbDatMaxsize}));
    spbnDataOK = new QPushButton(QStringLiteral("OK"), this);
    spbnDataOK->setObjectName(QStringLiteral("spbnDataOK"));
    spbnDataCancel = new QPushButton(QStringLiteral("Cancel"), this);
    spbnDataCancel->setObjectName(QStringLiteral("spbnDataCancel"));

    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Datafile name"), MakeRow(this, {ledDataFileName, SpeedButton1}));
    form->addRow(QStringLiteral("Size"), MakeRow(this, {seSize, cbSizeKM}));
    form->addRow(cbReuse);
    form->addRow(rgAutoextend);
    form->addRow(MakeRow(this, {spbnDataOK, spbnDataCancel}));

    connect(SpeedButton1, &QToolButton::clicked, this, [this] {
        const QString name = dialogs().pickSaveFile(
            QStringLiteral("Datafile"),
            QStringLiteral("Oracle DataFiles (*.ora);;All files (*.*)"));
        // A cancelled picker leaves the name unchanged. A name without any dot gets .ora appended,
        // so users01 becomes users01.ora while users01.dbf is kept as chosen.
        if (name.isEmpty()) return;
        ledDataFileName->setText(name.endsWith(QLatin1String(".ora")) || name.contains('.')
                                     ? name
                                     : name + QStringLiteral(".ora"));
    });
    connect(rbAutoextendOn, &QRadioButton::toggled, this, &TAddDataFileForm::updateEnabled);
    connect(cbNext, &QCheckBox::toggled, this, &TAddDataFileForm::updateEnabled);
    connect(cbMaxsize, &QCheckBox::toggled, this, &TAddDataFileForm::updateEnabled);
    connect(spbnDataOK, &QPushButton::clicked, this, &TAddDataFileForm::okClicked);
    connect(spbnDataCancel, &QPushButton::clicked, this, &QDialog::reject);
    updateEnabled();
}

// Next and Maxsize are only offered while autoextension is on, and each value and unit only while
// its own box is also checked. It is called from the constructor, from load and on each toggle, so
// the enabled state follows every change.
void TAddDataFileForm::updateEnabled() {
    const bool on = rbAutoextendOn->isChecked();
    cbNext->setEnabled(on);
    cbMaxsize->setEnabled(on);
    seNext->setEnabled(on && cbNext->isChecked());
    cbDatNext->setEnabled(on && cbNext->isChecked());
    seMaxsize->setEnabled(on && cbMaxsize->isChecked());
    cbDatMaxsize->setEnabled(on && cbMaxsize->isChecked());
}

void TAddDataFileForm::load(const TDataFileInfo& f) {
    ledDataFileName->setText(f.FileName);
    const TDelimKM size = ParseDelimKM(f.Size);
    seSize->setValue(int(size.Value));
    cbSizeKM->setCurrentText(size.Unit);
    cbReuse->setChecked(f.Reuse);
    (f.Autoextend ? rbAutoextendOn : rbAutoextendOff)->setChecked(true);
    // A blank part unchecks its box and leaves the spin box and unit as they were; otherwise
    // ParseDelimKM splits the trimmed text into the value and the unit to select.
    auto part = [](const QString& text, QCheckBox* box, QSpinBox* value, QComboBox* unit) {
        box->setChecked(!text.trimmed().isEmpty());
        if (text.trimmed().isEmpty()) return;
        const TDelimKM v = ParseDelimKM(text.trimmed());
        value->setValue(int(v.Value));
        unit->setCurrentText(v.Unit);
    };
    part(f.Next, cbNext, seNext, cbDatNext);
    part(f.MaxSize, cbMaxsize, seMaxsize, cbDatMaxsize);
    updateEnabled();
}

void TAddDataFileForm::okClicked() {
    // A blank name or a zero size keeps the dialog open with a message instead of accepting.
    if (ledDataFileName->text().trimmed().isEmpty() || seSize->value() == 0) {
        dialogs().inform(QStringLiteral("Not defined datafile name or necessary file size"));
        return;
    }
    // Reset first, so Next and MaxSize stay empty unless autoextension is on with their box
    // checked. The size has no blank between number and unit: 100 with M gives 100M.
    info_ = TDataFileInfo{};
    info_.FileName = ledDataFileName->text();
    info_.Size = QString::number(seSize->value()) + cbSizeKM->currentText();
    info_.Reuse = cbReuse->isChecked();
    info_.Autoextend = rbAutoextendOn->isChecked();
    if (info_.Autoextend && cbNext->isChecked())
        info_.Next = QString::number(seNext->value()) + cbDatNext->currentText();
    if (info_.Autoextend && cbMaxsize->isChecked())
        info_.MaxSize = QString::number(seMaxsize->value()) + cbDatMaxsize->currentText();
    accept();
}

bool TAddDataFileForm::Run(QWidget* parent, TDataFileInfo& info, const TDataFileInfo* initial) {
    TAddDataFileForm dialog(parent);
    if (initial) dialog.load(*initial);
    // With a hook, the dialog is only made modal and handed over. The hook must press OK or
    // Cancel, because result() is read right after it returns; anything but Accepted gives false
    // and leaves info untouched.
    if (showHook()) {
        dialog.setModal(true);
        showHook()(dialog);
    } else {
        dialog.exec();
    }
    if (dialog.result() != QDialog::Accepted) return false;
    info = dialog.info();
    return true;
}
