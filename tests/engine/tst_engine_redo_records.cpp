// The journal's record bytes: what is written is read back exactly (REAL values to the bit,
// whichever form they take), and the shared header fields are left out only when shared.
#include "redo/records.h"

#include <QtTest>

#include <sqlite3.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <variant>
#include <vector>

using namespace orv::engine::redo;

namespace {

using Input = std::variant<std::monostate, std::int64_t, double, std::string>;
// Values as SQLite hands them to the hook, owned by the test.
class Values {
public:
    Values() {
        sqlite3_open(":memory:", &db_);
        sqlite3_prepare_v2(db_, "SELECT ?1", -1, &st_, nullptr);
    }
    ~Values() {
        for (auto* v : owned_)
            sqlite3_value_free(v);
        sqlite3_finalize(st_);
        sqlite3_close(db_);
    }
    sqlite3_value* of(const Input& in, bool blob = false) {
        if (std::holds_alternative<std::int64_t>(in))
            sqlite3_bind_int64(st_, 1, std::get<std::int64_t>(in));
        else if (std::holds_alternative<double>(in))
            sqlite3_bind_double(st_, 1, std::get<double>(in));
        else if (std::holds_alternative<std::string>(in) && blob)
            sqlite3_bind_blob(st_, 1, std::get<std::string>(in).data(),
                              int(std::get<std::string>(in).size()), SQLITE_TRANSIENT);
        else if (std::holds_alternative<std::string>(in))
            sqlite3_bind_text(st_, 1, std::get<std::string>(in).data(),
                              int(std::get<std::string>(in).size()), SQLITE_TRANSIENT);
        else
            sqlite3_bind_null(st_, 1);
        sqlite3_step(st_);
        sqlite3_value* v = sqlite3_value_dup(sqlite3_column_value(st_, 0));
        sqlite3_reset(st_);
        owned_.push_back(v);
        return v;
    }

private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* st_ = nullptr;
    std::vector<sqlite3_value*> owned_;
};

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

const std::vector<double> kReals = {
    1.5, 0.1, -19.99, 3.0, 0.0, -0.0, 1e300, -1e-300, 5e-324, 0.1 + 0.2, 1.0 / 3,
    123456789.123, 1e15, 1e16, 9007199254740993.0, 4503599627370495.5, -2.5e-7,
    std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
    std::numeric_limits<double>::max(), std::numeric_limits<double>::quiet_NaN()};

} // namespace

class TstEngineRedoRecords : public QObject {
    Q_OBJECT

private slots:
    // putReal (the undo store's images) and the reader agree to the bit; short decimals are
    // short
    void realsThroughImages() {
        for (double d : kReals) {
            std::string b;
            putReal(b, d);
            std::string rec;
            putHeader(rec, Op::Insert, 7, 1, 0, 1);
            rec += b;
            RecordReader r(rec);
            Record out;
            QVERIFY(r.next(out));
            QCOMPARE(out.after.size(), size_t(1));
            QCOMPARE(out.after[0].tag, Tag::Real);
            if (std::isnan(d))
                QVERIFY(std::isnan(out.after[0].d));
            else
                QVERIFY2(sameBits(out.after[0].d, d), std::to_string(d).c_str());
        }
        for (double d : {1.5, 0.1, -19.99, 3.0, 123.456, 1e-9}) {
            std::string b;
            putReal(b, d);
            QVERIFY2(b.size() <= 5, std::to_string(d).c_str()); // 9 in full
        }
    }

    // a run of records told as differences, across changes of table, column count, storage
    // class and REAL form, read back value by value
    void recordsRoundTrip() {
        Values vals;
        struct Row {
            Op op;
            int obj;
            std::int64_t rowid;
            std::vector<Input> values; // an update's old values, then its new ones
        };
        std::vector<Row> rows;
        for (int i = 0; i < 6; ++i) // a bulk load: the header shared, a counting key
            rows.push_back({Op::Insert, 5, 100 + i,
                            {std::int64_t(i), "row " + std::to_string(i), kReals[size_t(i) * 3],
                             std::string()}});
        rows.push_back({Op::Insert, 5, 200, {1.5, std::monostate{}}}); // fewer columns
        rows.push_back({Op::Insert, 6, 201, {1.5, 0.1 + 0.2}});        // another table
        rows.push_back({Op::Update, 6, 201, {1.5, 0.3, 1.5, -0.0}});
        rows.push_back({Op::Delete, 6, 201, {1.5, -0.0}});
        rows.push_back({Op::Insert, 6, 202, {std::int64_t(3), 3.0}});
        rows.push_back({Op::Insert, 6, 203, {3.0, std::int64_t(3)}});
        std::string buf;
        RecordWriter w(buf);
        for (const Row& row : rows) {
            const auto count = std::uint32_t(row.op == Op::Update ? row.values.size() / 2
                                                                    : row.values.size());
            w.begin(row.op, row.obj, row.rowid, 1700000000, count);
            for (const Input& in : row.values)
                w.value(vals.of(in));
            w.end();
        }
        RecordReader r(buf);
        Record out;
        for (const Row& row : rows) {
            QVERIFY(r.next(out));
            QCOMPARE(out.op, row.op);
            QCOMPARE(out.objId, row.obj);
            QCOMPARE(out.rowid, row.rowid);
            QCOMPARE(out.time, std::int64_t(1700000000));
            std::vector<Field> got = out.before;
            got.insert(got.end(), out.after.begin(), out.after.end());
            QCOMPARE(got.size(), row.values.size());
            for (size_t k = 0; k < got.size(); ++k) {
                const Input& in = row.values[k];
                if (std::holds_alternative<std::int64_t>(in)) {
                    QCOMPARE(got[k].tag, Tag::Int);
                    QCOMPARE(got[k].i, std::get<std::int64_t>(in));
                } else if (std::holds_alternative<double>(in)) {
                    QCOMPARE(got[k].tag, Tag::Real);
                    QVERIFY(sameBits(got[k].d, std::get<double>(in)));
                } else if (std::holds_alternative<std::string>(in)) {
                    QCOMPARE(got[k].tag, Tag::Text);
                    QCOMPARE(got[k].s, std::get<std::string>(in));
                } else {
                    QCOMPARE(got[k].tag, Tag::Null);
                }
            }
        }
        QVERIFY(!r.next(out));
    }

    // the writer reports each value's storage class (the hook's long-number test relies on it)
    void storageClassOfValues() {
        Values vals;
        std::string buf;
        RecordWriter w(buf);
        w.begin(Op::Insert, 1, 1, 0, 5);
        QCOMPARE(w.value(vals.of(std::int64_t(1))), Tag::Int);
        QCOMPARE(w.value(vals.of(2.5)), Tag::Real);
        QCOMPARE(w.value(vals.of(std::string("x"))), Tag::Text);
        QCOMPARE(w.value(vals.of(std::string("\x01\x02\x03", 3), true)), Tag::Blob);
        QCOMPARE(w.value(vals.of(std::monostate{})), Tag::Null);
        w.end();
        RecordReader r(buf);
        Record out;
        QVERIFY(r.next(out));
        QCOMPARE(out.after[3].tag, Tag::Blob);
        QCOMPARE(out.after[3].s, std::string("\x01\x02\x03", 3));
    }
};

QTEST_GUILESS_MAIN(TstEngineRedoRecords)
#include "tst_engine_redo_records.moc"
