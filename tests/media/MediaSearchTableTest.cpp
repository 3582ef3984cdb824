/*
 * Checks the table that packs the vectors of all items end to end into flat float arrays, one for
 * meaning and one for look. The items follow the key order of the facets map, and each has a row
 * per array that tells whether a vector is present, where it starts and how long it is. indexOf
 * leads from a key back to that position.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "MediaTestFiles.h"
#include "media/index/MediaSearchTable.h"

namespace lumora {
namespace {

using mediatest::fakeSha;

// Cuts item i's vector out of the flat array. An absent vector gives nullopt and a stored empty
// one gives an empty vector, which is how d and f differ below.
std::optional<MediaVector> tableVector(const std::vector<MediaSearchTable::Row>& rows, const std::vector<float>& flat, size_t i) {
    const MediaSearchTable::Row row = rows[i];
    if (!row.present) return std::nullopt;
    return MediaVector(flat.begin() + std::ptrdiff_t(row.offset), flat.begin() + std::ptrdiff_t(row.offset + row.length));
}

// Each item's vectors come back whole from the flat arrays, whatever their lengths and whichever
// items lack one; vectors of keys that are no item are left out.
TEST(MediaSearchTable, LaysEachItemsVectorsOutInKeyOrder) {
    auto facets = std::make_shared<std::map<QString, MediaFacet>>();
    for (const char key : {'b', 'd', 'f', 'h'}) (*facets)[fakeSha(key)].sha = fakeSha(key);
    const std::map<QString, MediaVector> meaning{{fakeSha('a'), {9, 9}},  // no such item
                                                 {fakeSha('b'), {1, 2, 3}},
                                                 {fakeSha('d'), {}},
                                                 {fakeSha('h'), {4, 5}}};
    const std::map<QString, MediaVector> look{{fakeSha('f'), {6}}, {fakeSha('g'), {7}}, {fakeSha('h'), {8, 9, 10, 11}}};
    const auto table = MediaSearchTable::of(facets, meaning, look);

    struct Case {
        char key;
        std::optional<MediaVector> meaning, look;
    };
    const std::vector<Case> cases{
        {'b', MediaVector{1, 2, 3}, std::nullopt},
        {'d', MediaVector{}, std::nullopt},
        {'f', std::nullopt, MediaVector{6}},
        {'h', MediaVector{4, 5}, MediaVector{8, 9, 10, 11}},
    };
    ASSERT_EQ(table->size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].key);
        EXPECT_EQ(*table->keys[i], fakeSha(cases[i].key));
        // The table points into the facets map instead of copying, so the map must stay alive
        // while items are used.
        EXPECT_EQ(table->items[i], &facets->at(fakeSha(cases[i].key)));
        EXPECT_EQ(tableVector(table->meaningRows, table->meaning, i), cases[i].meaning);
        EXPECT_EQ(tableVector(table->lookRows, table->look, i), cases[i].look);
    }
    // b, d and h add 3 + 0 + 2 numbers, and f and h add 1 + 4 to the look. The vectors of a and g,
    // which are no items, take no room.
    EXPECT_EQ(table->meaning.size(), 5u);
    EXPECT_EQ(table->look.size(), 5u);
}

TEST(MediaSearchTable, FindsAnItemsPositionByItsKey) {
    auto facets = std::make_shared<std::map<QString, MediaFacet>>();
    for (const char key : {'b', 'd', 'f'}) (*facets)[fakeSha(key)].sha = fakeSha(key);
    const auto table = MediaSearchTable::of(facets, {}, {});
    // The missing keys fall before, between and after the present ones, and the empty key sorts
    // ahead of them all; each must give -1, not a neighbour's position.
    const std::vector<std::pair<QString, std::ptrdiff_t>> cases{
        {fakeSha('a'), -1}, {fakeSha('b'), 0}, {fakeSha('c'), -1}, {fakeSha('d'), 1}, {fakeSha('f'), 2}, {fakeSha('g'), -1}, {"", -1},
    };
    for (const auto& [key, position] : cases) {
        SCOPED_TRACE(key.toStdString());
        EXPECT_EQ(table->indexOf(key), position);
    }
    EXPECT_EQ(MediaSearchTable::of(std::make_shared<std::map<QString, MediaFacet>>(), {}, {})->indexOf(fakeSha('a')), -1);
}

}  // namespace
}  // namespace lumora
