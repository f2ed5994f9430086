// What the client reads from texts without the server: statement kinds, bind names, connect
// identifiers, and (for the compile check) the object a CREATE makes.
#include "testclient.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>

namespace testclient {

namespace {

// Upper-cases one byte at a time, so the result always has the input's length; descriptorValue
// relies on this to use positions found in the upper-case copy on the original text.
std::string upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return char(std::toupper(c)); });
    return s;
}

// Letters, digits, _, $ and # make up identifiers and bind names; any byte from 0x80 up also
// counts, so a name with non-ASCII UTF-8 letters stays one word.
bool wordChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '#' ||
           static_cast<unsigned char>(c) >= 0x80;
}

// Words and quoted names in order, comments and literals left out.
std::vector<std::string> words(const std::string& sql, size_t max) {
    std::vector<std::string> out;
    size_t i = 0;
    // Stops once `max` tokens are collected, so callers that read only the leading words don't
    // scan the rest of a long text.
    while (i < sql.size() && out.size() < max) {
        const char c = sql[i];
        // A -- comment runs to the end of the line; the newline itself is then passed over by the
        // last branch.
        if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
            while (i < sql.size() && sql[i] != '\n')
                ++i;
        } else if (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
            const size_t end = sql.find("*/", i + 2);
            i = end == std::string::npos ? sql.size() : end + 2;
        } else if (c == '"') {
            // A quoted name keeps its case and gets a leading double quote as a marker, so it
            // never equals an upper-case keyword. Without a closing quote it takes the rest of the
            // text. Example: "My View" gives the token "My View with only the opening quote.
            const size_t end = sql.find('"', i + 1);
            out.push_back("\"" + sql.substr(i + 1, end == std::string::npos ? std::string::npos
                                                                             : end - i - 1));
            i = end == std::string::npos ? sql.size() : end + 1;
        } else if (wordChar(c)) {
            size_t j = i;
            while (j < sql.size() && wordChar(sql[j]))
                ++j;
            // Unquoted words are upper-cased so keyword checks can compare against upper-case
            // literals.
            out.push_back(upper(sql.substr(i, j - i)));
            i = j;
        } else if (c == '.') {
            // The dot is kept as its own token so createdObject can see owner.name. Other
            // punctuation, such as a parenthesis, is dropped, which lets "(select" read as SELECT.
            out.push_back(".");
            ++i;
        } else {
            ++i;
        }
    }
    return out;
}

// The value of KEY=value inside a descriptor, case-insensitive on the key.
std::string descriptorValue(const std::string& text, const std::string& key) {
    const std::string u = upper(text);
    // The key is matched in the upper-case copy, but the value is cut from the original text, so
    // the value keeps its case.
    size_t at = u.find("(" + key);
    while (at != std::string::npos) {
        size_t i = at + 1 + key.size();
        while (i < u.size() && u[i] == ' ')
            ++i;
        // Only a key followed by optional spaces and '=' counts. In "(HOSTNAME=" the 'N' after
        // "(HOST" rejects the match, and the search goes on from the next position.
        if (i < u.size() && u[i] == '=') {
            // The value runs to the next ')', or to the end of the text, and is trimmed of spaces:
            // "(HOST = db)" gives "db".
            const size_t end = text.find(')', i);
            std::string v = text.substr(i + 1, end == std::string::npos ? std::string::npos
                                                                        : end - i - 1);
            v.erase(0, v.find_first_not_of(' '));
            v.erase(v.find_last_not_of(' ') + 1);
            return v;
        }
        at = u.find("(" + key, at + 1);
    }
    return {};
}

} // namespace

ub2 statementKind(const std::string& sql) {
    // Only the first word decides. Comments before it are skipped, and an empty or comment-only
    // text gives 0.
    const auto w = words(sql, 1);
    if (w.empty()) return 0;
    static const std::pair<const char*, ub2> kinds[] = {
        {"SELECT", OCI_STMT_SELECT}, {"UPDATE", OCI_STMT_UPDATE}, {"DELETE", OCI_STMT_DELETE},
        {"INSERT", OCI_STMT_INSERT}, {"CREATE", OCI_STMT_CREATE}, {"DROP", OCI_STMT_DROP},
        {"ALTER", OCI_STMT_ALTER},   {"BEGIN", OCI_STMT_BEGIN},   {"DECLARE", OCI_STMT_DECLARE},
        {"CALL", OCI_STMT_CALL},     {"MERGE", OCI_STMT_MERGE}};
    for (const auto& [word, kind] : kinds)
        if (w[0] == word) return kind;
    return OCI_STMT_UNKNOWN; // WITH included, as older clients report it
}

std::vector<std::string> bindNames(const std::string& sql) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < sql.size()) {
        const char c = sql[i];
        // Quoted literals and names are skipped whole, so the colon in 'a:b' is no bind; an
        // unclosed quote ends the scan.
        if (c == '\'') {
            const size_t end = sql.find('\'', i + 1);
            i = end == std::string::npos ? sql.size() : end + 1;
        } else if (c == '"') {
            const size_t end = sql.find('"', i + 1);
            i = end == std::string::npos ? sql.size() : end + 1;
        } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
            while (i < sql.size() && sql[i] != '\n')
                ++i;
        } else if (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
            const size_t end = sql.find("*/", i + 2);
            i = end == std::string::npos ? sql.size() : end + 2;
        } else if (c == ':' && i + 1 < sql.size() && wordChar(sql[i + 1])) {
            size_t j = i + 1;
            while (j < sql.size() && wordChar(sql[j]))
                ++j;
            out.push_back(upper(sql.substr(i + 1, j - i - 1)));
            i = j;
        } else {
            ++i;
        }
    }
    return out;
}

std::string resolveConnectIdentifier(const std::string& identifier, int* code) {
    std::string text = identifier;
    text.erase(0, text.find_first_not_of(" \t"));
    text.erase(text.find_last_not_of(" \t") + 1);
    // The code starts at 12154 and becomes 12514 once the text has been read as a descriptor with
    // a host or as host/service, so any later failure reports 12514; it is set to 0 only when a
    // file is found.
    std::string service;
    *code = 12154;
    // A descriptor names the database by SERVICE_NAME, or else by SID; without a HOST entry it
    // fails with 12154.
    if (!text.empty() && text[0] == '(') {
        service = descriptorValue(text, "SERVICE_NAME");
        if (service.empty()) service = descriptorValue(text, "SID");
        if (descriptorValue(text, "HOST").empty()) return {};
        *code = 12514;
    } else if (const size_t slash = text.find('/', text.rfind("//") == 0 ? 2 : 0);
               slash != std::string::npos) {
        // [//]host[:port]/service
        std::string host = text.substr(0, slash);
        // A leading // belongs to neither host nor service, so "//dbhost/ORCL" gives host dbhost
        // and service ORCL.
        if (host.rfind("//", 0) == 0) host.erase(0, 2);
        // The host must be non-empty, and a port after a colon must be one or more digits:
        // "db:1521" passes, while "db:" and "db:x" fail with 12154.
        const size_t colon = host.find(':');
        if (host.empty() || (colon != std::string::npos &&
                             (colon + 1 == host.size() ||
                              host.find_first_not_of("0123456789", colon + 1) != std::string::npos)))
            return {};
        service = text.substr(slash + 1);
        *code = 12514;
    } else {
        service = text; // a TNS alias
    }
    // An empty service, as in "db:1521/", fails with the code set so far.
    if (service.empty()) return {};
    std::string path;
    // A service starting with '/' is used as a file path as it stands. Any other name is
    // lower-cased and looked up as NAME.odb in the folder named by ORV_TESTCLIENT_DATA, so ORCL,
    // orcl and a descriptor with SERVICE_NAME=orcl all resolve to <folder>/orcl.odb.
    if (service[0] == '/') {
        path = service;
    } else {
        const char* folder = std::getenv("ORV_TESTCLIENT_DATA");
        // Without that variable, or with it empty, only names starting with '/' can resolve.
        if (!folder || !*folder) return {};
        std::string name = service;
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        path = std::string(folder) + "/" + name + ".odb";
    }
    std::error_code ec;
    // The file must exist as a regular file. Passing `ec` keeps the check from throwing, and an
    // error from it counts as not found.
    if (!std::filesystem::is_regular_file(path, ec)) return {};
    *code = 0;
    return path;
}

CreatedObject createdObject(const std::string& sql) {
    // Twelve tokens cover CREATE, OR REPLACE, the option words, the type with BODY, and owner .
    // name.
    auto w = words(sql, 12);
    size_t i = 0;
    auto at = [&](const char* word) { return i < w.size() && w[i] == word; };
    if (!at("CREATE")) return {};
    ++i;
    // OR is taken to be followed by REPLACE, and the two are skipped together.
    if (at("OR")) i += 2; // OR REPLACE
    while (at("FORCE") || at("NOFORCE") || at("EDITIONABLE") || at("NONEDITIONABLE"))
        ++i;
    CreatedObject o;
    if (at("VIEW") || at("PROCEDURE") || at("FUNCTION") || at("TRIGGER") || at("TYPE") ||
        at("PACKAGE")) {
        // The type is the keyword as read, in upper case; PACKAGE BODY and TYPE BODY get " BODY"
        // added. Anything else, such as CREATE TABLE, gives an empty result.
        o.type = w[i++];
        if (at("BODY")) {
            o.type += " BODY";
            ++i;
        }
    } else {
        return {};
    }
    if (i >= w.size()) return {};
    // A quoted name loses its marker quote and keeps its case; an unquoted one is already upper
    // case. Example: "create or replace force view broken as ..." gives type VIEW and name BROKEN.
    auto name = [](std::string s) { return s[0] == '"' ? s.substr(1) : s; };
    // An owner is taken only when a '.' token sits between two tokens; otherwise the first token
    // is the name.
    if (i + 2 < w.size() && w[i + 1] == ".") {
        o.owner = name(w[i]);
        o.name = name(w[i + 2]);
    } else {
        o.name = name(w[i]);
    }
    return o;
}

} // namespace testclient
