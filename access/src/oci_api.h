// The parts of the Oracle Call Interface the driver uses, declared from Oracle's published API
// reference: scalar types, handle and descriptor kinds, attribute numbers, data types, modes and
// the entry points' signatures. The client library is opened at run time, so nothing here links
// against it; the entry points are reached through the pointers of OciApi.
#pragma once

#include <cstddef>
#include <cstdint>

namespace orv::access::oci {

using ub1 = std::uint8_t;
using sb1 = std::int8_t;
using ub2 = std::uint16_t;
using sb2 = std::int16_t;
using ub4 = std::uint32_t;
using sb4 = std::int32_t;
using oraub8 = std::uint64_t;
using sword = int;
using OraText = unsigned char;

// Opaque handles and descriptors.
struct OCIEnv;
struct OCIError;
struct OCISvcCtx;
struct OCIServer;
struct OCISession;
struct OCIStmt;
struct OCIBind;
struct OCIDefine;
struct OCIParam;
struct OCILobLocator;
struct OCIDateTime;
struct OCISnapshot;

// Return codes.
enum : sword {
    OCI_SUCCESS = 0,
    OCI_SUCCESS_WITH_INFO = 1,
    OCI_NEED_DATA = 99,
    OCI_NO_DATA = 100,
    OCI_ERROR = -1,
    OCI_INVALID_HANDLE = -2,
    OCI_STILL_EXECUTING = -3123,
};

// Handle and descriptor kinds.
enum : ub4 {
    OCI_HTYPE_ENV = 1,
    OCI_HTYPE_ERROR = 2,
    OCI_HTYPE_SVCCTX = 3,
    OCI_HTYPE_STMT = 4,
    OCI_HTYPE_BIND = 5,
    OCI_HTYPE_DEFINE = 6,
    OCI_HTYPE_SERVER = 8,
    OCI_HTYPE_SESSION = 9,
    OCI_DTYPE_LOB = 50,
    OCI_DTYPE_PARAM = 53,
    OCI_DTYPE_TIMESTAMP = 68,
};

// Modes.
enum : ub4 {
    OCI_DEFAULT = 0x0,
    OCI_THREADED = 0x1,
    OCI_OBJECT = 0x2,
    // session
    OCI_SYSDBA = 0x2,
    OCI_SYSOPER = 0x4,
    // password change: the session begins with the new password
    OCI_AUTH = 0x8,
    // credentials
    OCI_CRED_RDBMS = 1,
    OCI_CRED_EXT = 2,
    // execute
    OCI_DESCRIBE_ONLY = 0x10,
    OCI_COMMIT_ON_SUCCESS = 0x20,
    // prepare: the syntax of the server connected to
    OCI_NTV_SYNTAX = 1,
};

// Fetch orientation.
enum : ub2 { OCI_FETCH_NEXT = 0x02 };

// Attribute numbers (handle and parameter attributes share the number space).
enum : ub4 {
    OCI_ATTR_DATA_SIZE = 1,  // ub2
    OCI_ATTR_DATA_TYPE = 2,  // ub2
    OCI_ATTR_NAME = 4,       // OraText*, ub4 length
    OCI_ATTR_PRECISION = 5,  // sb2 for a select-list column
    OCI_ATTR_SCALE = 6,      // sb1
    OCI_ATTR_IS_NULL = 7,    // ub1
    OCI_ATTR_SERVER = 6,     // on the service context
    OCI_ATTR_SESSION = 7,    // on the service context
    OCI_ATTR_ROW_COUNT = 9,  // ub4
    OCI_ATTR_PREFETCH_ROWS = 11,
    OCI_ATTR_PREFETCH_MEMORY = 13,
    OCI_ATTR_PARAM_COUNT = 18,
    OCI_ATTR_USERNAME = 22,
    OCI_ATTR_PASSWORD = 23,
    OCI_ATTR_STMT_TYPE = 24, // ub2
    OCI_ATTR_PARSE_ERROR_OFFSET = 129, // ub2, bytes
    OCI_ATTR_ROWS_FETCHED = 197,       // ub4
    OCI_ATTR_CURRENT_SCHEMA = 224,
    OCI_ATTR_CHAR_USED = 285,  // ub1
    OCI_ATTR_CHAR_SIZE = 286,  // ub2
};

// Statement types after prepare.
enum : ub2 {
    OCI_STMT_UNKNOWN = 0,
    OCI_STMT_SELECT = 1,
    OCI_STMT_UPDATE = 2,
    OCI_STMT_DELETE = 3,
    OCI_STMT_INSERT = 4,
    OCI_STMT_CREATE = 5,
    OCI_STMT_DROP = 6,
    OCI_STMT_ALTER = 7,
    OCI_STMT_BEGIN = 8,
    OCI_STMT_DECLARE = 9,
    OCI_STMT_CALL = 10,
    OCI_STMT_MERGE = 16,
};

// External and internal data types.
enum : ub2 {
    SQLT_CHR = 1,   // VARCHAR2
    SQLT_NUM = 2,   // NUMBER
    SQLT_INT = 3,   // signed integer
    SQLT_FLT = 4,   // floating point
    SQLT_STR = 5,   // NUL-terminated text
    SQLT_LNG = 8,   // LONG
    SQLT_RID = 11,  // ROWID
    SQLT_DAT = 12,  // DATE, 7 bytes
    SQLT_BFLOAT = 21,
    SQLT_BDOUBLE = 22,
    SQLT_BIN = 23,  // RAW
    SQLT_LBI = 24,  // LONG RAW
    SQLT_UIN = 68,
    SQLT_LVC = 94,  // LONG VARCHAR: sb4 length, then the text
    SQLT_LVB = 95,  // LONG VARRAW: sb4 length, then the bytes
    SQLT_AFC = 96,  // CHAR
    SQLT_IBFLOAT = 100,
    SQLT_IBDOUBLE = 101,
    SQLT_RDD = 104, // ROWID descriptor
    SQLT_CLOB = 112,
    SQLT_BLOB = 113,
    SQLT_TIMESTAMP = 187,
    SQLT_TIMESTAMP_TZ = 188,
    SQLT_TIMESTAMP_LTZ = 232,
};

// Character set ids.
enum : ub2 { OCI_CHARSET_AL32UTF8 = 873 };

// The entry points used, with the signatures of the reference.
extern "C" {
using OCIEnvNlsCreate_t = sword (*)(OCIEnv** envp, ub4 mode, void* ctxp,
                                    void* (*malocfp)(void*, size_t),
                                    void* (*ralocfp)(void*, void*, size_t),
                                    void (*mfreefp)(void*, void*), size_t xtramem_sz,
                                    void** usrmempp, ub2 charset, ub2 ncharset);
using OCIHandleAlloc_t = sword (*)(const void* parenth, void** hndlpp, ub4 type,
                                   size_t xtramem_sz, void** usrmempp);
using OCIHandleFree_t = sword (*)(void* hndlp, ub4 type);
using OCIDescriptorAlloc_t = sword (*)(const void* parenth, void** descpp, ub4 type,
                                       size_t xtramem_sz, void** usrmempp);
using OCIDescriptorFree_t = sword (*)(void* descp, ub4 type);
using OCIAttrGet_t = sword (*)(const void* trgthndlp, ub4 trghndltyp, void* attributep,
                               ub4* sizep, ub4 attrtype, OCIError* errhp);
using OCIAttrSet_t = sword (*)(void* trgthndlp, ub4 trghndltyp, void* attributep, ub4 size,
                               ub4 attrtype, OCIError* errhp);
using OCIParamGet_t = sword (*)(const void* hndlp, ub4 htype, OCIError* errhp, void** parmdpp,
                                ub4 pos);
using OCIErrorGet_t = sword (*)(void* hndlp, ub4 recordno, OraText* sqlstate, sb4* errcodep,
                                OraText* bufp, ub4 bufsiz, ub4 type);
using OCIServerAttach_t = sword (*)(OCIServer* srvhp, OCIError* errhp, const OraText* dblink,
                                    sb4 dblink_len, ub4 mode);
using OCIServerDetach_t = sword (*)(OCIServer* srvhp, OCIError* errhp, ub4 mode);
using OCISessionBegin_t = sword (*)(OCISvcCtx* svchp, OCIError* errhp, OCISession* usrhp,
                                    ub4 credt, ub4 mode);
using OCIPasswordChange_t = sword (*)(OCISvcCtx* svchp, OCIError* errhp, const OraText* user,
                                     ub4 userLen, const OraText* oldPassword, ub4 oldLen,
                                     const OraText* newPassword, ub4 newLen, ub4 mode);
using OCISessionEnd_t = sword (*)(OCISvcCtx* svchp, OCIError* errhp, OCISession* usrhp,
                                  ub4 mode);
using OCIServerVersion_t = sword (*)(void* hndlp, OCIError* errhp, OraText* bufp, ub4 bufsz,
                                     ub1 hndltype);
using OCIStmtPrepare2_t = sword (*)(OCISvcCtx* svchp, OCIStmt** stmthp, OCIError* errhp,
                                    const OraText* stmttext, ub4 stmt_len, const OraText* key,
                                    ub4 keylen, ub4 language, ub4 mode);
using OCIStmtRelease_t = sword (*)(OCIStmt* stmthp, OCIError* errhp, const OraText* key,
                                   ub4 keylen, ub4 mode);
using OCIStmtGetBindInfo_t = sword (*)(OCIStmt* stmtp, OCIError* errhp, ub4 size, ub4 startloc,
                                       sb4* found, OraText* bvnp[], ub1 bvnl[], OraText* invp[],
                                       ub1 inpl[], ub1 dupl[], OCIBind** hndl);
using OCIStmtExecute_t = sword (*)(OCISvcCtx* svchp, OCIStmt* stmtp, OCIError* errhp, ub4 iters,
                                   ub4 rowoff, const OCISnapshot* snap_in, OCISnapshot* snap_out,
                                   ub4 mode);
using OCIStmtFetch2_t = sword (*)(OCIStmt* stmthp, OCIError* errhp, ub4 nrows, ub2 orientation,
                                  sb4 fetchOffset, ub4 mode);
using OCIBindByName_t = sword (*)(OCIStmt* stmtp, OCIBind** bindp, OCIError* errhp,
                                  const OraText* placeholder, sb4 placeh_len, void* valuep,
                                  sb4 value_sz, ub2 dty, void* indp, ub2* alenp, ub2* rcodep,
                                  ub4 maxarr_len, ub4* curelep, ub4 mode);
using OCIDefineByPos_t = sword (*)(OCIStmt* stmtp, OCIDefine** defnpp, OCIError* errhp,
                                   ub4 position, void* valuep, sb4 value_sz, ub2 dty, void* indp,
                                   ub2* rlenp, ub2* rcodep, ub4 mode);
using OCITransCommit_t = sword (*)(OCISvcCtx* svchp, OCIError* errhp, ub4 flags);
using OCITransRollback_t = sword (*)(OCISvcCtx* svchp, OCIError* errhp, ub4 flags);
using OCIBreak_t = sword (*)(void* hndlp, OCIError* errhp);
using OCIReset_t = sword (*)(void* hndlp, OCIError* errhp);
using OCILobGetLength2_t = sword (*)(OCISvcCtx* svchp, OCIError* errhp, OCILobLocator* locp,
                                     oraub8* lenp);
using OCILobRead2_t = sword (*)(OCISvcCtx* svchp, OCIError* errhp, OCILobLocator* locp,
                                oraub8* byte_amtp, oraub8* char_amtp, oraub8 offset, void* bufp,
                                oraub8 bufl, ub1 piece, void* ctxp, void* cbfp, ub2 csid,
                                ub1 csfrm);
using OCIDateTimeGetDate_t = sword (*)(void* hndl, OCIError* err, const OCIDateTime* datetime,
                                       sb2* yr, ub1* mnth, ub1* dy);
using OCIDateTimeGetTime_t = sword (*)(void* hndl, OCIError* err, OCIDateTime* datetime,
                                       ub1* hr, ub1* mm, ub1* ss, ub4* fsec);
using OCIDateTimeConstruct_t = sword (*)(void* hndl, OCIError* err, OCIDateTime* datetime,
                                         sb2 yr, ub1 mnth, ub1 dy, ub1 hr, ub1 mm, ub1 ss,
                                         ub4 fsec, OraText* timezone, size_t timezone_length);
}

// LOB reads in one piece.
enum : ub1 { OCI_ONE_PIECE = 0 };
// Character form of a CLOB.
enum : ub1 { SQLCS_IMPLICIT = 1 };

// Every entry point the driver calls, resolved from the loaded library.
struct OciApi {
    OCIEnvNlsCreate_t EnvNlsCreate = nullptr;
    OCIHandleAlloc_t HandleAlloc = nullptr;
    OCIHandleFree_t HandleFree = nullptr;
    OCIDescriptorAlloc_t DescriptorAlloc = nullptr;
    OCIDescriptorFree_t DescriptorFree = nullptr;
    OCIAttrGet_t AttrGet = nullptr;
    OCIAttrSet_t AttrSet = nullptr;
    OCIParamGet_t ParamGet = nullptr;
    OCIErrorGet_t ErrorGet = nullptr;
    OCIServerAttach_t ServerAttach = nullptr;
    OCIServerDetach_t ServerDetach = nullptr;
    OCISessionBegin_t SessionBegin = nullptr;
    OCISessionEnd_t SessionEnd = nullptr;
    OCIPasswordChange_t PasswordChange = nullptr;
    OCIServerVersion_t ServerVersion = nullptr;
    OCIStmtPrepare2_t StmtPrepare2 = nullptr;
    OCIStmtRelease_t StmtRelease = nullptr;
    OCIStmtGetBindInfo_t StmtGetBindInfo = nullptr;
    OCIStmtExecute_t StmtExecute = nullptr;
    OCIStmtFetch2_t StmtFetch2 = nullptr;
    OCIBindByName_t BindByName = nullptr;
    OCIDefineByPos_t DefineByPos = nullptr;
    OCITransCommit_t TransCommit = nullptr;
    OCITransRollback_t TransRollback = nullptr;
    OCIBreak_t Break = nullptr;
    OCIReset_t Reset = nullptr;
    OCILobGetLength2_t LobGetLength2 = nullptr;
    OCILobRead2_t LobRead2 = nullptr;
    OCIDateTimeGetDate_t DateTimeGetDate = nullptr;
    OCIDateTimeGetTime_t DateTimeGetTime = nullptr;
    OCIDateTimeConstruct_t DateTimeConstruct = nullptr;
};

} // namespace orv::access::oci
