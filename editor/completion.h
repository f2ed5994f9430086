// Code completion after ".": the columns of a table or view, the objects of a schema, the members
// of a package, built from the database's caches and a few dictionary queries, and the list box
// that offers them.
#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <Qsci/qsciscintilla.h>
#include <functional>
#include <utility>

class QLabel;
class QListView;
class QStringListModel;
class TOrabase;

// The dictionary reads of the completion. Each may fail; a failure shows the error box and gives
// no rows.
class TCompletionSource {
public:
    virtual ~TCompletionSource();
    struct Column {
        QString name, owner, table;
    };
    struct Argument {
        QString name, inOut, plsType;
    };
    // Columns of every table or view of that exact name, ordered by column name.
    virtual QList<Column> columns(TOrabase* database, const QString& table) = 0;
    // Arguments of a routine, ordered by position; owner compared in upper case, name as given.
    virtual QList<Argument> arguments(TOrabase* database, const QString& owner,
                                      const QString& name) = 0;
    // (member name, owner) of every routine of the package named exactly so.
    virtual QList<std::pair<QString, QString>> packageMembers(TOrabase* database,
                                                              const QString& package) = 0;
};

// The database's own dictionary through its immediate manager.
class TDictionaryCompletionSource : public TCompletionSource {
public:
    QList<Column> columns(TOrabase* database, const QString& table) override;
    QList<Argument> arguments(TOrabase* database, const QString& owner,
                              const QString& name) override;
    QList<std::pair<QString, QString>> packageMembers(TOrabase* database,
                                                      const QString& package) override;

    static QString ColumnsSql(const QString& table);
    static QString ArgumentsSql(const QString& owner, const QString& name);
    static QString PackageMembersSql(const QString& package);
};
// The shared default source.
TCompletionSource* DefaultCompletionSource();

// One row of the completion: what it shows and what choosing it inserts.
struct TProposal {
    QString display;
    QString insert;
};
using TProposals = QList<TProposal>;

// Tells a long build to give up: the database's StopCompletion, the database gone, or a newer
// build started. Checked between records and between queries.
using TStopCheck = std::function<bool()>;

// "(A IN NUMBER,B OUT VARCHAR2)" or an empty text for a routine without arguments.
QString ArgumentList(TOrabase* database, const QString& owner, const QString& name,
                     TCompletionSource* source = nullptr);
// Column rows: names only, or "NAME    (OWNER.TABLE)".
QStringList ColumnProposals(TOrabase* database, const QString& name, bool namesOnly,
                            TCompletionSource* source = nullptr);
// "MEMBER " + the member's argument list, one per routine of the package.
QStringList PackageMembers(TOrabase* database, const QString& package,
                           TCompletionSource* source = nullptr);
// The rows for a word: columns when it names a table or view, otherwise the schema's objects when
// it names a user, otherwise the package's members; sorted by display text, case-insensitively.
// The display and insertion texts are built together so the n-th of each belong to one row.
TProposals ProposalItems(TOrabase* database, const QString& word,
                         TCompletionSource* source = nullptr,
                         const TStopCheck& stop = TStopCheck());
// One list of ProposalItems: the insertion texts or the display texts.
QStringList ProposalItems(TOrabase* database, const QString& word, bool insert,
                          TCompletionSource* source = nullptr);

// The completion list: 8 rows at a time, 262 pixels wide, a bold title. It lives inside the
// editor and never takes the focus; the editor's keys steer it.
class TComplList : public QWidget {
    Q_OBJECT
public:
    explicit TComplList(QsciScintilla* editor);

    // The two parallel lists.
    QStringList ItemList;   // display
    QStringList InsertList; // insertion
    void clearLists();

    // Opens below the word being completed (at byte position `start`, the caret when -1) with the
    // rows that match what is typed from there on.
    void Execute(const QString& title, int start = -1);
    // Narrows to the rows whose display text starts with the text typed since opening.
    void narrow();
    // Inserts the chosen row in place of the typed text and closes.
    void complete();
    bool isOpen() const { return isVisible(); }
    void close();
    // Rows shown now, as display texts.
    QStringList shownRows() const;
    int currentRow() const;
    void moveCurrent(int delta);

    QLabel* Title;
    QListView* Rows;

    static constexpr int kWidth = 262;
    static constexpr int kVisibleRows = 8;

private:
    QString typedText() const;
    QPointer<QsciScintilla> editor_;
    QStringListModel* model_;
    int startPos_ = 0; // byte position of the caret at opening
    QList<int> shown_; // indexes into the lists
};
