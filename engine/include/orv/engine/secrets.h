// Passwords inside statement and script texts, found on the engine's own tokens so that comments,
// line breaks and quoting between the words do not hide them. Callers mask a text before they
// show, log or keep it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orv::engine {

// What a password is replaced with.
inline constexpr std::string_view kSecretMask = "*****";

// A byte range [begin, end) of the scanned text.
struct SecretSpan {
    int begin = 0;
    int end = 0;
};

struct SecretScan {
    std::vector<SecretSpan> spans; // ascending, disjoint
    // The text ends where a password would come next (IDENTIFIED BY, REPLACE at the end).
    bool pending = false;
    // The text could not be read to its end as tokens (an unterminated literal or quoted name).
    bool readable = true;
    // A string literal builds a statement that sets a password (EXECUTE IMMEDIATE 'ALTER USER x
    // IDENTIFIED BY ' || p), or the text is unreadable and holds IDENTIFIED.
    bool doubtful = false;

    // Not to be kept (query history), even masked.
    bool holdsSecret() const { return !spans.empty() || pending || doubtful; }
};

// The passwords of a UTF-8 text of one or more statements or script commands:
//   IDENTIFIED BY pw [REPLACE old], IDENTIFIED BY VALUES 'x' (users, roles, database links,
//   GRANT ... IDENTIFIED BY a, b), CONNECT user/pw[@db], user/pw@db, and the same inside string
//   literals (read across || so that a statement built by concatenation is covered too) and in
//   comments.
SecretScan findSecrets(std::string_view text);

// The text with every span of the scan replaced by kSecretMask.
std::string applySecretMask(std::string_view text, const SecretScan& scan);

// applySecretMask(text, findSecrets(text)).
std::string maskSecrets(std::string_view text);

} // namespace orv::engine
