/*
 * Builds the rows that code completion offers after a dot and shows them in a list box under the
 * editor's caret. Dictionary reads go through a TCompletionSource, which is the shared
 * TDictionaryCompletionSource unless a caller passes its own, and each read runs through readRows.
 * ProposalItems asks NameKinds what the word is and then builds columns, schema objects or package
 * members, making each row's display and insertion text together before the rows are sorted.
 * TComplList keeps ItemList and InsertList as parallel lists, narrows them to the text typed since
 * startPos_, and on completion replaces that typed range with the chosen row's insertion text.
 */
#include "editor/completion.h"

#include "core/dialogs.h"
#include "core/orabase.h"
#include "core/runner.h"
#include "core/textconv.h"
#include "orv/access/error.h"
#include "orv/access/query.h"

#include <QFont>
#include <QLabel>
#include <QScreen>
#include <QListView>
#include <QStringListModel>
#include <QVBoxLayout>
#include <Qsci/qsciscintilla.h>
#include <algorithm>

namespace {

// Reads every row of a dictionary query; a failure has shown its error box and gives no rows.
template <typename Row>
QList<Row> readRows(TOrabase* database, const QString& sql,
                    const std::function<Row(const orv::access::Query&)>& row) {
    QList<Row> out;
    // With no database the query is never built or run, and the result is an empty list.
    if (!database) return out;
    auto q = OpenQuery(database->Immediator(), sql);
    // A query that did not open gives an empty list, without entering the read loop.
    if (!q->isOpen()) return out;
    // Only DatabaseError is caught. Rows appended before the error stay in the returned list, so a
    // read that fails part-way gives the rows read up to that point.
    try {
        for (; !q->eof(); q->next())
            out.append(row(*q));
    } catch (const orv::access::DatabaseError& e) {
        dialogs().showError(e.message());
    }
    return out;
}

// Case-insensitive ordering used by every sort here. For example, "emp" against "DEPT" compares as
// "emp" > "dept", so DEPT comes first whatever the case.
bool lessNoCase(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) < 0;
}

// The name the column query is run for: the last cached table, then view, whose name is the
// word as typed or in upper case, with the spelling that matched. Empty when none.
QString columnKey(TOrabase* database, const QString& name) {
    if (!database) return QString();
    const QString upper = name.toUpper();
    QString key;
    // Each record that matches overwrites key, so the last match wins. Within one record the exact
    // spelling is tried before the upper-case one. For example, with the word "emp", a cached
    // table EMP and a cached view emp, key ends as "emp".
    auto scan = [&](const auto& cache) {
        for (const auto& r : cache) {
            if (r.objectName() == name)
                key = name;
            else if (r.objectName() == upper)
                key = upper;
        }
    };
    // Tables are scanned before views, so a view that matches replaces a table's match.
    scan(database->Tables()->cache());
    scan(database->Views()->cache());
    return key;
}

} // namespace

// ---- dictionary source ----

TCompletionSource::~TCompletionSource() = default;

QString TDictionaryCompletionSource::ColumnsSql(const QString& table) {
    // The tables manager's column query (FindColumnsOfTable's): one run gives both lists.
    return TOTables::ColumnsOfTableSql(table);
}

// The owner is upper-cased before QUOTE, while the name goes in as given, so only the owner's case
// is forgiven. Rows without an argument name are left out, and ordering by position keeps the
// declared order.
QString TDictionaryCompletionSource::ArgumentsSql(const QString& owner, const QString& name) {
    return QStringLiteral("select a.ARGUMENT_NAME, a.IN_OUT, a.PLS_TYPE from all_arguments a "
                          "where a.ARGUMENT_NAME is not null and a.OWNER = %1 and "
                          "a.OBJECT_NAME = %2 order by a.position ")
        .arg(QUOTE(owner.toUpper()), QUOTE(name));
}

// Because of distinct, overloads of one routine with the same owner collapse to a single
// (object_name, owner) row.
QString TDictionaryCompletionSource::PackageMembersSql(const QString& package) {
    return QStringLiteral("select distinct object_name, owner from all_arguments where "
                          "trim(package_name) = ") +
           QUOTE(package);
}

QList<TCompletionSource::Column> TDictionaryCompletionSource::columns(TOrabase* database,
                                                                      const QString& table) {
    // Each row's first three columns become name, owner and table, in that order.
    return readRows<Column>(database, ColumnsSql(table), [](const orv::access::Query& q) {
        return Column{q.asString(0), q.asString(1), q.asString(2)};
    });
}

QList<TCompletionSource::Argument> TDictionaryCompletionSource::arguments(TOrabase* database,
                                                                          const QString& owner,
                                                                          const QString& name) {
    // The columns ARGUMENT_NAME, IN_OUT and PLS_TYPE fill name, inOut and plsType in the order of
    // the select list.
    return readRows<Argument>(database, ArgumentsSql(owner, name), [](const orv::access::Query& q) {
        return Argument{q.asString(0), q.asString(1), q.asString(2)};
    });
}

QList<std::pair<QString, QString>>
TDictionaryCompletionSource::packageMembers(TOrabase* database, const QString& package) {
    using Row = std::pair<QString, QString>;
    // The pair is (object_name, owner), which is what memberRows unpacks as [member, owner].
    return readRows<Row>(database, PackageMembersSql(package), [](const orv::access::Query& q) {
        return Row{q.asString(0), q.asString(1)};
    });
}

TCompletionSource* DefaultCompletionSource() {
    // A function-local static: it is built on the first call, and every caller gets the same
    // object.
    static TDictionaryCompletionSource source;
    return &source;
}

// ---- building the rows ----

QString ArgumentList(TOrabase* database, const QString& owner, const QString& name,
                     TCompletionSource* source) {
    // A null source falls back to the shared default, as every public entry point here does.
    if (!source) source = DefaultCompletionSource();
    // Each argument ends with a comma. chop(1) then removes the last comma, or the "(" itself when
    // there are no arguments, which leaves an empty result. For example, arguments A IN NUMBER and
    // B OUT VARCHAR2 give "(A IN NUMBER,B OUT VARCHAR2".
    QString out = QStringLiteral("(");
    for (const auto& a : source->arguments(database, owner, name))
        out +=
            a.name + QLatin1Char(' ') + a.inOut + QLatin1Char(' ') + a.plsType + QLatin1Char(',');
    out.chop(1);
    // An empty result comes back as an empty QString, so callers can append it without adding
    // "()".
    return out.isEmpty() ? QString() : out + QLatin1Char(')');
}

namespace {

TProposals columnRows(TOrabase* database, const QString& name, TCompletionSource* source) {
    TProposals rows;
    const QString key = columnKey(database, name);
    // When the word matches no cached table or view, no column query is run.
    if (key.isEmpty()) return rows;
    // The display text is "NAME    (OWNER.TABLE)" and the insertion text is the bare column name.
    for (const auto& c : source->columns(database, key))
        rows.append({c.name + QStringLiteral("    (") + c.owner + QLatin1Char('.') + c.table +
                         QLatin1Char(')'),
                     c.name});
    return rows;
}

TProposals memberRows(TOrabase* database, const QString& package, TCompletionSource* source,
                      const TStopCheck& stop) {
    TProposals rows;
    const auto members = source->packageMembers(database, package);
    for (const auto& [member, owner] : members) {
        // Stop is checked before each member's argument query. On a stop, the rows already built
        // are returned.
        if (stop && stop()) break;
        const QString text =
            member + QLatin1Char(' ') + ArgumentList(database, owner, member, source);
        // The same text is used for display and insertion, for example "PROC (A IN NUMBER)".
        rows.append({text, text});
    }
    return rows;
}

} // namespace

QStringList ColumnProposals(TOrabase* database, const QString& name, bool namesOnly,
                            TCompletionSource* source) {
    if (!source) source = DefaultCompletionSource();
    QStringList out;
    for (const TProposal& p : columnRows(database, name, source))
        out.append(namesOnly ? p.insert : p.display);
    return out;
}

QStringList PackageMembers(TOrabase* database, const QString& package, TCompletionSource* source) {
    if (!source) source = DefaultCompletionSource();
    QStringList out;
    // An empty TStopCheck means the build never stops early.
    for (const TProposal& p : memberRows(database, package, source, TStopCheck()))
        out.append(p.insert);
    return out;
}

TProposals ProposalItems(TOrabase* database, const QString& word, TCompletionSource* source,
                         const TStopCheck& stop) {
    if (!source) source = DefaultCompletionSource();
    TProposals rows;
    if (!database || word.isEmpty()) return rows;
    // The bits are tested in this order, so a word that matches several kinds yields only the
    // first group: columns, then schema objects, then package members.
    const int kinds = NameKinds(database, word);
    if (kinds & (2 | 4)) {
        rows = columnRows(database, word, source);
    } else if (kinds & 1) {
        // Snapshots share the caches' data: a reload while events run replaces the managers'
        // lists, not these.
        const TCommonTables tables = database->Tables()->cache();
        const TCommonViews views = database->Views()->cache();
        const TCommonFunctions functions = database->Functions()->cache();
        const TCommonProcedures procedures = database->Procedures()->cache();
        const TCommonPackages packages = database->Packages()->cache();
        // A record belongs to the word when its Owner equals the word as typed or in upper case.
        const QString upper = word.toUpper();
        // This flag is shared by every group. Once it is set, each remaining group returns at its
        // first check and adds nothing.
        bool stopped = false;
        // One group from its snapshot, sorted by name; routine rows query their arguments.
        auto group = [&](const auto& cache, auto&& row) {
            QStringList names;
            for (const auto& r : cache) {
                if (stopped) return;
                if (r.Owner == word || r.Owner == upper) names.append(r.objectName());
                // Stop is polled after every record of the snapshot, not only after records that
                // match.
                if (stop && stop()) stopped = true;
            }
            std::sort(names.begin(), names.end(), lessNoCase);
            for (const QString& n : names) {
                if (stopped) return;
                TProposal p = row(n);
                // A routine row may have set stopped instead of running its argument query. That
                // half-built row is dropped rather than appended.
                if (stopped) return;
                rows.append(p);
            }
        };
        group(tables, [](const QString& n) {
            return TProposal{n + QStringLiteral("   (TABLE)"), n};
        });
        group(views, [](const QString& n) {
            return TProposal{n + QStringLiteral("   (VIEW)"), n};
        });
        // suffix is captured by copy because it is a parameter of this outer lambda and would be
        // gone when the returned row builder runs. The other names refer to locals of
        // ProposalItems.
        auto routine = [&](const QString& suffix) {
            return [&, suffix](const QString& n) {
                TProposal p{n + suffix, n};
                if (!stopped && stop && stop()) stopped = true;
                // Only the insertion text gets the argument list. For example, a function F gives
                // display "F   (FUNCTION)" and insertion "F(A IN NUMBER)". The word is used as the
                // owner.
                if (!stopped) p.insert += ArgumentList(database, word, n, source);
                return p;
            };
        };
        group(functions, routine(QStringLiteral("   (FUNCTION)")));
        // The schema name goes into the procedure suffix, for example "P   (PROCEDURE (SCOTT))".
        group(procedures, routine(QStringLiteral("   (PROCEDURE (") + word + QStringLiteral("))")));
        group(packages, [](const QString& n) {
            return TProposal{n + QStringLiteral("   (PACKAGE)"), n};
        });
    } else if (kinds & 32) {
        rows = memberRows(database, word, source, stop);
    }
    // All rows are sorted by display text, so tables, views and routines interleave by name. The
    // sort is stable, so rows with equal display text keep the order they were built in.
    std::stable_sort(rows.begin(), rows.end(), [](const TProposal& a, const TProposal& b) {
        return lessNoCase(a.display, b.display);
    });
    return rows;
}

QStringList ProposalItems(TOrabase* database, const QString& word, bool insert,
                          TCompletionSource* source) {
    QStringList out;
    // This overload passes no stop check, so the whole build always runs.
    for (const TProposal& p : ProposalItems(database, word, source))
        out.append(insert ? p.insert : p.display);
    return out;
}

// ---- the list box ----

TComplList::TComplList(QsciScintilla* editor)
    // A tool tip window: over everything, never activated, so the editor keeps the keys.
    : QWidget(editor, Qt::ToolTip | Qt::FramelessWindowHint), editor_(editor) {
    // Showing the window does not activate it, so the editor keeps the keyboard focus and its keys
    // steer the list.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setObjectName(QStringLiteral("Compl"));
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    Title = new QLabel(this);
    Title->setObjectName(QStringLiteral("ComplTitle"));
    QFont bold = Title->font();
    bold.setBold(true);
    Title->setFont(bold);
    layout->addWidget(Title);
    Rows = new QListView(this);
    Rows->setObjectName(QStringLiteral("ComplRows"));
    Rows->setFocusPolicy(Qt::NoFocus);
    // Every row is measured alike, which Execute relies on when it sizes the window from row 0.
    Rows->setUniformItemSizes(true);
    Rows->setEditTriggers(QAbstractItemView::NoEditTriggers);
    model_ = new QStringListModel(this);
    Rows->setModel(model_);
    layout->addWidget(Rows);
    // A click first makes the clicked row current, so complete() inserts that row rather than the
    // one that was highlighted before.
    connect(Rows, &QListView::clicked, this, [this](const QModelIndex& index) {
        Rows->setCurrentIndex(index);
        complete();
    });
    // The list stays hidden until Execute opens it.
    hide();
}

// shown_ and the model are cleared together with the lists, so no index into the old lists
// survives.
void TComplList::clearLists() {
    ItemList.clear();
    InsertList.clear();
    shown_.clear();
    model_->setStringList({});
}

QString TComplList::typedText() const {
    if (!editor_) return QString();
    // Both the caret and startPos_ are byte positions in the editor's UTF-8 text.
    const long caret = editor_->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    // When the caret is at or before the start, for example after backspacing over the dot, the
    // typed text is empty and every row matches.
    if (caret <= startPos_) return QString();
    return editor_->text(startPos_, int(caret));
}

void TComplList::Execute(const QString& title, int start) {
    if (!editor_) return;
    // A start of -1, or any negative start, takes the caret's position.
    startPos_ = start >= 0 ? start
                           : int(editor_->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS));
    Title->setText(title);
    // narrow runs before the sizing so that row 0, when there is one, can give the row height.
    // With no rows the height falls back to the font height plus 2.
    narrow();
    const int rowHeight =
        Rows->sizeHintForRow(0) > 0 ? Rows->sizeHintForRow(0) : Rows->fontMetrics().height() + 2;
    // The height is the title, eight rows and 4 pixels for the layout's 1-pixel margins and the
    // frame.
    resize(kWidth, Title->sizeHint().height() + rowHeight * kVisibleRows + 4);
    // These are the word start's coordinates inside the editor's viewport, which is why
    // mapToGlobal uses the viewport below.
    const int x = int(
        editor_->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, long(startPos_)));
    const int y = int(
        editor_->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, long(startPos_)));
    const int lineHeight = int(editor_->SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, 0UL));
    // A window of its own, kept on the screen rather than inside a small editor.
    QPoint at = editor_->viewport()->mapToGlobal(QPoint(x, y + lineHeight));
    const QScreen* screen = editor_->screen();
    const QRect area = screen ? screen->availableGeometry() : QRect(at, size());
    // x is clamped so the window's right edge stays inside the screen's available area and its
    // left edge never goes left of it.
    at.setX(std::max(area.left(), std::min(at.x(), area.right() - width())));
    // When the window would run past the bottom, it flips to above the line, with its bottom at
    // the line's top.
    if (at.y() + height() > area.bottom()) at.setY(at.y() - lineHeight - height());
    move(at);
    show();
    raise();
}

void TComplList::narrow() {
    const QString typed = typedText();
    shown_.clear();
    QStringList rows;
    for (int i = 0; i < ItemList.size(); ++i)
        if (ItemList.at(i).startsWith(typed, Qt::CaseInsensitive)) {
            // shown_ maps each model row back to its index in ItemList and InsertList.
            shown_.append(i);
            rows.append(ItemList.at(i));
        }
    model_->setStringList(rows);
    // The first match becomes current, so Enter always has a row to take while anything is shown.
    if (!shown_.isEmpty()) Rows->setCurrentIndex(model_->index(0));
}

QStringList TComplList::shownRows() const {
    QStringList out;
    for (int i : shown_)
        out.append(ItemList.at(i));
    return out;
}

int TComplList::currentRow() const {
    return Rows->currentIndex().row();
}

void TComplList::moveCurrent(int delta) {
    if (shown_.isEmpty()) return;
    // The row is clamped to the shown rows. For example, with 3 rows, current row 2 and delta +5,
    // it stays 2. With no current row (-1) and delta +1, it becomes 0.
    const int row = std::clamp(currentRow() + delta, 0, int(shown_.size()) - 1);
    Rows->setCurrentIndex(model_->index(row));
}

void TComplList::complete() {
    const int row = currentRow();
    if (editor_ && row >= 0 && row < shown_.size()) {
        const int index = shown_.at(row);
        // When InsertList is shorter than ItemList, the display text is inserted instead.
        const QString text = index < InsertList.size() ? InsertList.at(index) : ItemList.at(index);
        const long caret = editor_->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
        // Selecting from startPos_ to the caret means the prefix typed so far is replaced, not
        // added to.
        editor_->SendScintilla(QsciScintillaBase::SCI_SETSEL, long(startPos_), caret);
        editor_->replaceSelectedText(text);
    }
    // The list closes even when no row was current.
    close();
}

void TComplList::close() {
    // Closing only hides the window. The lists stay until clearLists.
    hide();
}
