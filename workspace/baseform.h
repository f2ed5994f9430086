// The common part of every object window: bound to the database it was opened for (a guarded
// handle, never a list position), carrying that database in the property the main window reads
// when a database goes away, and dropping its window-bar tab when destroyed.
#pragma once

#include "core/orabase.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class TBaseForm : public QWidget {
    Q_OBJECT
public:
    // The database may be null (a window that needs none); tag is its list position at creation.
    explicit TBaseForm(TOrabase* database, QWidget* parent = nullptr);
    ~TBaseForm() override;

    TOrabase* database() const { return database_; }
    // The position of the database in the list when the window was opened.
    int tag() const { return tag_; }

    // Applied to every object window at creation and whenever the settings change; the settings
    // dialog installs the real one. Null applies nothing.
    static std::function<void(QWidget*)>& settingsApplier();
    static void ApplySettingsTo(QWidget* window);

private:
    QPointer<TOrabase> database_;
    int tag_ = -1;
};
