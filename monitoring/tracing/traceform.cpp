/*
 * Builds the modal trace-session dialog in code: six read-only fields for the caller to fill, a
 * level group, an on/off group, a formatter check box and OK/Cancel. The on/off group decides
 * whether the check box is enabled. traceChoice folds both groups into one number. run either
 * shows the dialog or hands it to a static test hook, then reports whether it was accepted.
 */
#include "monitoring/tracing/traceform.h"

#include "objects/common/radiogroup.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// A function-local static holds one hook shared by every dialog. It is empty until assigned and is
// returned by reference so callers can assign through it.
std::function<void(TTraceForm&)>& TTraceForm::showHook() {
    static std::function<void(TTraceForm&)> hook;
    return hook;
}

TTraceForm::TTraceForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TraceForm"));
    setWindowTitle(QStringLiteral("Trace Session"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* fields = new QFormLayout;
    // The lambda stores each new edit through the member pointer it is given, names it so it can
    // be found with findChild, and adds it as a labelled row.
    auto field = [&](QLineEdit*& edit, const char* name, const char* label) {
        edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setReadOnly(true);
        fields->addRow(QString::fromLatin1(label), edit);
    };
    field(ledUdump, "ledUdump", "User Dump File Directory");
    field(ledMaxDumpSize, "ledMaxDumpSize", "Dump File Size Limit");
    field(ledProcess, "ledProcess", "Process ID");
    field(ledProgram, "ledProgram", "Program");
    field(ledSerial, "ledSerial", "SERIAL#");
    field(ledSid, "ledSid", "SID");
    layout->addLayout(fields);
    // The indices 0..3 of this group are what traceChoice returns as the level.
    RadioGroup1 = new TRadioGroup(QStringLiteral("RadioGroup1"), QStringLiteral("Trace Level"),
                                  {QStringLiteral("Usual Trace"),
                                   QStringLiteral("Trace with Binding Variables"),
                                   QStringLiteral("Trace with Events Waits"),
                                   QStringLiteral("Both Binding Variables and Event Waits")},
                                  0, this);
    // Index 1 here, "Trace Off/Show Trace", is the index that onOffChanged and traceChoice test.
    RadioGroup2 = new TRadioGroup(QStringLiteral("RadioGroup2"), QStringLiteral("Trace On/Off"),
                                  {QStringLiteral("Trace On"),
                                   QStringLiteral("Trace Off/Show Trace")},
                                  0, this);
    layout->addWidget(RadioGroup1);
    layout->addWidget(RadioGroup2);
    cbTkprof = new QCheckBox(QStringLiteral("Use TKPROF for Result View"), this);
    cbTkprof->setObjectName(QStringLiteral("cbTkprof"));
    // Checked from the start, but only enabled while index 1 of the on/off group is chosen.
    cbTkprof->setChecked(true);
    layout->addWidget(cbTkprof);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    spbnOK = new QPushButton(QStringLiteral("OK"), this);
    spbnOK->setObjectName(QStringLiteral("spbnOK"));
    spbnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    spbnCancel->setObjectName(QStringLiteral("spbnCancel"));
    buttons->addWidget(spbnOK);
    buttons->addWidget(spbnCancel);
    layout->addLayout(buttons);
    connect(spbnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(spbnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(RadioGroup2, &TRadioGroup::itemChanged, this, &TTraceForm::onOffChanged);
    // Called once after connecting, so the check box's enabled state matches the group's initial
    // choice before any change.
    onOffChanged();
}

void TTraceForm::onOffChanged() {
    // the formatter only matters when the trace is shown
    cbTkprof->setEnabled(RadioGroup2->itemIndex() == 1);
}

int TTraceForm::traceChoice() const {
    // Level 2 with "Trace On" gives 2; "Trace Off/Show Trace" gives 99 whatever level is chosen.
    return RadioGroup2->itemIndex() == 1 ? 99 : RadioGroup1->itemIndex();
}

void TTraceForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Focus is set after the base class has shown the dialog, so the level group gets the keyboard
    // on every show.
    RadioGroup1->setFocus();
}

bool TTraceForm::run() {
    // With a hook set, exec never runs. The result is whatever the hook left through accept or
    // reject, and otherwise stays at the dialog's earlier result.
    if (showHook()) {
        showHook()(*this);
    } else {
        exec();
    }
    return result() == QDialog::Accepted;
}
