#include "core/waitcursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace {
bool hasGui() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}
} // namespace

void WaitCursor::begin() {
    if (hasGui()) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

void WaitCursor::end() {
    if (hasGui()) QGuiApplication::restoreOverrideCursor();
}
