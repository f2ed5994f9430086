// "Trace Session": the session's dump folder, dump size limit, server process, program, SID and
// SERIAL#, the trace level and whether tracing goes on or off (with the formatter when off).
#pragma once

#include <QDialog>
#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TRadioGroup;

class TTraceForm : public QDialog {
    Q_OBJECT
public:
    explicit TTraceForm(QWidget* parent = nullptr);

    QLineEdit* ledUdump;
    QLineEdit* ledMaxDumpSize;
    QLineEdit* ledProcess;
    QLineEdit* ledProgram;
    QLineEdit* ledSerial;
    QLineEdit* ledSid;
    TRadioGroup* RadioGroup1; // trace level
    TRadioGroup* RadioGroup2; // on / off
    QCheckBox* cbTkprof;
    QPushButton* spbnOK;
    QPushButton* spbnCancel;

    // 0..3 the level chosen, 99 when "Trace Off/Show Trace" is chosen.
    int traceChoice() const;

    // Runs the dialog modally; with a hook set (tests) the hook drives it instead.
    bool run();
    static std::function<void(TTraceForm&)>& showHook();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void onOffChanged();
};
