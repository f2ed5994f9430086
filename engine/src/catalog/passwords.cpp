// Password hashes: PBKDF2-HMAC-SHA256 with a random salt; never the password itself.
#include "catalog/catalog.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstring>

namespace orv::engine {

namespace {

const int kIterations = 100000;

std::string hex(const unsigned char* p, size_t n) {
    static const char* d = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += d[p[i] >> 4];
        s += d[p[i] & 15];
    }
    return s;
}

std::vector<unsigned char> unhex(const std::string& s) {
    std::vector<unsigned char> out;
    auto v = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
    for (size_t i = 0; i + 1 < s.size(); i += 2)
        out.push_back(static_cast<unsigned char>(v(s[i]) * 16 + v(s[i + 1])));
    return out;
}

std::vector<unsigned char> derive(const std::string& pw, const std::vector<unsigned char>& salt,
                                  int iterations) {
    std::vector<unsigned char> out(32);
    if (PKCS5_PBKDF2_HMAC(pw.data(), int(pw.size()), salt.data(), int(salt.size()), iterations,
                          EVP_sha256(), int(out.size()), out.data()) != 1)
        throw OraError(600, "internal error code, arguments: [password hash]");
    return out;
}

} // namespace

std::string hashPassword(const std::string& password) {
    std::vector<unsigned char> salt(16);
    if (RAND_bytes(salt.data(), int(salt.size())) != 1)
        throw OraError(600, "internal error code, arguments: [random]");
    auto h = derive(password, salt, kIterations);
    return "pbkdf2-sha256$" + std::to_string(kIterations) + "$" + hex(salt.data(), salt.size()) +
           "$" + hex(h.data(), h.size());
}

bool verifyPassword(const std::string& password, const std::string& stored) {
    // format: pbkdf2-sha256$iterations$salt$hash
    const std::string prefix = "pbkdf2-sha256$";
    if (stored.compare(0, prefix.size(), prefix) != 0) return false;
    size_t a = stored.find('$', prefix.size());
    if (a == std::string::npos) return false;
    size_t b = stored.find('$', a + 1);
    if (b == std::string::npos) return false;
    int iterations = std::atoi(stored.substr(prefix.size(), a - prefix.size()).c_str());
    if (iterations < 1000 || iterations > 10000000) return false;
    auto salt = unhex(stored.substr(a + 1, b - a - 1));
    auto want = unhex(stored.substr(b + 1));
    if (salt.empty() || want.size() != 32) return false;
    auto got = derive(password, salt, iterations);
    return CRYPTO_memcmp(got.data(), want.data(), want.size()) == 0;
}

} // namespace orv::engine
