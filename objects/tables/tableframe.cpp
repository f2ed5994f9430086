/*
 * Edits a list of column definitions. The tree holds one row per column, and the form beside it
 * loads, edits and writes back one row at a time. Clicking or arrowing onto a row loads it through
 * GetItemInfo. FieldTypeChanged enables the length and scale boxes that the chosen type takes, and
 * rows() reads the list back as TColumnRow values. The instance named "StrucFrame" hands
 * Add/Modify and Drop to its host through signals; any other instance edits its own list.
 */
#include "objects/tables/tableframe.h"

#include "core/helpers.h"
#include "core/images.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int kColumnIcon = 6;

// Column indexes in the order of the header labels set in the constructor; GetItemInfo, rows() and
// the duplicate check read cells by these.
enum Column { ColName, ColType, ColLength, ColScale, ColNullable, ColDefault, ColComment };

// Up and Down load the row now selected, Delete drops it; Ctrl+F and F3 search.
class ColumnKeys : public QObject {
public:
    explicit ColumnKeys(TTableFrameF* frame) : QObject(frame), frame_(frame) {}
    // Acts on key release, after the list has already moved its current item, so Up and Down load
    // the row just reached. Search keys are consumed; every other key, Delete included, still
    // passes on to the list.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyRelease) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        auto* list = frame_->lvAddColumn;
        if (ListFindKeyDown(list, key->key(), key->modifiers())) return true;
        if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)
            frame_->GetItemInfo(list->currentItem());
        else if (key->key() == Qt::Key_Delete && list->currentItem())
            frame_->spbnDropColumn->click();
        return QObject::eventFilter(watched, event);
    }

private:
    TTableFrameF* frame_;
};

} // namespace

TTableFrameF::TTableFrameF(const QString& instanceName, QWidget* parent) : QWidget(parent) {
    setObjectName(instanceName);
    lvAddColumn = new QTreeWidget(this);
    lvAddColumn->setObjectName(QStringLiteral("lvAddColumn"));
    lvAddColumn->setHeaderLabels({QStringLiteral("NAME"), QStringLiteral("TYPE"),
                                  QStringLiteral("LENGTH"), QStringLiteral("SCALE"),
                                  QStringLiteral("NULLABLE"), QStringLiteral("DEFAULT"),
                                  QStringLiteral("COMMENT")});
    lvAddColumn->setRootIsDecorated(false);
    // The filter's parent is the frame, so Qt deletes it with the frame.
    lvAddColumn->installEventFilter(new ColumnKeys(this));
    edFieldName = new QLineEdit(this);
    edFieldName->setObjectName(QStringLiteral("edFieldName"));
    cbFieldType = new QComboBox(this);
    cbFieldType->setObjectName(QStringLiteral("cbFieldType"));
    cbFieldType->setEditable(true);
    cbFieldType->addItems({"INTEGER", "VARCHAR2", "DATE", "NUMBER", "BLOB", "LONG", "RAW",
                           "LONG RAW", "CHAR", "BFILE", "CLOB", "NCLOB", "VARCHAR"});
    // The type starts empty, not on the first listed type.
    cbFieldType->setEditText(QString());
    lLength = new QLabel(QStringLiteral("Field Length"), this);
    lLength->setObjectName(QStringLiteral("lLength"));
    seFieldLength = new QSpinBox(this);
    seFieldLength->setObjectName(QStringLiteral("seFieldLength"));
    // Length cannot go below 1 and scale cannot go below 0; ClearFrame resets each box to its
    // minimum.
    seFieldLength->setRange(1, 99999999);
    lColScale = new QLabel(QStringLiteral("Field Scale"), this);
    lColScale->setObjectName(QStringLiteral("lColScale"));
    seFieldScale = new QSpinBox(this);
    seFieldScale->setObjectName(QStringLiteral("seFieldScale"));
    seFieldScale->setRange(0, 99999999);
    cbNotNullable = new QCheckBox(QStringLiteral("Not Null"), this);
    cbNotNullable->setObjectName(QStringLiteral("cbNotNullable"));
    ledDefault = new QLineEdit(this);
    ledDefault->setObjectName(QStringLiteral("ledDefault"));
    meComment = new QPlainTextEdit(this);
    meComment->setObjectName(QStringLiteral("meComment"));
    meComment->setMaximumHeight(60);
    spbnAddModify = new QPushButton(QStringLiteral("Add/Modify column"), this);
    spbnAddModify->setObjectName(QStringLiteral("spbnAddModify"));
    spbnDropColumn = new QPushButton(QStringLiteral("Drop column"), this);
    spbnDropColumn->setObjectName(QStringLiteral("spbnDropColumn"));
    lOwner = new QLabel(this);
    lOwner->setObjectName(QStringLiteral("lOwner"));
    // lOwner, labName and FrameMemo are hidden holders; the table window sets lOwner and labName
    // on its StrucFrame.
    lOwner->hide();
    labName = new QLabel(this);
    labName->setObjectName(QStringLiteral("labName"));
    labName->hide();
    FrameMemo = new QPlainTextEdit(this);
    FrameMemo->setObjectName(QStringLiteral("FrameMemo"));
    FrameMemo->hide();

    auto* editor = new QFormLayout;
    editor->addRow(QStringLiteral("Field Name     "), edFieldName);
    editor->addRow(QStringLiteral("Field Type"), cbFieldType);
    editor->addRow(lLength, seFieldLength);
    editor->addRow(lColScale, seFieldScale);
    editor->addRow(cbNotNullable);
    editor->addRow(QStringLiteral("Default          "), ledDefault);
    editor->addRow(QStringLiteral("Comment"), meComment);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(spbnAddModify);
    buttons->addWidget(spbnDropColumn);
    editor->addRow(buttons);
    auto* l = new QHBoxLayout(this);
    l->addWidget(lvAddColumn, 3);
    l->addLayout(editor, 2);

    connect(cbFieldType, &QComboBox::currentTextChanged, this, &TTableFrameF::FieldTypeChanged);
    connect(lvAddColumn, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { GetItemInfo(item); });
    connect(spbnAddModify, &QPushButton::clicked, this, &TTableFrameF::addModifyClicked);
    connect(spbnDropColumn, &QPushButton::clicked, this, &TTableFrameF::dropColumnClicked);
    // Starts with an empty editor and both size boxes disabled.
    ClearFrame(false);
}

// Example: a type with LengthAndScale enables both boxes, and None disables both. LengthReset
// enables only length and sets it to 1.
void TTableFrameF::FieldTypeChanged() {
    const TSizeFields f = SizeFieldsOf(cbFieldType->currentText());
    const bool length = f != TSizeFields::None;
    const bool scale = f == TSizeFields::LengthAndScale;
    seFieldLength->setEnabled(length);
    lLength->setEnabled(length);
    seFieldScale->setEnabled(scale);
    lColScale->setEnabled(scale);
    if (f == TSizeFields::LengthReset) seFieldLength->setValue(1);
}

void TTableFrameF::appendRow(const TColumnRow& r) {
    auto* item = new QTreeWidgetItem(lvAddColumn, QStringList{r.Name, r.Type, r.Length, r.Scale,
                                                              r.Nullable, r.Default, r.Comment});
    SetItemImage(item, kColumnIcon);
}

void TTableFrameF::AddFieldToCreate() {
    const QString name = edFieldName->text();
    const QString type = cbFieldType->currentText();
    // Both a name and a type are needed; otherwise nothing changes.
    if (name.isEmpty() || type.isEmpty()) return;
    // Any row with the same name (exact, case-sensitive) is removed first. The loop runs backwards
    // so that taking an item does not shift the indexes still to visit. The new row is then
    // appended, so a modified column moves to the end of the list.
    for (int i = lvAddColumn->topLevelItemCount() - 1; i >= 0; --i)
        if (lvAddColumn->topLevelItem(i)->text(ColName) == name)
            delete lvAddColumn->takeTopLevelItem(i);
    appendRow(RowFromEditor(name, type, seFieldLength->value(), seFieldScale->value(),
                            cbNotNullable->isChecked(), ledDefault->text(),
                            meComment->toPlainText()));
    ClearFrame(false);
}

void TTableFrameF::GetItemInfo(const QTreeWidgetItem* item) {
    if (!item) return;
    edFieldName->setText(item->text(ColName));
    cbFieldType->setEditText(item->text(ColType));
    // An empty length or scale cell leaves the box at its previous value. A non-numeric cell gives
    // 0 from toInt, which the box clamps to its minimum.
    if (!item->text(ColLength).trimmed().isEmpty())
        seFieldLength->setValue(item->text(ColLength).toInt());
    if (!item->text(ColScale).trimmed().isEmpty())
        seFieldScale->setValue(item->text(ColScale).toInt());
    ledDefault->setText(item->text(ColDefault));
    meComment->setPlainText(item->text(ColComment));
    // Not Null is read from the text of the NULLABLE cell.
    cbNotNullable->setChecked(item->text(ColNullable).contains(QLatin1String("Not Null")));
    // Called directly because setEditText emits no change signal when the type text is the same,
    // which would otherwise leave the boxes enabled or disabled as before.
    FieldTypeChanged();
}

void TTableFrameF::ClearFrame(bool clearList) {
    edFieldName->clear();
    cbFieldType->setEditText(QString());
    ledDefault->clear();
    meComment->clear();
    // The size boxes go back to their minima, 1 and 0.
    seFieldLength->setValue(seFieldLength->minimum());
    seFieldScale->setValue(seFieldScale->minimum());
    seFieldLength->setEnabled(false);
    seFieldScale->setEnabled(false);
    lLength->setEnabled(false);
    lColScale->setEnabled(false);
    cbNotNullable->setChecked(false);
    // With clearList false the rows stay, as after adding a column.
    if (clearList) lvAddColumn->clear();
}

// Cells are returned as text, in list order, and are empty where a cell is empty.
QList<TColumnRow> TTableFrameF::rows() const {
    QList<TColumnRow> out;
    for (int i = 0; i < lvAddColumn->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* it = lvAddColumn->topLevelItem(i);
        out.append({it->text(ColName), it->text(ColType), it->text(ColLength),
                    it->text(ColScale), it->text(ColNullable), it->text(ColDefault),
                    it->text(ColComment)});
    }
    return out;
}

void TTableFrameF::addModifyClicked() {
    // The choice rests only on the object name set at construction.
    if (objectName() == QLatin1String("StrucFrame"))
        emit structureAddModify();
    else
        AddFieldToCreate();
}

void TTableFrameF::dropColumnClicked() {
    if (objectName() == QLatin1String("StrucFrame"))
        emit structureDropColumn();
    else
        delete lvAddColumn->currentItem();
}
