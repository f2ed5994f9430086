// One statement of an editor frame, run on a worker thread. The worker touches no widget: it
// hands its outcome back through queued signals, and the frame changes its controls.
#pragma once

#include "orv/access/query.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QThread>
#include <atomic>

namespace orv::access {
class Session;
}

class TQueryThread : public QThread {
    Q_OBJECT
public:
    // The query (and its session) stay owned by the frame, which must keep them alive until the
    // thread has finished.
    TQueryThread(bool isSelect, orv::access::Query* query, QObject* parent = nullptr);
    ~TQueryThread() override;

    bool FIsSelect;
    orv::access::Query* FQuery;

    // Interrupts the statement (from the window's thread): a statement not sent yet is not sent.
    void cancel();
    bool cancelRequested() const { return cancel_.load(); }

signals:
    // message is "Fetched n rows. (time)" or "Affected n rows. (time)"; opened tells whether the
    // query has rows to show.
    void succeeded(const QString& message, bool opened);
    // The error's message and its character offset in the statement text (-1 when unknown).
    void failed(const QString& message, int offset);

protected:
    void run() override;

private:
    std::atomic<bool> cancel_{false};
};
