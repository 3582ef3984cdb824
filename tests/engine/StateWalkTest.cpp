/*
 * Checks the id ordering and the map walk built on it against Qt's and the standard library's own
 * answers. Both tests draw on one list of ids, chosen to differ in the fields that decide the
 * order.
 */
#include "engine/StateWalk.h"

#include <map>
#include <vector>

#include <gtest/gtest.h>

using namespace lumora;

namespace {

// Ids that differ in every field the ordering reads, across every variant's leading bits and null.
std::vector<QUuid> orderingIds() {
    // The null id is listed twice, since the first id of the loop is all zeros too: 325 entries,
    // 324 distinct.
    std::vector<QUuid> ids{QUuid()};
    for (uchar top : {0x00, 0x01, 0x7f, 0x80, 0xbf, 0xc0, 0xdf, 0xe0, 0xff})
        for (uint data1 : {0u, 1u, 0xffffffffu})
            for (ushort data2 : {ushort(0), ushort(0xffff)})
                for (uchar last : {uchar(0), uchar(1), uchar(0xff)}) {
                    ids.emplace_back(data1, data2, 0, top, 0, 0, 0, 0, 0, 0, last);
                    ids.emplace_back(data1, data2, 0x4000, top, 7, 0, 0, 0, 0, 0, last);
                }
    return ids;
}

}  // namespace

TEST(StateWalkTest, IdOrderIsQUuidOrder) {
    const std::vector<QUuid> ids = orderingIds();
    for (const QUuid& a : ids)
        for (const QUuid& b : ids) {
            SCOPED_TRACE(a.toString().toStdString() + " " + b.toString().toStdString());
            EXPECT_EQ(idBefore(a, b), a < b);
        }
}

TEST(StateWalkTest, WalkFindsAscendingKeysAndSkipsMissingOnes) {
    std::map<QUuid, int> map;
    const std::vector<QUuid> ids = orderingIds();
    // Even places hold the null id and the second id of each pair, so 163 ids are present and 161
    // are missing.
    for (size_t i = 0; i < ids.size(); i += 2) map[ids[i]] = int(i);
    std::map<QUuid, int> all;
    for (size_t i = 0; i < ids.size(); ++i) all[ids[i]] = int(i);
    IdWalk walk(map);
    // A std::map yields its keys in ascending order, the order in which the walk is asked for
    // them.
    for (const auto& [id, index] : all) {
        SCOPED_TRACE(index);
        const int* found = walk.find(id);
        const auto expected = map.find(id);
        if (expected == map.end()) EXPECT_EQ(found, nullptr);
        else EXPECT_EQ(found, &expected->second);
    }
}
