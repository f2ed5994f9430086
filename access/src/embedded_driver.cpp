// The driver over the embedded engine.
#include "driver.h"

#include "orv/engine/engine.h"
#include "orv/engine/rowsink.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <limits>
#include <mutex>
#include <set>

namespace orv::access {

namespace {

const QString kPrefix = QStringLiteral("embedded:");

DatabaseError convert(const engine::OraError& e, const QByteArray& statementUtf8) {
    const QString text = QString::fromUtf8(e.text().c_str());
    return DatabaseError(e.code(), formatOraMessage(e.code(), text),
                         e.offset() < 0 ? -1 : Driver::charOffset(statementUtf8, e.offset()));
}

// Failures that are not server errors (out of memory, a broken file) still reach the caller as a
// database error rather than ending the program.
DatabaseError convert(const std::exception& e) {
    return DatabaseError(0, QString::fromUtf8(e.what()));
}

StatementType statementType(engine::StatementKind k) {
    switch (k) {
    case engine::StatementKind::Select:
        return StatementType::Select;
    case engine::StatementKind::Insert:
        return StatementType::Insert;
    case engine::StatementKind::Update:
        return StatementType::Update;
    case engine::StatementKind::Delete:
        return StatementType::Delete;
    case engine::StatementKind::Merge:
        return StatementType::Merge;
    case engine::StatementKind::Ddl:
        return StatementType::Ddl;
    case engine::StatementKind::PlSql:
        return StatementType::PlSql;
    case engine::StatementKind::Commit:
        return StatementType::Commit;
    case engine::StatementKind::Rollback:
        return StatementType::Rollback;
    case engine::StatementKind::Session:
    case engine::StatementKind::Other:
        return StatementType::Other;
    }
    return StatementType::Unknown;
}

ColumnInfo columnInfo(const engine::Column& c) {
    ColumnInfo info;
    info.name = QString::fromUtf8(c.name.c_str());
    info.size = c.size;
    info.precision = c.precision;
    info.scale = c.scale;
    info.nullable = c.nullable;
    switch (c.type) {
    case engine::ColumnType::Number:
        info.type = (c.scale == 0 && c.precision > 0 && c.precision <= 18) ? FieldType::Integer
                                                                           : FieldType::Float;
        break;
    case engine::ColumnType::Varchar2:
    case engine::ColumnType::Char:
    case engine::ColumnType::RowId:
        info.type = FieldType::String;
        break;
    case engine::ColumnType::Date:
        info.type = FieldType::DateTime;
        break;
    case engine::ColumnType::Timestamp:
    case engine::ColumnType::TimestampLtz: // read in the session's time zone
        info.type = FieldType::DateTime;
        info.timestamp = true;
        break;
    case engine::ColumnType::TimestampTz:
    case engine::ColumnType::IntervalYM:
    case engine::ColumnType::IntervalDS:
        // shown as the server's text, which carries the zone or the interval's fields
        info.type = FieldType::String;
        break;
    case engine::ColumnType::Clob:
    case engine::ColumnType::Long:
        info.type = FieldType::Memo;
        break;
    case engine::ColumnType::Blob:
    case engine::ColumnType::Raw:
        info.type = FieldType::Blob;
        break;
    }
    return info;
}

// Fetched cells straight into the store, texts copied once from the engine's row.
class StoreSink final : public engine::RowSink {
public:
    StoreSink(RowStore& rows, int columns) : rows_(rows), columns_(columns) {}
    void row() override { rows_.addRow(); }
    void null(int) override {}
    void integer(int column, std::int64_t v) override {
        if (column < columns_) rows_.setInteger(column, v);
    }
    void real(int column, double v) override {
        if (column < columns_) rows_.setFloat(column, v);
    }
    void text(int column, std::string_view utf8) override {
        if (column < columns_) rows_.setText(column, utf8.data(), qsizetype(utf8.size()));
    }
    void date(int column, const engine::DateTime& d) override {
        if (column < columns_)
            rows_.setDateTime(column, PackedDateTime::pack(d.year, d.month, d.day, d.hour,
                                                           d.minute, d.second,
                                                           d.nanosecond / 1000000));
    }
    // The engine sends bytes here; a kind without a store form of its own reads as NULL.
    void value(int column, const engine::Value& v) override {
        if (const auto* b = std::get_if<engine::Bytes>(&v.v); b && column < columns_)
            rows_.setBytes(column, b->data(), qsizetype(b->size()));
    }

private:
    RowStore& rows_;
    const int columns_;
};

engine::Value toValue(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return {};
    switch (v.typeId()) {
    case QMetaType::Bool:
        return engine::Value(std::int64_t(v.toBool() ? 1 : 0));
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return engine::Value(std::int64_t(v.toLongLong()));
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong u = v.toULongLong();
        if (u <= qulonglong(std::numeric_limits<std::int64_t>::max()))
            return engine::Value(std::int64_t(u));
        return engine::Value(double(u));
    }
    case QMetaType::Double:
    case QMetaType::Float:
        return engine::Value(v.toDouble());
    case QMetaType::QDate:
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        engine::DateTime d;
        d.year = dt.date().year();
        d.month = dt.date().month();
        d.day = dt.date().day();
        d.hour = dt.time().hour();
        d.minute = dt.time().minute();
        d.second = dt.time().second();
        d.nanosecond = dt.time().msec() * 1000000;
        return engine::Value(d);
    }
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        return engine::Value(engine::Bytes(b.begin(), b.end()));
    }
    default:
        return engine::Value(v.toString().toStdString());
    }
}

class EmbeddedCursor;

// Shared by the driver and its cursors: statements must go before the engine session does, and a
// cursor may outlive the driver that made it.
// Every call on the session holds `calls`: a grid fetching in a worker and the window running
// DDL on the same session must take turns (the engine session is not thread-safe). A break
// takes no lock.
struct Link {
    std::unique_ptr<engine::Session> session;
    std::set<EmbeddedCursor*> cursors;
    std::recursive_mutex calls;
};

DatabaseError notConnected() {
    return DatabaseError(3114, formatOraMessage(3114, QStringLiteral("not connected to ORACLE")));
}

class EmbeddedCursor final : public Cursor {
public:
    EmbeddedCursor(std::shared_ptr<Link> link, std::unique_ptr<engine::Statement> stmt,
                   QByteArray sql)
        : link_(std::move(link)), stmt_(std::move(stmt)), sql_(std::move(sql)) {
        std::lock_guard lock(link_->calls);
        link_->cursors.insert(this);
        for (const auto& c : stmt_->columns())
            columns_ << columnInfo(c);
        for (const auto& n : stmt_->parameterNames())
            names_ << QString::fromUtf8(n.c_str());
        type_ = statementType(stmt_->kind());
    }
    ~EmbeddedCursor() override {
        std::lock_guard lock(link_->calls);
        link_->cursors.erase(this);
        release();
    }

    void release() noexcept {
        std::lock_guard lock(link_->calls);
        try {
            stmt_.reset();
        } catch (...) {
        }
    }

    StatementType type() const override { return type_; }
    QStringList parameterNames() const override { return names_; }

    void bind(const QString& name, const QVariant& value) override {
        guard([&] { live().bind(name.toUpper().toStdString(), toValue(value)); });
    }

    void execute() override {
        guard([&] {
            live().execute();
            // Columns may only be final once the statement has run.
            columns_.clear();
            for (const auto& c : stmt_->columns())
                columns_ << columnInfo(c);
        });
    }

    int fetch(RowStore& rows, int max) override {
        int count = 0;
        guard([&] {
            StoreSink sink(rows, std::min(int(columns_.size()), rows.columns()));
            count = engine::fetchInto(live(), sink, max);
        });
        return count;
    }

    QList<ColumnInfo> columns() const override { return columns_; }
    qint64 rowsAffected() const override {
        std::lock_guard lock(link_->calls);
        return stmt_ ? stmt_->rowsAffected() : 0;
    }

    QStringList takeOutput() override {
        std::lock_guard lock(link_->calls);
        QStringList lines;
        if (!stmt_) return lines;
        for (const auto& s : stmt_->takeOutput())
            lines << QString::fromUtf8(s.c_str());
        return lines;
    }

private:
    engine::Statement& live() {
        if (!stmt_ || !link_->session) throw notConnected();
        return *stmt_;
    }

    template <typename F> void guard(F&& f) {
        std::lock_guard lock(link_->calls);
        try {
            f();
        } catch (const engine::OraError& e) {
            throw convert(e, sql_);
        } catch (const DatabaseError&) {
            throw;
        } catch (const std::exception& e) {
            throw convert(e);
        }
    }

    std::shared_ptr<Link> link_;
    std::unique_ptr<engine::Statement> stmt_;
    QByteArray sql_;
    QList<ColumnInfo> columns_;
    QStringList names_;
    StatementType type_ = StatementType::Unknown;
};

class EmbeddedDriver final : public Driver {
public:
    EmbeddedDriver() : link_(std::make_shared<Link>()) {}
    ~EmbeddedDriver() override { disconnect(); }

    void connect(const ConnectParams& p) override {
        disconnect();
        QString error;
        const QString path = resolveEmbeddedPath(p.server, &error);
        if (path.isEmpty()) throw DatabaseError(0, error);

        engine::OpenOptions options;
        options.path = QFile::encodeName(path).toStdString();
        const bool demo = p.server.mid(kPrefix.size())
                              .trimmed()
                              .compare(QLatin1String("demo"), Qt::CaseInsensitive) == 0;
        // The demo database may always be created (by SYS or SYSTEM, as the engine checks).
        options.createIfMissing = p.createIfMissing || demo;
        options.withDemo = demo;
        options.newPassword = p.newPassword.toStdString();
        if (options.createIfMissing && !QFileInfo::exists(path))
            QDir().mkpath(QFileInfo(path).absolutePath());

        engine::ConnectMode mode = engine::ConnectMode::Normal;
        if (p.mode == ConnectMode::SysDba) mode = engine::ConnectMode::SysDba;
        if (p.mode == ConnectMode::SysOper) mode = engine::ConnectMode::SysOper;
        try {
            auto session = engine::Session::open(options, p.user.toStdString(),
                                                 p.password.toStdString(), mode);
            std::lock_guard calls(link_->calls);
            std::lock_guard lock(mutex_);
            link_->session = std::move(session);
        } catch (const engine::OraError& e) {
            throw convert(e, QByteArray());
        } catch (const std::exception& e) {
            throw convert(e);
        }
    }

    void disconnect() noexcept override {
        std::lock_guard calls(link_->calls);
        for (auto* c : link_->cursors)
            c->release();
        std::unique_ptr<engine::Session> gone;
        {
            std::lock_guard lock(mutex_);
            gone = std::move(link_->session);
        }
        try {
            gone.reset(); // commits, as a clean logoff does
        } catch (...) {
        }
    }

    bool isConnected() const override { return bool(link_->session); }

    std::unique_ptr<Cursor> prepare(const QString& sql) override {
        const QByteArray utf8 = sql.toUtf8();
        std::lock_guard lock(link_->calls);
        auto& s = live();
        try {
            return std::make_unique<EmbeddedCursor>(link_, s.prepare(utf8.toStdString()), utf8);
        } catch (const engine::OraError& e) {
            throw convert(e, utf8);
        } catch (const std::exception& e) {
            throw convert(e);
        }
    }

    void commit() override {
        call([](engine::Session& s) { s.commit(); });
    }
    void rollback() override {
        call([](engine::Session& s) { s.rollback(); });
    }
    bool autoCommit() const override {
        std::lock_guard lock(link_->calls);
        return link_->session && link_->session->autoCommit();
    }
    void setAutoCommit(bool on) override {
        call([on](engine::Session& s) { s.setAutoCommit(on); });
    }

    void breakExecution() noexcept override {
        std::lock_guard lock(mutex_);
        if (link_->session) link_->session->interrupt();
    }

    QString serverVersion() const override {
        return link_->session ? QString::fromStdString(link_->session->serverVersion()) : QString();
    }
    QString userName() const override {
        return link_->session ? QString::fromStdString(link_->session->userName()) : QString();
    }
    QString schema() const override {
        return link_->session ? QString::fromStdString(link_->session->currentSchema()) : QString();
    }

private:
    engine::Session& live() {
        if (!link_->session) throw notConnected();
        return *link_->session;
    }

    template <typename F> void call(F&& f) {
        std::lock_guard lock(link_->calls);
        auto& s = live();
        try {
            f(s);
        } catch (const engine::OraError& e) {
            throw convert(e, QByteArray());
        } catch (const std::exception& e) {
            throw convert(e);
        }
    }

    std::shared_ptr<Link> link_;
    std::mutex mutex_;
};

} // namespace

bool isEmbeddedServer(const QString& server) {
    return server.trimmed().startsWith(kPrefix, Qt::CaseInsensitive);
}

QString resolveEmbeddedPath(const QString& server, QString* error) {
    const QString s = server.trimmed();
    if (!isEmbeddedServer(s)) {
        if (error) *error = QStringLiteral("\"%1\" is not an embedded database name").arg(s);
        return {};
    }
    const QString name = s.mid(kPrefix.size()).trimmed();
    if (name.startsWith(u'/') || QDir::isAbsolutePath(name)) {
        const QString path = QDir::cleanPath(name);
        if (QFileInfo(path).isDir()) {
            if (error)
                *error =
                    QStringLiteral("Embedded database \"%1\" names a folder, not a file").arg(path);
            return {};
        }
        return path;
    }
    // A plain name stays inside the data folder: no separators, no "..", no leading dot.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_][A-Za-z0-9_$#.-]{0,127}$"));
    if (!plain.match(name).hasMatch() || name.contains(QLatin1String(".."))) {
        if (error)
            *error = QStringLiteral("Invalid embedded database name \"%1\": use letters, digits, "
                                    "\"_\", \"-\" and \".\" (not \"..\"), or an absolute file path "
                                    "as in \"embedded:/path/file.odb\"")
                         .arg(name);
        return {};
    }
    // Names are not case-sensitive, like the registered database names.
    return embeddedDataFolderPath() + u'/' + name.toLower() + QStringLiteral(".odb");
}

std::unique_ptr<Driver> createEmbeddedDriver() {
    return std::make_unique<EmbeddedDriver>();
}

std::unique_ptr<Driver> createDriver(const QString& server) {
    if (isEmbeddedServer(server)) return createEmbeddedDriver();
    return createOciDriver();
}

} // namespace orv::access
