/*
 * Builds the modal SGA monitor dialog in code and fills it from the database as soon as it is
 * constructed. RefreshInfo redraws the shared-pool pie, then fills the library and row cache pairs
 * through fillPair and the buffer ratio through CalcBufCacheRatio. The Refresh button and a
 * confirmed flush both run it again. run shows the dialog modally or hands it to a hook. The
 * registered factory builds the dialog on the stack, runs it and returns no widget.
 */
#include "monitoring/sga/sgamonitor.h"

#include "core/dialogs.h"
#include "core/runner.h"
#include "monitoring/sga/sgasql.h"
#include "orv/access/query.h"
#include "workspace/dispatcher.h"
#include "workspace/nodekinds.h"

#include <QChart>
#include <QChartView>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegend>
#include <QLineEdit>
#include <QPieSeries>
#include <QPieSlice>
#include <algorithm>
#include <QPushButton>
#include <QVBoxLayout>

std::function<void(TSGAMonitor&)>& TSGAMonitor::showHook() {
    // A function-local static, so one hook is shared by every dialog; while it is empty, run falls
    // back to exec.
    static std::function<void(TSGAMonitor&)> hook;
    return hook;
}

TSGAMonitor::TSGAMonitor(TOrabase* database, QWidget* parent)
    : QDialog(parent), database_(database) {
    setObjectName(QStringLiteral("SGAMonitor"));
    setWindowTitle(QStringLiteral("SGA Monitor"));
    setModal(true);
    resize(960, 560);
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Shared pool size"), this));
    SGASizeSeries = new QPieSeries(this);
    auto* chart = new QChart;
    chart->addSeries(SGASizeSeries);
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->legend()->setShowToolTips(true); // a cut entry shows its whole text on hover
    SGASizeChart = new QChartView(chart, this);
    SGASizeChart->setObjectName(QStringLiteral("SGASizeChart"));
    SGASizeChart->setRenderHint(QPainter::Antialiasing);
    SGASizeChart->setMinimumSize(360, 360);
    left->addWidget(SGASizeChart, 1);
    layout->addLayout(left, 1);

    auto* right = new QVBoxLayout;
    // Creates a read-only edit, stores it in the member passed by reference and returns it, so the
    // call can go straight into addRow.
    auto field = [this](QLineEdit*& edit, const char* name) {
        edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setReadOnly(true);
        return edit;
    };
    auto* pool = new QGroupBox(QStringLiteral("Shared pool"), this);
    auto* poolForm = new QFormLayout(pool);
    spbnFlush = new QPushButton(QStringLiteral("Flush shared pool"), pool);
    spbnFlush->setObjectName(QStringLiteral("spbnFlush"));
    poolForm->addRow(spbnFlush);
    poolForm->addRow(QStringLiteral("Library cache hit ratio"), field(ledLibhit, "ledLibhit"));
    poolForm->addRow(QStringLiteral("Library cache miss ratio"), field(ledLibmiss, "ledLibmiss"));
    poolForm->addRow(QStringLiteral("Row cache hit ratio"), field(ledRowhit, "ledRowhit"));
    poolForm->addRow(QStringLiteral("Row cache miss ratio"), field(ledRowmiss, "ledRowmiss"));
    right->addWidget(pool);
    auto* buffer = new QGroupBox(QStringLiteral("Buffer cache"), this);
    auto* bufferForm = new QFormLayout(buffer);
    bufferForm->addRow(QStringLiteral("Buffer cache ratio"), field(ledBufferRatio, "ledBufferRatio"));
    right->addWidget(buffer);
    right->addStretch();
    spbnRefresh = new QPushButton(QStringLiteral("Refresh Info"), this);
    spbnRefresh->setObjectName(QStringLiteral("spbnRefresh"));
    spbnOK = new QPushButton(QStringLiteral("Close"), this);
    spbnOK->setObjectName(QStringLiteral("spbnOK"));
    right->addWidget(spbnRefresh);
    right->addWidget(spbnOK);
    layout->addLayout(right);

    connect(spbnRefresh, &QPushButton::clicked, this, &TSGAMonitor::RefreshInfo);
    connect(spbnFlush, &QPushButton::clicked, this, &TSGAMonitor::spbnFlushClick);
    connect(spbnOK, &QPushButton::clicked, this, &QDialog::accept);
    RefreshInfo();
}

void TSGAMonitor::fillPair(const QString& sql, QLineEdit* first, QLineEdit* second) {
    auto q = OpenQuery(database_->Immediator(), sql);
    // Only columns 0 and 1 of the first row are read; the ratio queries sum over the whole view
    // and yield one row.
    if (!q->isOpen() || q->eof()) return; // the fields keep what they showed
    first->setText(q->asString(0));
    second->setText(q->asString(1));
}

void TSGAMonitor::RefreshInfo() {
    // database_ is a QPointer, so refreshing stops here once the database object has been
    // destroyed.
    if (!database_) return;
    auto q = OpenQuery(database_->Immediator(), SgaSizeQueryLines().join('\n'));
    // If the size query fails, the previous slices stay; the ratio fields are still refreshed
    // below.
    if (q->isOpen()) {
        SGASizeSeries->clear();
        for (int r = 0; r < q->recordCount(); ++r) {
            const QString name = q->valueAt(r, 0).toString();
            const double bytes = q->valueAt(r, 1).toDouble();
            SGASizeSeries->append(name + " " + QString::number(bytes, 'f', 0), bytes);
        }
        // Every slice shows "name value". Neighbouring thin slices would print their labels on
        // top of each other, so each in a run gets a longer arm than the one before, and the
        // pie leaves room around it for them.
        const double total = SGASizeSeries->sum();
        int thin = 0;
        int longestRun = 0;
        for (QPieSlice* slice : SGASizeSeries->slices()) {
            slice->setLabelVisible(true);
            // Thin means under 4 percent of the total; with a zero total, no slice counts as thin.
            const bool isThin = total > 0 && slice->value() / total < 0.04;
            thin = isThin ? thin + 1 : 0;
            longestRun = std::max(longestRun, thin);
            // Trace: three thin slices in a row get arm factors 0.15, 0.35 and 0.55; a wide slice
            // resets the run, so the next thin one starts at 0.15 again.
            slice->setLabelArmLengthFactor(0.15 + 0.2 * std::max(0, thin - 1));
        }
        // A run of two or more thin slices shrinks the pie from 0.7 to 0.45 of the chart, leaving
        // room for the longer arms.
        SGASizeSeries->setPieSize(longestRun > 1 ? 0.45 : 0.7);
    }
    fillPair(LibraryCacheRatioSql(), ledLibhit, ledLibmiss);
    fillPair(RowCacheRatioSql(), ledRowhit, ledRowmiss);
    CalcBufCacheRatio();
}

void TSGAMonitor::CalcBufCacheRatio() {
    auto q = OpenQuery(database_->Immediator(), BufferCacheStatsSql());
    if (!q->isOpen()) return;
    // Rows are ordered by name, which yields consistent gets, db block gets and physical reads in
    // that order; missing rows stay 0 and rows past the third are ignored.
    double values[3] = {0, 0, 0}; // consistent gets, db block gets, physical reads
    for (int r = 0; r < q->recordCount() && r < 3; ++r)
        values[r] = q->valueAt(r, 1).toDouble();
    const auto ratio = BufferCacheRatio(values[0], values[1], values[2]);
    // A zero sum of gets gives no ratio; the error is shown and the field keeps its old text.
    if (!ratio) {
        dialogs().showError(QStringLiteral("Division by zero"));
        return;
    }
    ledBufferRatio->setText(ShortestDecimal(*ratio));
}

void TSGAMonitor::spbnFlushClick() {
    // Declining skips both the flush and the refresh.
    if (!dialogs().askYesNo(QStringLiteral("Are you shure to flush shared pool?"),
                            QStringLiteral("Confirm"), Dialogs::Icon::Warning))
        return;
    // a refused flush shows the server's message in the error box
    if (database_) ExecQuiet(database_->Immediator(), FlushSharedPoolStatement());
    RefreshInfo();
}

void TSGAMonitor::run() {
    // With a hook set, exec is never called and the hook alone decides what happens to the dialog.
    if (showHook()) {
        showHook()(*this);
    } else {
        exec();
    }
}

void RegisterSgaWindows() {
    RegisterWindowFactory(NodeKind::SGAMonitor, [](const TWindowRequest& r) -> QWidget* {
        // The dialog lives on the stack and is destroyed when run returns, which is why the
        // factory returns nullptr instead of a window.
        TSGAMonitor dialog(r.database);
        dialog.run();
        return nullptr;
    });
}
