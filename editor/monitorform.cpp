/*
 * Builds the SQL monitor window, a bold heading over a read-only QScintilla editor set in the
 * program's editor font and colour, and starts it with a "Started" line. The constructor connects
 * StatementMonitor::statementSent to MonSQL, and MonSQL writes each statement as four lines
 * through appendLine. deactivate drops that connection once and clears active_, so MonSQL adds
 * nothing after that. It runs both from closeEvent and from the destructor, which follows the
 * close because of WA_DeleteOnClose.
 */
#include "editor/monitorform.h"

#include "core/appsettings.h"
#include "editor/texttools.h"
#include "orv/access/monitor.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>
#include <Qsci/qsciscintilla.h>

// Uses a default-constructed QLocale, joining its short date format and long time format with one
// space.
QString MonitorTimeText(const QDateTime& when) {
    const QLocale locale;
    return locale.toString(when.date(), QLocale::ShortFormat) + u' ' +
           locale.toString(when.time(), QLocale::LongFormat);
}

TMonitorForm::TMonitorForm(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("MonitorForm"));
    // Closing deletes the window, so closeEvent and then the destructor both call deactivate, and
    // its active_ check makes the second call do nothing.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("SQL Monitor"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* heading = new QLabel(QStringLiteral("SQL Monitor"), this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    layout->addWidget(heading);
    frMonitor = new QWidget(this);
    frMonitor->setObjectName(QStringLiteral("frMonitor"));
    auto* frameLayout = new QVBoxLayout(frMonitor);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    reDDL = new QsciScintilla(frMonitor);
    reDDL->setObjectName(QStringLiteral("reDDL"));
    reDDL->setUtf8(true);
    const TAppSettings& s = AppSettings();
    reDDL->setFont(s.editorFont());
    reDDL->setColor(s.fontColour());
    frameLayout->addWidget(reDDL);
    layout->addWidget(frMonitor, 1);

    reDDL->setReadOnly(true);
    // Find, go to line and save, as in every other text of the program.
    AttachTextFrame(reDDL);
    appendLine(QStringLiteral("-- Started: ") + MonitorTimeText(QDateTime::currentDateTime()));
    // The queued connection runs MonSQL on this window's thread whatever thread emits
    // statementSent, so only that thread touches the editor; Mon keeps the connection for
    // deactivate.
    Mon = connect(orv::access::StatementMonitor::instance(),
                  &orv::access::StatementMonitor::statementSent, this, &TMonitorForm::MonSQL,
                  Qt::QueuedConnection);
    active_ = true;
}

TMonitorForm::~TMonitorForm() {
    deactivate();
}

void TMonitorForm::deactivate() {
    if (!active_) return;
    disconnect(Mon);
    active_ = false;
}

void TMonitorForm::closeEvent(QCloseEvent* event) {
    deactivate();
    QWidget::closeEvent(event);
}

void TMonitorForm::appendLine(const QString& line) {
    // The editor is read-only for the user only.
    const bool readOnly = reDDL->isReadOnly();
    reDDL->setReadOnly(false);
    // An empty editor gets the line alone, so the text does not start with a blank line; after
    // that each line is added behind a newline.
    reDDL->append(reDDL->length() == 0 ? line : QStringLiteral("\n") + line);
    reDDL->setReadOnly(readOnly);
}

// Each statement is written as a line holding one space, the marker line, the statement text
// itself and the time it was reported.
void TMonitorForm::MonSQL(const QString& text, const QDateTime& when) {
    if (!active_) return;
    appendLine(QStringLiteral(" "));
    appendLine(QStringLiteral("/* New SQL...      */ "));
    appendLine(text);
    appendLine(QStringLiteral("-- Statement executed at ") + MonitorTimeText(when));
}
