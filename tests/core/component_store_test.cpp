// The dense per-system store: swap-with-last removal, skipped ids, lookups
// after removal and the per-store removal action.
#include <algorithm>
#include <random>

#include <gtest/gtest.h>

#include "ComponentStore.h"
#include "InvariantDeath.h"

namespace {

std::vector<ObjectId> removedLog;
// Logs the component's value, not its id. Values are ten times the id, so removing object 7 logs
// 70.
void logRemoval(int& value) { removedLog.push_back(static_cast<ObjectId>(value)); }

// Every (o, i) pair agrees with idToObj and the component stored for o.
void expectConsistent(const ComponentStore<int>& store)
{
    // Equal sizes together with the loop below make the mapping one to one: two ids sharing a slot
    // would disagree with the single owner idToObj names for it.
    ASSERT_EQ(store.components.size(), store.idToObj.size());
    ASSERT_EQ(store.objToId.size(), store.idToObj.size());
    for (const auto& [o, i] : store.objToId) {
        ASSERT_LT(i, store.idToObj.size());
        EXPECT_EQ(store.idToObj[i], o);
        EXPECT_EQ(store.components[i], static_cast<int>(o) * 10);
    }
}

struct StoreFixture : ::testing::Test {
    ComponentStore<int> store{logRemoval};
    // The log is shared by the whole file, so entries from an earlier test must be cleared.
    void SetUp() override { removedLog.clear(); }
    void addIds(std::initializer_list<ObjectId> ids)
    {
        // expectConsistent relies on this rule of ten times the id to tell whose component sits in
        // a slot.
        for (ObjectId o : ids)
            store.add(o, static_cast<int>(o) * 10);
    }
};

TEST_F(StoreFixture, RemovingTheOnlyComponentEmptiesAllThree)
{
    addIds({7});
    store.removeAll({7});
    EXPECT_TRUE(store.components.empty());
    EXPECT_TRUE(store.idToObj.empty());
    EXPECT_TRUE(store.objToId.empty());
    EXPECT_EQ(removedLog, std::vector<ObjectId>{70});
}

TEST_F(StoreFixture, RemovingTheLastSlotMovesNothing)
{
    addIds({1, 2, 3});
    store.removeAll({3});
    EXPECT_EQ(store.idToObj, (std::vector<ObjectId>{1, 2}));
    EXPECT_EQ(store.components, (std::vector<int>{10, 20}));
    expectConsistent(store);
}

TEST_F(StoreFixture, RemovingTheFirstOfThreeMovesTheThirdIntoSlotZero)
{
    addIds({1, 2, 3});
    store.removeAll({1});
    // The last id, 3, fills the freed slot 0 and 2 stays in slot 1, so removal does not keep the
    // order.
    EXPECT_EQ(store.idToObj, (std::vector<ObjectId>{3, 2}));
    EXPECT_EQ(store.objToId.at(3), 0u);
    EXPECT_EQ(removedLog, std::vector<ObjectId>{10}); // the action saw the removed component
    expectConsistent(store);
}

TEST_F(StoreFixture, UnknownAndRepeatedIdsAreSkipped)
{
    addIds({1, 2, 3});
    store.removeAll({42, 2, 2, 99});
    EXPECT_EQ(removedLog, std::vector<ObjectId>{20});
    EXPECT_EQ(store.size(), 2u);
    EXPECT_EQ(store.get(2), nullptr);
    ASSERT_NE(store.get(1), nullptr);
    // Removing 2 moved 3 from slot 2 to slot 1, and the lookup has to follow it.
    EXPECT_EQ(*store.get(3), 30);
    expectConsistent(store);
}

TEST_F(StoreFixture, MixedSequencesKeepTheInvariants)
{
    // A fixed seed and plain remainders give the same sequence on every run, so a failure can be
    // repeated.
    std::mt19937 rng(1234);
    std::vector<ObjectId> live;
    ObjectId next = 0;
    for (int round = 0; round < 300; ++round) {
        const int adds = static_cast<int>(rng() % 5);
        // Up to four adds against up to three removals a round, so the store tends to grow while
        // slots keep moving.
        for (int a = 0; a < adds; ++a) {
            store.add(next, static_cast<int>(next) * 10);
            live.push_back(next++);
        }
        std::vector<ObjectId> batch;
        const int removes = static_cast<int>(rng() % 4);
        for (int r = 0; r < removes && !live.empty(); ++r) {
            const size_t pick = rng() % live.size();
            batch.push_back(live[pick]);
            // Dropping the id from live at once keeps it from being picked twice in a batch.
            live.erase(live.begin() + static_cast<long>(pick));
        }
        batch.push_back(next + 1000); // never added
        store.removeAll(batch);
        expectConsistent(store);
        ASSERT_EQ(store.size(), live.size());
        for (ObjectId o : batch)
            EXPECT_EQ(store.get(o), nullptr);
    }
}

TEST(ComponentStoreDeathTest, BrokenIndexTripsTheInvariantCheck)
{
    ComponentStore<int> store;
    store.add(5, 50);
    // Slot 3 lies outside a store with one component, so get() must stop at its check before it
    // reads there.
    store.objToId[5] = 3; // corrupt on purpose
    EXPECT_INVARIANT_FAILURE(store.get(5), "idIt->second < components.size\\(\\)");
}

} // namespace
