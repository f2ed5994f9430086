// The dispatcher: which window opens for a node kind. Each object window registers a factory for
// its kinds; a kind without one has its menu entries disabled.
#pragma once

#include "core/orabase.h"

#include <QString>
#include <functional>

class TMainForm;
class QWidget;

// What a factory gets to set up its window.
struct TWindowRequest {
    TMainForm* main = nullptr;
    TOrabase* database = nullptr; // the database the window works on
    int kind = -1;
    QString owner;       // the schema of the object, or the owner entered for new code
    QString name;        // the object (or node) name; the entered name for new code
    QString caption;     // what the dispatcher computed for the kind
    QString parentName;  // kind 70: the table a new trigger is meant for
    bool create = false; // a folder's create command rather than an object's manage command
};

// Builds the window (not yet shown) with its caption, or runs a modal dialog and returns null.
// May throw: the window is then discarded and the message shown.
using TWindowFactory = std::function<QWidget*(const TWindowRequest&)>;

void RegisterWindowFactory(int kind, TWindowFactory factory);
void UnregisterWindowFactory(int kind);
bool HasWindowFactory(int kind);
TWindowFactory WindowFactoryOf(int kind);

// The caption of the window of a kind: owner and name as the tree or the asking window gives them,
// database the text after " on ". Empty for kinds whose window captions itself.
QString WindowCaption(int kind, const QString& owner, const QString& name, const QString& database);
