#include "db/SortRanks.h"

#include "db/Collation.h"

#include <QHash>
#include <algorithm>
#include <bit>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>
#include <utility>

namespace db {
namespace {

// A number's bits as an unsigned number in the number's order.
quint64 orderedBits(double d)
{
    if (d == 0)
        d = 0; // -0 equals 0
    quint64 bits;
    std::memcpy(&bits, &d, sizeof bits);
    // Negative numbers have the top bit set and grow in bits as they fall in value, so all their
    // bits are turned; the others only get the top bit, which puts them above. -2 (0xC000...)
    // becomes 0x3FFF... and -1 (0xBFF0...) becomes 0x400F..., while 1 becomes 0xBFF0...
    return (bits >> 63) ? ~bits : bits | (quint64(1) << 63);
}

// At least one bit even for 0, so a column of nulls still has a field of its own.
int bitsFor(quint64 highest) { return std::max(1, int(std::bit_width(highest))); }

// Sorts numbers of `width` bits eleven bits at a time, least significant
// first: a few passes over them whatever their count, where a comparison sort
// grows faster than the count.
void radixSort(std::vector<quint64>& numbers, int width)
{
    constexpr int kDigit = 11;
    std::vector<quint64> other(numbers.size());
    std::vector<size_t> counts(size_t(1) << kDigit);
    for (int shift = 0; shift < width; shift += kDigit) {
        std::fill(counts.begin(), counts.end(), 0);
        for (quint64 v : numbers)
            ++counts[(v >> shift) & ((1u << kDigit) - 1)];
        // Counts become the first place of each digit: 3, 0, 2 turn into 0, 3, 3.
        size_t at = 0;
        for (size_t& c : counts)
            at += std::exchange(c, at);
        // Going through in order keeps numbers with equal digits as the earlier passes left them;
        // without that the lower digits' order would be lost.
        for (quint64 v : numbers)
            other[counts[(v >> shift) & ((1u << kDigit) - 1)]++] = v;
        numbers.swap(other);
    }
}

}

SortRanks textRanks(const std::vector<const QVariant*>& values)
{
    // Each distinct text's collation key is made and sorted once: a column
    // repeats its producers, regions and names. Ranking runs while every row
    // is held, so it keeps what it needs small: the texts are looked at where
    // the rows hold them, and their keys lie in one buffer.
    QHash<QStringView, quint32> distinct;
    std::vector<quint32> textOf(values.size(), 0);
    std::vector<QStringView> texts;
    std::vector<size_t> rowOfText; // the first row that holds each
    std::deque<QString> converted; // texts of values that hold something else
    for (size_t i = 0; i < values.size(); ++i) {
        if (values[i]->isNull())
            continue;
        QStringView text;
        if (values[i]->metaType() == QMetaType::fromType<QString>())
            text = *static_cast<const QString*>(values[i]->constData());
        else
            text = converted.emplace_back(values[i]->toString());
        auto it = distinct.find(text);
        if (it == distinct.end()) {
            it = distinct.insert(text, quint32(texts.size()));
            texts.push_back(text);
            rowOfText.push_back(i);
        }
        textOf[i] = it.value() + 1;
    }
    distinct = {};
    // The keys lie in blocks that are never moved: one buffer grown to fit
    // them all would, at its doubling, take twice their size.
    constexpr size_t kBlock = size_t(1) << 20;
    struct Key {
        quint32 block;
        quint32 at;
        quint32 size;
        quint32 text;
    };
    std::vector<std::string> blocks;
    std::vector<Key> keys;
    keys.reserve(texts.size());
    for (size_t t = 0; t < texts.size(); ++t) {
        const size_t most = size_t(texts[t].size()) * 3 + 16;
        if (blocks.empty() || blocks.back().capacity() - blocks.back().size() < most) {
            blocks.emplace_back();
            blocks.back().reserve(std::max(kBlock, most));
        }
        std::string& block = blocks.back();
        const size_t at = block.size();
        appendSortKey(block, texts[t]);
        keys.push_back({quint32(blocks.size() - 1), quint32(at), quint32(block.size() - at), quint32(t)});
    }
    const auto keyOf = [&blocks](const Key& k) { return std::string_view(blocks[k.block].data() + k.at, k.size); };
    std::sort(keys.begin(), keys.end(), [&keyOf](const Key& a, const Key& b) {
        const int order = keyOf(a).compare(keyOf(b));
        return order != 0 ? order < 0 : a.text < b.text;
    });
    // Texts the order holds equal have equal keys, and share a rank.
    std::vector<quint32> rankOfText(texts.size() + 1, 0);
    SortRanks result;
    for (size_t k = 0; k < keys.size(); ++k) {
        if (k == 0 || keyOf(keys[k]) != keyOf(keys[k - 1])) {
            ++result.highest;
            result.textOfRank.push_back(values[rowOfText[keys[k].text]]->toString());
        }
        rankOfText[keys[k].text + 1] = result.highest;
    }
    result.ranks.resize(values.size());
    for (size_t i = 0; i < values.size(); ++i)
        result.ranks[i] = rankOfText[textOf[i]];
    return result;
}

SortRanks numberRanks(const std::vector<const QVariant*>& values)
{
    std::vector<quint64> bits(values.size(), 0);
    std::vector<quint64> distinct;
    distinct.reserve(values.size());
    for (size_t i = 0; i < values.size(); ++i)
        if (!values[i]->isNull()) {
            bits[i] = orderedBits(values[i]->toDouble());
            distinct.push_back(bits[i]);
        }
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    SortRanks result;
    result.highest = quint32(distinct.size());
    result.ranks.resize(values.size());
    for (size_t i = 0; i < values.size(); ++i)
        result.ranks[i] = values[i]->isNull()
                              ? 0
                              : quint32(std::lower_bound(distinct.begin(), distinct.end(), bits[i]) - distinct.begin())
                                    + 1;
    result.numberKeys = std::move(distinct);
    return result;
}

std::optional<quint32> rankOf(const SortRanks& ranks, const QVariant& value, bool text)
{
    if (value.isNull())
        return 0;
    auto found = [](const auto& keys, const auto& key) -> std::optional<quint32> {
        const auto at = std::lower_bound(keys.begin(), keys.end(), key);
        if (at == keys.end() || *at != key)
            return std::nullopt;
        return quint32(at - keys.begin()) + 1;
    };
    if (!text)
        return found(ranks.numberKeys, orderedBits(value.toDouble()));
    const QString wanted = value.toString();
    const auto at = std::partition_point(ranks.textOfRank.begin(), ranks.textOfRank.end(),
                                         [&wanted](const QString& ranked) { return compareText(ranked, wanted) < 0; });
    if (at == ranks.textOfRank.end() || compareText(*at, wanted) != 0)
        return std::nullopt;
    return quint32(at - ranks.textOfRank.begin()) + 1;
}

// Each key's column must hold a rank for every id, in the same order as the ids.
std::vector<quint32> sortedPositions(const std::vector<RankedKey>& keys, const std::vector<qint64>& ids)
{
    const size_t n = ids.size();
    auto rank = [&keys](size_t k, size_t i) {
        const quint32 r = keys[k].column->ranks[i];
        // Descending turns the ranks round within the same range: with a highest of 3, rank 3
        // becomes 0 and a null becomes 3, so nulls come last.
        return keys[k].descending ? keys[k].column->highest - r : r;
    };
    // The ids as ranks too: each row's place among the ids.
    std::vector<quint32> byId(n);
    const qint64 lowest = n ? *std::min_element(ids.begin(), ids.end()) : 0;
    const qint64 highest = n ? *std::max_element(ids.begin(), ids.end()) : 0;
    // Subtracted as unsigned numbers, since the span between a negative and a large id can
    // overflow a signed one.
    const int idWidth = bitsFor(quint64(highest) - quint64(lowest));
    // The row's index sits in the low bits below the id, and is read back from there after the
    // sort.
    if (idWidth + bitsFor(n) <= 64) {
        std::vector<quint64> packed(n);
        for (size_t i = 0; i < n; ++i)
            packed[i] = ((quint64(ids[i]) - quint64(lowest)) << bitsFor(n)) | i;
        radixSort(packed, idWidth + bitsFor(n));
        for (size_t r = 0; r < n; ++r)
            byId[r] = quint32(packed[r] & ((quint64(1) << bitsFor(n)) - 1));
    } else {
        for (size_t i = 0; i < n; ++i)
            byId[i] = quint32(i);
        std::sort(byId.begin(), byId.end(), [&ids](quint32 a, quint32 b) { return ids[a] < ids[b]; });
    }
    std::vector<quint32> idRank(n);
    for (size_t r = 0; r < n; ++r)
        idRank[byId[r]] = quint32(r);

    int width = bitsFor(n);
    for (const RankedKey& key : keys)
        width += bitsFor(key.column->highest);
    std::vector<quint32> positions(n);
    if (width <= 64) {
        // Every key and the id's rank in one number: a sort of plain numbers,
        // the row found again from its id's rank.
        std::vector<quint64> packed(n);
        for (size_t i = 0; i < n; ++i) {
            quint64 v = 0;
            // The first key ends up in the highest bits and so decides first. With one descending
            // key of highest 3 and 5 rows, rank 1 becomes 2, and with id rank 4 the number is (2
            // << 3) | 4 = 20.
            for (size_t k = 0; k < keys.size(); ++k)
                v = (v << bitsFor(keys[k].column->highest)) | rank(k, i);
            packed[i] = (v << bitsFor(n)) | idRank[i];
        }
        radixSort(packed, width);
        const quint64 idMask = (quint64(1) << bitsFor(n)) - 1;
        for (size_t i = 0; i < n; ++i)
            positions[i] = byId[packed[i] & idMask];
        return positions;
    }
    for (size_t i = 0; i < n; ++i)
        positions[i] = quint32(i);
    std::sort(positions.begin(), positions.end(), [&](quint32 a, quint32 b) {
        for (size_t k = 0; k < keys.size(); ++k) {
            const quint32 x = rank(k, a), y = rank(k, b);
            if (x != y)
                return x < y;
        }
        // Id ranks are all different, so no two rows compare equal.
        return idRank[a] < idRank[b];
    });
    return positions;
}

}
