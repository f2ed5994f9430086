/*
 * Turns client-library status codes into DatabaseError values. errorOf reads the first record of
 * the error handle and, given the failing statement and its UTF-8 text, adds the parse offset as a
 * position in that text. check passes success, and passes success with information unless its
 * first record carries kCompiledWithErrors; everything else is thrown through errorOf.
 */
#include "oci_errors.h"

#include "driver.h"

namespace orv::access::oci {

namespace {

constexpr int kCompiledWithErrors = 24344;

} // namespace

// Only the code is wanted, so the text goes into a small buffer that is thrown away; when ErrorGet
// fails the result is 0, the same as having no record.
int errorCode(const OciApi& api, OCIError* err) {
    sb4 code = 0;
    OraText text[8];
    if (api.ErrorGet(err, 1, nullptr, &code, text, sizeof text, OCI_HTYPE_ERROR) != OCI_SUCCESS)
        return 0;
    return int(code);
}

DatabaseError errorOf(const OciApi& api, sword status, OCIError* err, ErrorSite site) {
    if (status == OCI_INVALID_HANDLE)
        return DatabaseError(0, QStringLiteral("The Oracle client was given an invalid handle"));
    // These statuses get a fixed text without reading the error handle.
    if (status == OCI_NEED_DATA || status == OCI_STILL_EXECUTING)
        return DatabaseError(0, QStringLiteral("The Oracle client asked for data in pieces, "
                                               "which this program does not send"));
    sb4 code = 0;
    OraText text[3072] = {};
    if (api.ErrorGet(err, 1, nullptr, &code, text, sizeof text, OCI_HTYPE_ERROR) != OCI_SUCCESS)
        return DatabaseError(0, QStringLiteral("The Oracle client failed without an error text"));
    const QString message = QString::fromUtf8(reinterpret_cast<const char*>(text)).trimmed();

    // The offset is kept by the statement in bytes of the text sent; 0 also means "none".
    int offset = -1;
    // Without both the statement and its text there is no offset, and the error keeps -1.
    if (site.stmt && site.sqlUtf8) {
        ub2 bytes = 0;
        // A byte count of 0 or past the end of the text leaves -1; otherwise Driver::charOffset
        // turns the byte count into a position in the text.
        if (api.AttrGet(site.stmt, OCI_HTYPE_STMT, &bytes, nullptr, OCI_ATTR_PARSE_ERROR_OFFSET,
                        err) == OCI_SUCCESS &&
            bytes > 0 && bytes <= site.sqlUtf8->size())
            offset = Driver::charOffset(*site.sqlUtf8, bytes);
    }
    return DatabaseError(int(code), message, offset);
}

void check(const OciApi& api, sword status, OCIError* err, ErrorSite site) {
    if (status == OCI_SUCCESS) return;
    // This second ErrorGet call, through errorCode, reads only the code of the first record.
    if (status == OCI_SUCCESS_WITH_INFO && errorCode(api, err) != kCompiledWithErrors) return;
    throw errorOf(api, status, err, site);
}

DatabaseError notConnected() {
    return DatabaseError(3114, formatOraMessage(3114, QStringLiteral("not connected to ORACLE")));
}

} // namespace orv::access::oci
