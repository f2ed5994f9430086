#include "front/keywords.h"

#include <string>
#include <unordered_map>

namespace orv::engine {

namespace {

struct Entry {
    std::string_view word;
    bool reserved;
};

constexpr Entry kEntries[] = {{"", false},
#define ORV_KW_ENTRY(e, w, r) {w, r},
                              ORV_SQL_KEYWORDS(ORV_KW_ENTRY)
#undef ORV_KW_ENTRY
};

const std::unordered_map<std::string_view, Kw>& byWord() {
    static const std::unordered_map<std::string_view, Kw> m = [] {
        std::unordered_map<std::string_view, Kw> out;
        for (size_t i = 1; i < std::size(kEntries); ++i)
            out.emplace(kEntries[i].word, Kw(i));
        return out;
    }();
    return m;
}

} // namespace

Kw keywordOf(std::string_view word) {
    const auto& m = byWord();
    auto it = m.find(word);
    return it == m.end() ? Kw::None : it->second;
}

bool isReserved(Kw k) {
    return kEntries[size_t(k)].reserved;
}

std::string_view keywordText(Kw k) {
    return kEntries[size_t(k)].word;
}

} // namespace orv::engine
