// A titled group of radio buttons with one item chosen, read and set by position.
#pragma once

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;

class TRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    TRadioGroup(const QString& name, const QString& title, const QStringList& items, int initial,
                QWidget* parent = nullptr);
    int itemIndex() const;
    void setItemIndex(int index);
    QStringList items() const { return items_; }

signals:
    void itemChanged(int index);

private:
    QButtonGroup* group_;
    QStringList items_;
};
