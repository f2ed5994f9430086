#pragma once

#include <QPointer>
#include <QWidget>

// Suspends the tree's repainting for a scope.
class RepaintSuspended {
public:
    explicit RepaintSuspended(QWidget* w) : w_(w), was_(w->updatesEnabled()) {
        w_->setUpdatesEnabled(false);
    }
    ~RepaintSuspended() {
        if (w_) w_->setUpdatesEnabled(was_);
    }

private:
    QPointer<QWidget> w_;
    bool was_;
};
