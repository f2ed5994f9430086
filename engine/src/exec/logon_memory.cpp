#include "exec/logon_memory.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <array>
#include <chrono>
#include <deque>
#include <mutex>

namespace orv::engine {

namespace {

using Digest = std::array<unsigned char, 32>;
using Clock = std::chrono::steady_clock;

// Long enough for the connect dialog's trial and the connection after it, short enough that the
// memory is gone before anyone could make use of it.
constexpr auto kWindow = std::chrono::seconds(30);
constexpr size_t kMostEntries = 16;

struct Entry {
    std::string stored;
    Digest digest;
    Clock::time_point at;
};

struct Memory {
    std::mutex lock;
    std::array<unsigned char, 32> key{};
    bool keyed = false;
    std::deque<Entry> entries;
};

Memory& memory() {
    static Memory m;
    return m;
}

// HMAC-SHA256 of the password under a random key of this process; the password is never kept.
// False when no random key could be made (then nothing is remembered).
bool digestOf(Memory& m, const std::string& password, const std::string& stored, Digest& out) {
    if (!m.keyed) {
        if (RAND_bytes(m.key.data(), int(m.key.size())) != 1) return false;
        m.keyed = true;
    }
    const std::string message = stored + '\0' + password;
    unsigned int length = 0;
    return HMAC(EVP_sha256(), m.key.data(), int(m.key.size()),
                reinterpret_cast<const unsigned char*>(message.data()), message.size(), out.data(),
                &length) != nullptr &&
           length == out.size();
}

void dropExpired(Memory& m, Clock::time_point now) {
    while (!m.entries.empty() && now - m.entries.front().at > kWindow)
        m.entries.pop_front();
}

} // namespace

bool recentlyVerified(const std::string& password, const std::string& stored) {
    if (password.empty() || stored.empty()) return false;
    Memory& m = memory();
    std::lock_guard<std::mutex> guard(m.lock);
    dropExpired(m, Clock::now());
    if (m.entries.empty()) return false;
    Digest d;
    if (!digestOf(m, password, stored, d)) return false;
    for (const Entry& e : m.entries)
        if (e.stored == stored && CRYPTO_memcmp(e.digest.data(), d.data(), d.size()) == 0)
            return true;
    return false;
}

void rememberVerified(const std::string& password, const std::string& stored) {
    if (password.empty() || stored.empty()) return;
    Memory& m = memory();
    std::lock_guard<std::mutex> guard(m.lock);
    const auto now = Clock::now();
    dropExpired(m, now);
    Digest d;
    if (!digestOf(m, password, stored, d)) return;
    // one entry per stored hash: the newest proof replaces an older one
    for (auto it = m.entries.begin(); it != m.entries.end(); ++it)
        if (it->stored == stored) {
            m.entries.erase(it);
            break;
        }
    if (m.entries.size() >= kMostEntries) m.entries.pop_front();
    m.entries.push_back({stored, d, now});
}

} // namespace orv::engine
