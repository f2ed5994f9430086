// The SGA monitor: the shared pool's parts as a pie, the library and row cache hit and miss
// ratios, the buffer cache hit ratio, flushing the shared pool. A modal dialog.
#pragma once

#include "core/orabase.h"

#include <QDialog>
#include <QPointer>
#include <functional>

class QChartView;
class QLineEdit;
class QPieSeries;
class QPushButton;

class TSGAMonitor : public QDialog {
    Q_OBJECT
public:
    explicit TSGAMonitor(TOrabase* database, QWidget* parent = nullptr);

    QChartView* SGASizeChart;
    QPieSeries* SGASizeSeries;
    QPushButton* spbnFlush;
    QLineEdit* ledLibhit;
    QLineEdit* ledLibmiss;
    QLineEdit* ledRowhit;
    QLineEdit* ledRowmiss;
    QLineEdit* ledBufferRatio;
    QPushButton* spbnRefresh;
    QPushButton* spbnOK;

    void RefreshInfo();
    void CalcBufCacheRatio();
    void spbnFlushClick();

    // Runs the dialog modally; with a hook set (tests) the hook drives it instead.
    void run();
    static std::function<void(TSGAMonitor&)>& showHook();

private:
    void fillPair(const QString& sql, QLineEdit* first, QLineEdit* second);
    QPointer<TOrabase> database_;
};

void RegisterSgaWindows();
