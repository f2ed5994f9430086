/*
 * Shows the database's sessions in a grid reloaded by a timer, with buttons to kill the selected
 * session or trace it, and a trace page that hides again once left. On each reset, TSessionSource
 * copies every row of the sessions query into memory. It also computes one colour pair per row
 * from the STAT and PROTYPE columns and from whether TTracedSessions lists the row's sid and
 * serial. The form loads the traced-session heap at construction and saves it once, on close or
 * else in the destructor. It pauses the timer while the kill confirmation is open.
 */
#include "monitoring/sessions/sessionform.h"

#include "core/dialogs.h"
#include "core/orabase.h"
#include "core/outputlog.h"
#include "core/runner.h"
#include "editor/textframes.h"
#include "monitoring/sessions/tracedsessions.h"
#include "orv/access/error.h"
#include "orv/access/query.h"
#include "workspace/dispatcher.h"
#include "workspace/nodekinds.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <climits>

// ------------------------------------------------------------------ the grid's rows

void TSessionSource::reset(std::unique_ptr<orv::access::Query> query) {
    // The model reset wraps the whole reload so views drop their old indexes. A query that is
    // missing or not open leaves an empty grid with no headers.
    beginResetModel();
    headers_.clear();
    rows_.clear();
    // Both start at -1, which recolourRows treats as no such column and passes empty text.
    stat_ = protype_ = -1;
    if (query && query->isOpen()) {
        const int n = query->fieldCount();
        for (int c = 0; c < n; ++c)
            headers_ << query->fieldName(c);
        stat_ = query->fieldIndex(QStringLiteral("STAT"));
        protype_ = query->fieldIndex(QStringLiteral("PROTYPE"));
        // All records are copied up front, so the grid never reads from the query after this
        // returns, and the query is freed when the function ends.
        const int count = query->recordCount();
        rows_.reserve(count);
        for (int r = 0; r < count; ++r) {
            QVector<QVariant> row(n);
            for (int c = 0; c < n; ++c)
                row[c] = query->valueAt(r, c);
            rows_.push_back(std::move(row));
        }
    }
    // Colours are rebuilt before endResetModel so views find matching colours on their first paint
    // after the reset.
    recolourRows();
    endResetModel();
}

void TSessionSource::recolourRows() {
    // colours_ keeps one entry per row. For any other row, colours_.value gives a default pair.
    colours_.resize(rows_.size());
    const TTracedSessions& traced = TTracedSessions::instance();
    for (int r = 0; r < rows_.size(); ++r)
        colours_[r] = SessionRowColours(traced.IsTracedSession(sid(r), serial(r)),
                                        stat_ >= 0 ? rows_[r][stat_].toString() : QString(),
                                        protype_ >= 0 ? rows_[r][protype_].toString() : QString());
}

void TSessionSource::recolour() {
    recolourRows();
    // Only colours changed, so a single dataChanged over the whole grid for the two colour roles
    // suffices. An empty grid emits nothing.
    if (!rows_.isEmpty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1),
                         {Qt::ForegroundRole, Qt::BackgroundRole});
}

int TSessionSource::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

int TSessionSource::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(headers_.size());
}

QVariant TSessionSource::data(const QModelIndex& index, int role) const {
    // Rows are checked here. The column is taken from the view, and every row holds exactly as
    // many values as there are headers.
    if (!index.isValid() || index.row() >= rows_.size()) return {};
    switch (role) {
    case Qt::DisplayRole: {
        const QVariant& v = rows_[index.row()][index.column()];
        // Date-times show as year-month-day with 24-hour time, whatever the locale.
        if (v.typeId() == QMetaType::QDateTime)
            return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        return v;
    }
    case Qt::ForegroundRole:
        return colours_.value(index.row()).text;
    case Qt::BackgroundRole:
        return colours_.value(index.row()).background;
    default:
        return {};
    }
}

QVariant TSessionSource::headerData(int section, Qt::Orientation o, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (o == Qt::Horizontal) return headers_.value(section);
    // Vertical headers number the rows from 1.
    return section + 1;
}

qint64 TSessionSource::sid(int row) const {
    // A row out of range, including -1 for no selection, gives -1.
    return row >= 0 && row < rows_.size() && !rows_[row].isEmpty() ? rows_[row][0].toLongLong()
                                                                   : -1;
}

qint64 TSessionSource::serial(int row) const {
    return row >= 0 && row < rows_.size() && rows_[row].size() > 1 ? rows_[row][1].toLongLong()
                                                                   : -1;
}

QString TSessionSource::text(int row, const QString& column) const {
    // Column names must match exactly, case included. An unknown column or row gives empty text.
    const int c = headers_.indexOf(column);
    if (row < 0 || row >= rows_.size() || c < 0) return {};
    return rows_[row][c].toString();
}

// ------------------------------------------------------------------ the window

TSessionForm::TSessionForm(TOrabase* database, QWidget* parent) : TBaseForm(database, parent) {
    setObjectName(QStringLiteral("SessionForm"));
    setWindowTitle(QStringLiteral("Sessions"));
    auto* layout = new QVBoxLayout(this);
    laHeading = new QLabel(QStringLiteral("Oracle Sessions Management"), this);
    QFont bold = laHeading->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 2);
    laHeading->setFont(bold);
    layout->addWidget(laHeading);

    Pages = new QTabWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    tsAllSessions = new QWidget(Pages);
    tsAllSessions->setObjectName(QStringLiteral("tsAllSessions"));
    auto* page = new QVBoxLayout(tsAllSessions);
    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("Refresh interval (ms)"), tsAllSessions));
    seRefreshInterval = new QSpinBox(tsAllSessions);
    seRefreshInterval->setObjectName(QStringLiteral("seRefreshInterval"));
    // Any int is accepted; resumeTimer treats 0 or less as stopping the refresh.
    seRefreshInterval->setRange(INT_MIN, INT_MAX);
    seRefreshInterval->setSingleStep(1000);
    seRefreshInterval->setValue(5000);
    bar->addWidget(seRefreshInterval);
    spbnKillSession = new QPushButton(QStringLiteral("Kill Session"), tsAllSessions);
    spbnKillSession->setObjectName(QStringLiteral("spbnKillSession"));
    spbnTraceSession = new QPushButton(QStringLiteral("Start/Stop Tracing Session"), tsAllSessions);
    spbnTraceSession->setObjectName(QStringLiteral("spbnTraceSession"));
    bar->addWidget(spbnKillSession);
    bar->addWidget(spbnTraceSession);
    bar->addStretch();
    page->addLayout(bar);
    SessionSource = new TSessionSource(this);
    SessionSource->setObjectName(QStringLiteral("SessionSource"));
    SessionGrid = new QTableView(tsAllSessions);
    SessionGrid->setObjectName(QStringLiteral("SessionGrid"));
    SessionGrid->setModel(SessionSource);
    SessionGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    SessionGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    SessionGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SessionGrid->verticalHeader()->setDefaultSectionSize(20);
    page->addWidget(SessionGrid);
    Pages->addTab(tsAllSessions, QStringLiteral("Manage Session"));

    tsTraceResult = new QWidget(Pages);
    tsTraceResult->setObjectName(QStringLiteral("tsTraceResult"));
    auto* tracePage = new QVBoxLayout(tsTraceResult);
    FrTrace = new TDDLFrame(tsTraceResult);
    FrTrace->setObjectName(QStringLiteral("FrTrace"));
    tracePage->addWidget(FrTrace);
    Pages->addTab(tsTraceResult, QStringLiteral("Trace Result"));
    // The trace page starts hidden, and PagesChange hides it again when the operator leaves it.
    Pages->setTabVisible(Pages->indexOf(tsTraceResult), false);
    layout->addWidget(Pages, 1);

    reSessionErrors = new TOutputLog(this);
    reSessionErrors->setObjectName(QStringLiteral("reSessionErrors"));
    reSessionErrors->setMaximumHeight(60);
    layout->addWidget(reSessionErrors);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // 5000 matches the spin box's initial value. Changing the box restarts the timer through
    // resumeTimer.
    Timer1->setInterval(5000);

    connect(Timer1, &QTimer::timeout, this, &TSessionForm::Timer1Timer);
    // Each change of the spin box restarts the timer, so every step also postpones the pending
    // tick.
    connect(seRefreshInterval, &QSpinBox::valueChanged, this,
            &TSessionForm::seRefreshIntervalChange);
    connect(spbnKillSession, &QPushButton::clicked, this, &TSessionForm::spbnKillSessionClick);
    connect(spbnTraceSession, &QPushButton::clicked, this, &TSessionForm::spbnTraceSessionClick);
    connect(Pages, &QTabWidget::currentChanged, this, &TSessionForm::PagesChange);

    // The traced-session list is loaded before the first refresh so the first colouring already
    // marks traced sessions.
    TTracedSessions::instance().LoadHeap();
    refresh();
    Timer1->start();
}

TSessionForm::~TSessionForm() {
    // Saves only when closeEvent did not, so a normally closed form saves once and a form
    // destroyed without closing still saves.
    if (!heapSaved_) TTracedSessions::instance().SaveHeap();
}

void TSessionForm::closeEvent(QCloseEvent* event) {
    TTracedSessions::instance().SaveHeap();
    heapSaved_ = true;
    // Stopping the timer keeps refreshes from running on a closing form.
    Timer1->stop();
    TBaseForm::closeEvent(event);
}

void TSessionForm::refresh() {
    TOrabase* db = database();
    // The current row is kept so the selection stays near the same place; no selection counts as
    // row 0.
    const int row = SessionGrid->currentIndex().row();
    std::unique_ptr<orv::access::Query> q;
    // With no database the query stays null, and reset empties the grid.
    if (db) q = OpenQuery(db->Immediator(), SessionsQueryText());
    SessionSource->reset(std::move(q));
    // RowAfterRefresh picks the row from the old row and the new count. A negative result selects
    // nothing.
    const int now = RowAfterRefresh(row < 0 ? 0 : row, SessionSource->rowCount());
    if (now >= 0) SessionGrid->selectRow(now);
}

void TSessionForm::Timer1Timer() {
    refresh();
}

void TSessionForm::resumeTimer() {
    // an interval of 0 or less stops the automatic refresh instead of firing continuously
    const int ms = seRefreshInterval->value();
    if (ms > 0) {
        Timer1->start(ms);
    } else {
        Timer1->stop();
    }
}

void TSessionForm::seRefreshIntervalChange() {
    resumeTimer();
}

void TSessionForm::spbnKillSessionClick() {
    // the row chosen when the button is pressed is the one killed: no refresh moves it meanwhile
    const int row = SessionGrid->currentIndex().row();
    const qint64 sid = SessionSource->sid(row), serial = SessionSource->serial(row);
    // The timer stops while the question is open so no refresh reloads the grid under the dialog.
    // resumeTimer restarts it with the current interval whatever the answer.
    Timer1->stop();
    const bool yes = dialogs().askYesNo(QStringLiteral("Are you shure to kill this session?"),
                                        QStringLiteral("Confirm"), Dialogs::Icon::Warning);
    resumeTimer();
    if (!yes) return;
    // row is -1 when nothing was selected, and that case asks for a selection. The output log goes
    // to ExecStatement, and "Done." is written only when it reports success.
    if (row >= 0 && database()) {
        if (ExecStatement(database()->Immediator(), KillSessionStatement(sid, serial),
                          reSessionErrors))
            reSessionErrors->write(QStringLiteral("Done. "), clGreen);
    } else {
        reSessionErrors->write(QStringLiteral("Select necessary session "), clRed);
    }
    // After a yes the grid reloads whether or not the kill succeeded.
    refresh();
}

void TSessionForm::PagesChange() {
    // Leaving the trace page hides its tab. Only code elsewhere that shows the tab makes it
    // visible again.
    if (Pages->currentWidget() != tsTraceResult)
        Pages->setTabVisible(Pages->indexOf(tsTraceResult), false);
}

void RegisterSessionWindows() {
    // A request's caption, when not empty, replaces the default Sessions title.
    RegisterWindowFactory(NodeKind::Sessions, [](const TWindowRequest& r) -> QWidget* {
        auto* form = new TSessionForm(r.database);
        if (!r.caption.isEmpty()) form->setWindowTitle(r.caption);
        return form;
    });
}
