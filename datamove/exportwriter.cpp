#include "datamove/exportwriter.h"

#include "datamove/exportformat.h"

#include <QElapsedTimer>

namespace orv::datamove {

TExportWriter::TExportWriter(TExportSource& source, QIODevice& out, TExportOptions options)
    : source_(source), out_(out), options_(std::move(options)) {
    source_.start();
    fields_ = SelectedFields(source_.fieldNames(), options_.withRowid);
}

bool TExportWriter::writeSlice() {
    if (done_ || failed_) return false;
    QElapsedTimer clock;
    clock.start();
    for (int n = 0; n < options_.sliceRows; ++n) {
        if (!source_.nextRow(values_)) {
            done_ = true;
            return false;
        }
        line_.clear();
        for (int i : std::as_const(fields_)) {
            if (options_.loader)
                AppendLoaderValue(line_, values_[i], options_.delimiter);
            else
                AppendTextValue(line_, values_[i], options_.quote, options_.delimiter);
        }
        line_ += QLatin1String(kLineEnd);
        const QByteArray bytes = FileBytes(line_);
        if (out_.write(bytes) != bytes.size()) {
            failed_ = true;
            return false;
        }
        ++rows_;
        // A slow fetch or wide rows still give the window its turn.
        if ((n & 63) == 63 && clock.elapsed() > options_.sliceMillis) break;
    }
    return true;
}

} // namespace orv::datamove
