/*
 * Builds the partition editor widget: a type choice, name and column fields, a range value with a
 * Maxvalue switch, a tablespace list and Add and Drop buttons, with the partition list to their
 * left. The frame only reads its controls and keeps the list. The Add and Drop buttons and the
 * Delete key emit addRequested and dropRequested, and the host turns choice() into a row to hand
 * back through plan(), or removes the selected row. rows() and setRows() move the list contents as
 * Planned records in column order.
 */
#include "objects/tables/partitionsframe.h"

#include "core/helpers.h"
#include "core/images.h"
#include "objects/common/radiogroup.h"
#include "objects/common/widgetmakers.h"

#include <algorithm>

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Image indices passed to SetItemImage for partition rows and to FillList for tablespace rows.
constexpr int kPartitionIcon = 6;
constexpr int kTablespaceIcon = 74;

// Delete in the partition list asks the frame to drop.
class DeleteKey : public QObject {
public:
    explicit DeleteKey(TPartitionsF* frame) : QObject(frame), frame_(frame) {}
    // Consumes Delete presses on the partition list, so the list never sees them, and emits the
    // frame's drop signal instead; other events pass on as usual. It is parented to the frame,
    // which deletes it along with itself.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
            emit frame_->dropRequested();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    TPartitionsF* frame_;
};

} // namespace

TPartitionsF::TPartitionsF(const QString& instanceName, QWidget* parent) : QWidget(parent) {
    setObjectName(instanceName);
    rgPartitionType = new TRadioGroup(
        QStringLiteral("rgPartitionType"), QStringLiteral("Partition Type"),
        {QStringLiteral("By range"), QStringLiteral("By hash"), QStringLiteral("By list")}, 0, this);
    ledPartitionName = new QLineEdit(this);
    ledPartitionName->setObjectName(QStringLiteral("ledPartitionName"));
    ledPartitionColumns = new QLineEdit(this);
    ledPartitionColumns->setObjectName(QStringLiteral("ledPartitionColumns"));
    gbRange = new QGroupBox(QStringLiteral("By range options"), this);
    gbRange->setObjectName(QStringLiteral("gbRange"));
    ledValue = new QLineEdit(gbRange);
    ledValue->setObjectName(QStringLiteral("ledValue"));
    cbMaxvalue = new QCheckBox(QStringLiteral("Maxvalue"), gbRange);
    cbMaxvalue->setObjectName(QStringLiteral("cbMaxvalue"));
    auto* range = new QFormLayout(gbRange);
    range->addRow(QStringLiteral("Value less than"), ledValue);
    range->addRow(cbMaxvalue);
    lvPartTablespace = MakeReportList(this, "lvPartTablespace", {QStringLiteral("TABLESPACE")});
    spbnAddModify = new QPushButton(QStringLiteral("Add partition"), this);
    spbnAddModify->setObjectName(QStringLiteral("spbnAddModify"));
    spbnDrop = new QPushButton(QStringLiteral("Drop partition"), this);
    spbnDrop->setObjectName(QStringLiteral("spbnDrop"));
    lvPartitions = MakeReportList(this, "lvPartitions",
                              {QStringLiteral("PARTITION"), QStringLiteral("TYPE"),
                               QStringLiteral("COLUMN(S)"), QStringLiteral("VALUE"),
                               QStringLiteral("TABLESPACE")});
    lvPartitions->installEventFilter(new DeleteKey(this));

    auto* editor = new QFormLayout;
    editor->addRow(rgPartitionType);
    editor->addRow(QStringLiteral("Partition name"), ledPartitionName);
    editor->addRow(QStringLiteral("Partition column(s) (comma list)"), ledPartitionColumns);
    editor->addRow(gbRange);
    editor->addRow(lvPartTablespace);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(spbnAddModify);
    buttons->addWidget(spbnDrop);
    editor->addRow(buttons);
    auto* l = new QHBoxLayout(this);
    l->addWidget(lvPartitions, 3);
    l->addLayout(editor, 2);

    connect(rgPartitionType, &TRadioGroup::itemChanged, this, &TPartitionsF::typeChanged);
    // Checking Maxvalue clears the typed value, then re-runs typeChanged so the value field stays
    // disabled while the box is checked.
    connect(cbMaxvalue, &QCheckBox::toggled, this, [this](bool on) {
        if (on) ledValue->clear();
        typeChanged();
    });
    connect(spbnAddModify, &QPushButton::clicked, this, &TPartitionsF::addRequested);
    connect(spbnDrop, &QPushButton::clicked, this, &TPartitionsF::dropRequested);
}

void TPartitionsF::typeChanged() {
    // Index 1 is By hash, which takes no value, so Maxvalue and the value field are disabled then.
    // For range or list, the value field stays off only while Maxvalue is checked.
    const bool valued = rgPartitionType->itemIndex() != 1;
    cbMaxvalue->setEnabled(valued);
    ledValue->setEnabled(valued && !cbMaxvalue->isChecked());
}

PartitionSql::AddChoice TPartitionsF::choice() const {
    // A negative index from the radio group falls back to 0, Range; the button order By range, By
    // hash, By list matches the enum order. The tablespace is used only when the current item is
    // also selected, otherwise it is empty.
    const auto type = PartitionSql::Type(std::max(0, rgPartitionType->itemIndex()));
    const QTreeWidgetItem* ts = lvPartTablespace->currentItem();
    return PartitionSql::Choose(type, ledPartitionName->text(), ledPartitionColumns->text(),
                                cbMaxvalue->isChecked(), ledValue->text(),
                                ts && ts->isSelected() ? ts->text(0) : QString());
}

bool TPartitionsF::plan(const PartitionSql::Planned& r) {
    // Linear scan of the first column. The new name is trimmed only for this test: " P1" is
    // refused when P1 is listed, and a row that passes keeps its name as given.
    for (int i = 0; i < lvPartitions->topLevelItemCount(); ++i)
        if (lvPartitions->topLevelItem(i)->text(0) == r.Name.trimmed()) return false;
    auto* item = new QTreeWidgetItem(lvPartitions,
                                     QStringList{r.Name, r.Type, r.Columns, r.Value, r.Tablespace});
    SetItemImage(item, kPartitionIcon);
    return true;
}

QList<PartitionSql::Planned> TPartitionsF::rows() const {
    QList<PartitionSql::Planned> out;
    for (int i = 0; i < lvPartitions->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* it = lvPartitions->topLevelItem(i);
        // Reads the five columns into Planned in the field order Name, Type, Columns, Value,
        // Tablespace, matching the list's headings.
        out.append({it->text(0), it->text(1), it->text(2), it->text(3), it->text(4)});
    }
    return out;
}

void TPartitionsF::setRows(const QList<PartitionSql::Planned>& rows) {
    // Goes through plan, so among input rows that share a trimmed name only the first is kept.
    lvPartitions->clear();
    for (const PartitionSql::Planned& r : rows)
        plan(r);
}

void TPartitionsF::setTablespaces(const QStringList& names) {
    FillList(lvPartTablespace, names, kTablespaceIcon);
}

QString TPartitionsF::selectedPartition() const {
    const QTreeWidgetItem* item = lvPartitions->currentItem();
    // A current item that is not selected counts as none.
    return item && item->isSelected() ? item->text(0) : QString();
}
