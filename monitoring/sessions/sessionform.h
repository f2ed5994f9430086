// The sessions window: every session of the instance in a grid refreshed on a timer, rows
// coloured by state (traced green, killed red, background grey), killing a session, and
// switching SQL tracing of a session on and off with its trace shown on the "Trace Result" page
// (the tracing operations are in monitoring/tracing/sessiontrace.cpp).
#pragma once

#include "monitoring/sessions/sessionsql.h"
#include "workspace/baseform.h"

#include <QAbstractTableModel>
#include <QVector>
#include <memory>

class QLabel;
class QPushButton;
class QSpinBox;
class QTableView;
class QTabWidget;
class QTimer;
class TDDLFrame;
class TOutputLog;
namespace orv::access {
class Query;
}

// The session query's rows as the grid shows them, with each row's colours.
class TSessionSource : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    // Takes the query's rows (none when null) and computes the colours.
    void reset(std::unique_ptr<orv::access::Query> query);
    void recolour();
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

    qint64 sid(int row) const;
    qint64 serial(int row) const;
    QString text(int row, const QString& column) const;
    TRowColours colours(int row) const { return colours_.value(row); }

private:
    void recolourRows();
    QStringList headers_;
    QVector<QVector<QVariant>> rows_;
    QVector<TRowColours> colours_;
    int stat_ = -1, protype_ = -1;
};

enum class TTraceOutcome { SwitchedOn, SwitchedOff, Failed, Cancelled };

struct TTraceInfo {
    bool UseTkprof = true;
    int TraceChoice = 0; // 0..3 the level chosen, 99 tracing off
    TTraceOutcome Outcome = TTraceOutcome::Cancelled;
    qint64 ProcessId = 0;
    QString DumpDir;
};

class TSessionForm : public TBaseForm {
    Q_OBJECT
public:
    explicit TSessionForm(TOrabase* database, QWidget* parent = nullptr);
    ~TSessionForm() override;

    QTabWidget* Pages;
    QWidget* tsAllSessions;
    QWidget* tsTraceResult;
    QLabel* laHeading;
    QTableView* SessionGrid;
    TSessionSource* SessionSource;
    QSpinBox* seRefreshInterval;
    QPushButton* spbnKillSession;
    QPushButton* spbnTraceSession;
    TDDLFrame* FrTrace;
    TOutputLog* reSessionErrors;
    QTimer* Timer1;

    // Re-reads the sessions and keeps the current row position.
    void Timer1Timer();
    void seRefreshIntervalChange();
    void spbnKillSessionClick();
    void spbnTraceSessionClick();
    void PagesChange();

    // Tracing (monitoring/tracing/sessiontrace.cpp).
    void GetTraceOptions(TTraceInfo& info);
    TTraceOutcome ExecuteTrace(qint64 sid, qint64 serial, int choice);
    void ShowTraceResult(qint64 processId, bool useTkprof, const QString& dumpDir);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void refresh();
    void resumeTimer();
    bool heapSaved_ = false;
};

void RegisterSessionWindows();
