#pragma once
#include <QString>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace db {

// Texts that repeat from row to row (producer, region, group...) are kept
// once per column, which saves both the decoding and the memory.
class TextPools {
public:
    QString text(size_t column, const char* utf8, int size);
    void clear() { m_pools.clear(); }

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    struct Pool {
        std::unordered_map<std::string, QString, Hash, std::equal_to<>> texts;
        bool full = false;
    };
    std::vector<Pool> m_pools;
};

}
