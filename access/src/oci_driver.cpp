// The driver for Oracle servers through the client library, loaded at run time so that the
// program starts and works with embedded databases where no client is installed.
#include "driver.h"

#include <QLibrary>

namespace orv::access {

namespace {

const QString kNoClient = QStringLiteral(
    "Oracle client library (libclntsh) not found: only embedded databases can be reached");

class OciDriver final : public Driver {
public:
    void connect(const ConnectParams&) override {
        if (!loadClient()) throw DatabaseError(0, kNoClient);
        throw DatabaseError(0, QStringLiteral("The Oracle client library was found (%1), but this "
                                              "build cannot connect through it yet: only embedded "
                                              "databases can be reached")
                                   .arg(library_.fileName()));
    }
    void disconnect() noexcept override {}
    bool isConnected() const override { return false; }
    std::unique_ptr<Cursor> prepare(const QString&) override { throw notConnected(); }
    void commit() override { throw notConnected(); }
    void rollback() override { throw notConnected(); }
    bool autoCommit() const override { return false; }
    void setAutoCommit(bool) override {}
    void breakExecution() noexcept override {}
    QString serverVersion() const override { return {}; }
    QString userName() const override { return {}; }
    QString schema() const override { return {}; }

private:
    static DatabaseError notConnected() {
        return DatabaseError(3114,
                             formatOraMessage(3114, QStringLiteral("not connected to ORACLE")));
    }

    // The unversioned name first, then the sonames of the client releases in use.
    bool loadClient() {
        if (library_.isLoaded()) return true;
        library_.setFileName(QStringLiteral("clntsh"));
        if (library_.load()) return true;
        for (const char* version : {"23.1", "21.1", "19.1", "18.1", "12.1", "11.1"}) {
            library_.setFileNameAndVersion(QStringLiteral("clntsh"), QString::fromLatin1(version));
            if (library_.load()) return true;
        }
#ifdef Q_OS_WIN
        library_.setFileName(QStringLiteral("oci"));
        if (library_.load()) return true;
#endif
        return false;
    }

    QLibrary library_;
};

} // namespace

std::unique_ptr<Driver> createOciDriver() {
    return std::make_unique<OciDriver>();
}

} // namespace orv::access
