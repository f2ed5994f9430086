// The SQL monitor window: every statement any session of the program sends while it is open,
// each framed by marker lines with the time it was reported.
#pragma once

#include <QDateTime>
#include <QWidget>

class QsciScintilla;

class TMonitorForm : public QWidget {
    Q_OBJECT
public:
    explicit TMonitorForm(QWidget* parent = nullptr);
    ~TMonitorForm() override;

    QWidget* frMonitor;
    QsciScintilla* reDDL;

    void MonSQL(const QString& text, const QDateTime& when);
    bool active() const { return active_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void appendLine(const QString& line);
    void deactivate();
    QMetaObject::Connection Mon;
    bool active_ = false;
};

// Date and time as the monitor writes them: the user's short date and long time formats.
QString MonitorTimeText(const QDateTime& when);
