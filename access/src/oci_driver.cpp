// The driver for Oracle servers through the client library, loaded at run time so that the
// program starts and works with embedded databases where no client is installed.
#include "driver.h"
#include "oci_cursor.h"
#include "oci_errors.h"
#include "oci_link.h"
#include "oci_loader.h"

#include <QRegularExpression>

namespace orv::access {

namespace {

using namespace oci;

// SysDba and SysOper map to the matching privileged modes; Normal, and any value not listed, gives
// the default.
ub4 sessionMode(ConnectMode mode) {
    switch (mode) {
    case ConnectMode::SysDba:
        return OCI_SYSDBA;
    case ConnectMode::SysOper:
        return OCI_SYSOPER;
    case ConnectMode::Normal:
        break;
    }
    return OCI_DEFAULT;
}

// "Oracle Database 10g Enterprise Edition Release 10.2.0.1.0 - Production" -> "10.2.0.1.0"
QString releaseOf(const QString& banner) {
    // The first run of three to five dot-separated numbers; without one, the whole trimmed banner
    // is returned.
    static const QRegularExpression release(QStringLiteral("(\\d+(?:\\.\\d+){2,4})"));
    const auto m = release.match(banner);
    return m.hasMatch() ? m.captured(1) : banner.trimmed();
}

// Holds one OciLink shared with every cursor it makes. A cursor that outlives a disconnect keeps
// the link object, but its live() then throws.
class OciDriver final : public Driver {
public:
    OciDriver() : link_(std::make_shared<OciLink>()) {}
    ~OciDriver() override { disconnect(); }

    void connect(const ConnectParams& p) override {
        // Any earlier connection is dropped first. On failure, the handles made so far are freed
        // before rethrowing.
        disconnect();
        const OciApi& api = clientFor(p.home);
        std::lock_guard lock(link_->mutex);
        OciLink& l = *link_;
        l.api = &api;
        try {
            open(l, p);
        } catch (...) {
            freeHandles(l);
            throw;
        }
    }

    void disconnect() noexcept override {
        OciLink& l = *link_;
        // Nothing to do before any connect.
        if (!l.api) return;
        std::lock_guard lock(l.mutex);
        // Statement handles go before the session does, and the set is emptied so no cursor is
        // released twice from here.
        for (OciCursor* c : l.cursors)
            c->release();
        l.cursors.clear();
        // When only the server was attached, with no session, freeHandles detaches it instead.
        if (l.sessionBegun) {
            // A clean logoff commits, as the embedded driver does.
            l.api->TransCommit(l.svc, l.err, OCI_DEFAULT);
            l.api->SessionEnd(l.svc, l.err, l.session, OCI_DEFAULT);
            l.api->ServerDetach(l.server, l.err, OCI_DEFAULT);
        }
        freeHandles(l);
    }

    bool isConnected() const override { return link_->live(); }

    std::unique_ptr<Cursor> prepare(const QString& sql) override {
        if (!link_->live()) throw notConnected();
        // The cursor holds the shared link, so it stays valid even if the driver disconnects
        // first.
        return std::make_unique<OciCursor>(link_, sql);
    }

    void commit() override {
        OciLink& l = live();
        std::lock_guard lock(l.mutex);
        check(*l.api, l.api->TransCommit(l.svc, l.err, OCI_DEFAULT), l.err);
    }
    void rollback() override {
        OciLink& l = live();
        std::lock_guard lock(l.mutex);
        check(*l.api, l.api->TransRollback(l.svc, l.err, OCI_DEFAULT), l.err);
    }
    bool autoCommit() const override { return link_->autoCommit; }
    void setAutoCommit(bool on) override { link_->autoCommit = on; }

    // Not under the session's lock: that is held by the statement being broken.
    void breakExecution() noexcept override {
        OciLink& l = *link_;
        std::lock_guard lock(l.breakMutex);
        // Before the session begins, or after its handles are freed, there is nothing to break.
        if (!l.sessionBegun || !l.breakErr) return;
        // Set before the break is sent, so a break landing between client calls is caught by
        // checkBreak.
        l.breakPending = true;
        l.api->Break(l.svc, l.breakErr);
    }

    QString serverVersion() const override { return link_->live() ? link_->version : QString(); }
    QString userName() const override {
        std::lock_guard lock(link_->schemaMutex);
        return link_->live() ? link_->userName : QString();
    }
    // Never waits for a running statement: the name known so far is given meanwhile.
    QString schema() const override {
        OciLink& l = *link_;
        if (!l.live()) return {};
        // try_to_lock: while a statement runs, the name cached so far is returned.
        std::unique_lock busy(l.mutex, std::try_to_lock);
        if (busy.owns_lock() && l.schemaStale) {
            QString current;
            try {
                current = scalarText(
                    QStringLiteral("select sys_context('USERENV', 'CURRENT_SCHEMA') from dual"));
                // Cleared only on success; after a failure the flag stays set and the old name is
                // kept.
                l.schemaStale = false;
            } catch (const DatabaseError&) {
            }
            std::lock_guard lock(l.schemaMutex);
            if (!current.isEmpty()) l.schema = current;
        }
        std::lock_guard lock(l.schemaMutex);
        // Falls back to the logon user when no schema name is known.
        return l.schema.isEmpty() ? l.userName : l.schema;
    }

private:
    OciLink& live() const {
        if (!link_->live()) throw notConnected();
        return *link_;
    }

    template <typename H> static void alloc(OciLink& l, H** handle, ub4 type) {
        void* raw = nullptr;
        const sword status = l.api->HandleAlloc(l.env, &raw, type, 0, nullptr);
        // Fails with a fixed message, since there may not yet be an error handle to read from.
        if (status != OCI_SUCCESS)
            throw DatabaseError(0, QStringLiteral("The Oracle client could not make a handle"));
        *handle = static_cast<H*>(raw);
    }

    void open(OciLink& l, const ConnectParams& p) {
        const OciApi& api = *l.api;
        // Threaded, as a worker and a window's break may call from different threads; text
        // in UTF-8 both ways.
        if (api.EnvNlsCreate(&l.env, OCI_THREADED, nullptr, nullptr, nullptr, nullptr, 0, nullptr,
                             OCI_CHARSET_AL32UTF8, OCI_CHARSET_AL32UTF8) != OCI_SUCCESS ||
            !l.env)
            throw DatabaseError(0, QStringLiteral("The Oracle client could not make its "
                                                  "environment (is the client complete?)"));
        // A second error handle lets breakExecution call the client without sharing err with a
        // call running on another thread.
        alloc(l, &l.err, OCI_HTYPE_ERROR);
        alloc(l, &l.breakErr, OCI_HTYPE_ERROR);
        alloc(l, &l.server, OCI_HTYPE_SERVER);
        alloc(l, &l.svc, OCI_HTYPE_SVCCTX);
        alloc(l, &l.session, OCI_HTYPE_SESSION);

        // A TNS alias, host[:port]/service or a whole descriptor: the client resolves each.
        const QByteArray server = p.server.trimmed().toUtf8();
        check(api,
              api.ServerAttach(l.server, l.err, reinterpret_cast<const OraText*>(server.data()),
                               sb4(server.size()), OCI_DEFAULT),
              l.err);
        // Recorded so that freeHandles detaches if a later step fails before the session begins.
        l.attached = true;
        check(api, api.AttrSet(l.svc, OCI_HTYPE_SVCCTX, l.server, 0, OCI_ATTR_SERVER, l.err),
              l.err);
        QByteArray user = p.user.toUtf8();
        QByteArray password = p.password.toUtf8();
        check(api,
              api.AttrSet(l.session, OCI_HTYPE_SESSION, user.data(), ub4(user.size()),
                          OCI_ATTR_USERNAME, l.err),
              l.err);
        check(api,
              api.AttrSet(l.session, OCI_HTYPE_SESSION, password.data(), ub4(password.size()),
                          OCI_ATTR_PASSWORD, l.err),
              l.err);
        // The local UTF-8 copy of the password is overwritten once it has been set on the session.
        password.fill('\0');
        check(api, api.AttrSet(l.svc, OCI_HTYPE_SVCCTX, l.session, 0, OCI_ATTR_SESSION, l.err),
              l.err);
        // With OCI_AUTH, PasswordChange begins the session while changing the password, so
        // SessionBegin is not called on this path. Only normal mode takes it.
        if (!p.newPassword.isEmpty() && p.mode == ConnectMode::Normal) {
            // an expired password changed as the session begins, as the client's own tools do
            QByteArray oldPw = p.password.toUtf8(), newPw = p.newPassword.toUtf8();
            const sword status = api.PasswordChange(
                l.svc, l.err, reinterpret_cast<const OraText*>(user.constData()),
                ub4(user.size()), reinterpret_cast<const OraText*>(oldPw.constData()),
                ub4(oldPw.size()), reinterpret_cast<const OraText*>(newPw.constData()),
                ub4(newPw.size()), OCI_AUTH);
            oldPw.fill('\0');
            newPw.fill('\0');
            check(api, status, l.err);
        } else {
            check(api,
                  api.SessionBegin(l.svc, l.err, l.session, OCI_CRED_RDBMS, sessionMode(p.mode)),
                  l.err);
        }
        {
            std::lock_guard lock(l.breakMutex);
            // Set under breakMutex, the lock breakExecution takes before it checks this flag.
            l.sessionBegun = true;
        }

        OraText banner[512] = {};
        // If the call fails, the version stays empty.
        if (api.ServerVersion(l.svc, l.err, banner, sizeof banner, OCI_HTYPE_SVCCTX) ==
            OCI_SUCCESS)
            l.version = releaseOf(QString::fromUtf8(reinterpret_cast<const char*>(banner)));
        // The schema starts as the logon user and is marked stale, so the first schema() call
        // reads the current schema.
        const QString logon = scalarText(QStringLiteral("select user from dual"));
        std::lock_guard lock(l.schemaMutex);
        l.userName = logon;
        l.schema = l.userName;
        l.schemaStale = true;
    }

    // Returns the first column of the first row as text, or an empty string when there is no row;
    // errors propagate.
    QString scalarText(const QString& sql) const {
        OciCursor c(link_, sql);
        c.execute();
        RowStore rows;
        // A store of one column for the single value.
        rows.reset(1);
        if (c.fetch(rows, 1) != 1) return {};
        return rows.value(0, 0).toString();
    }

    void freeHandles(OciLink& l) noexcept {
        if (!l.api) return;
        {
            // Under breakMutex, so breakExecution never reaches handles as they are freed.
            std::lock_guard lock(l.breakMutex);
            // After a full logoff, disconnect has already detached, so this only covers an attach
            // with no session.
            if (l.attached && !l.sessionBegun) l.api->ServerDetach(l.server, l.err, OCI_DEFAULT);
            l.sessionBegun = false;
            l.attached = false;
            if (l.env) l.api->HandleFree(l.env, OCI_HTYPE_ENV); // frees its children too
            l.env = nullptr;
            l.err = l.breakErr = nullptr;
            l.server = nullptr;
            l.svc = nullptr;
            l.session = nullptr;
        }
        // Cached names are cleared under their own lock, as userName() and schema() read them
        // under it.
        std::lock_guard lock(l.schemaMutex);
        l.userName.clear();
        l.schema.clear();
        l.version.clear();
    }

    std::shared_ptr<OciLink> link_;
};

} // namespace

std::unique_ptr<Driver> createOciDriver() {
    // Makes an unconnected driver; connect opens the session.
    return std::make_unique<OciDriver>();
}

} // namespace orv::access
