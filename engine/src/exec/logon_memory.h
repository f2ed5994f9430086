// A password just proven against a stored hash is remembered for a short while, as a keyed
// digest bound to that hash, so that a logon repeated at once (a trial connection followed by
// the real one) costs one key derivation instead of two. A wrong password never matches and pays
// the derivation in full; a changed password has a new stored hash, which no entry matches.
#pragma once

#include <string>

namespace orv::engine {

// Whether `password` was proven against `stored` within the last few seconds.
bool recentlyVerified(const std::string& password, const std::string& stored);
// Records that `password` has just been proven against `stored`.
void rememberVerified(const std::string& password, const std::string& stored);

} // namespace orv::engine
