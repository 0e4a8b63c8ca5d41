/*
 * Exercises the process-wide PatternRegistry singleton, which copies rows from tables of
 * PatternEntry into three maps (movement, animation and item) keyed by StrCode. Each call* method
 * looks the key up only in its own map and returns the handler's result, or 0 when the key is 0 or
 * absent. The fake handlers below return distinct values and record their arguments in globals, so
 * a test can tell which handler ran and what it was given. Rows added in one test stay for later
 * tests, so each test uses its own "reg" keys and compares map sizes against a size taken before
 * it adds anything.
 */
#include "game/world/looks/pattern_registry.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/assembly/all_patterns.h"
#include "game/world/entities/entity.h"
#include "tests/support/world_fixture.h"

namespace {

// Counts calls from all four fake handlers. SetUp resets it for each test, but the gLast* pointers
// keep whatever an earlier test left in them.
int gCalls = 0;
Entity* gLastEntity = nullptr;
DrawField* gLastField = nullptr;
Entity* gLastOther = nullptr;

// Each fake handler returns its own constant (11, 22, 33, 44), so a return value shows exactly
// which function the registry called.
int32_t moveA(Entity* e) {
    ++gCalls;
    gLastEntity = e;
    return 11;
}
int32_t moveB(Entity*) {
    ++gCalls;
    return 22;
}
int32_t animA(Entity* e, DrawField* f) {
    ++gCalls;
    gLastEntity = e;
    gLastField = f;
    return 33;
}
int32_t itemA(Entity* player, Entity* other) {
    ++gCalls;
    gLastEntity = player;
    gLastOther = other;
    return 44;
}

// registry() returns the same instance every time, so nothing registered here is undone between
// tests.
class PatternRegistryTest : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        gCalls = 0;
    }
    PatternRegistry& registry() { return PatternRegistry::GetInstance(); }

    // A snapshot of a map, ordered by code.
    static std::map<StringCode, std::string> Snapshot(const PatternRegistry::Map& map) {
        std::map<StringCode, std::string> out;
        // Joining name, description and handler address into one string makes map equality cover
        // every field of a row, not only its key. A null description is replaced before
        // concatenation because a std::string cannot be built from a null pointer.
        for (const auto& [code, row] : map) {
            // Some rows (the bullet-size initializers) carry no description.
            out[code] = std::string(row.name) + "|" + (row.description ? row.description : "(none)") + "|" +
                        std::to_string(reinterpret_cast<uintptr_t>(row.handler));
        }
        return out;
    }
};

TEST_F(PatternRegistryTest, CallsRunTheRegisteredHandler) {
    const PatternEntry moves[] = {PatternEntry::Movement("mp_reg_a", "a", moveA), PatternEntry::End()};
    const PatternEntry anims[] = {PatternEntry::Animation("ap_reg_a", "a", animA), PatternEntry::End()};
    const PatternEntry items[] = {PatternEntry::Item("pu_reg_a", "a", itemA), PatternEntry::End()};
    registry().addMovementPatterns(moves);
    registry().addAnimationPatterns(anims);
    registry().addItemPatterns(items);

    Entity& player = live().player;
    Entity& other = live().items[0];
    DrawField* field = reinterpret_cast<DrawField*>(&other);  // any address; the handler only passes it on
    EXPECT_EQ(registry().callMovement(&player, StrCode("mp_reg_a")), 11);
    EXPECT_EQ(gLastEntity, &player);
    EXPECT_EQ(registry().callAnimation(&other, field, StrCode("ap_reg_a")), 33);
    EXPECT_EQ(gLastEntity, &other);
    EXPECT_EQ(gLastField, field);
    // The null "other" entity must reach the handler unchanged, which gLastOther confirms.
    EXPECT_EQ(registry().callItemPattern(&player, nullptr, StrCode("pu_reg_a")), 44);
    EXPECT_EQ(gLastOther, nullptr);
    EXPECT_EQ(gCalls, 3);

    // Each map answers only its own keys.
    EXPECT_EQ(registry().callMovement(&player, StrCode("ap_reg_a")), 0);
    // gCalls staying at 3 proves these zero results came from a missed lookup, not from a handler
    // that returned 0.
    EXPECT_EQ(registry().callItemPattern(&player, nullptr, StrCode("mp_reg_a")), 0);
    EXPECT_EQ(gCalls, 3);
}

TEST_F(PatternRegistryTest, KeyZeroAndUnknownKeysCallNothing) {
    // Even a row registered under code 0 is never called through key 0.
    const PatternEntry zero[] = {{0, "zero", "z", reinterpret_cast<PatternHandler>(moveA)}, PatternEntry::End()};
    // The row's code is set to 0 directly rather than through a StrCode name.
    registry().addMovementPatterns(zero);
    Entity& e = live().player;
    EXPECT_EQ(registry().callMovement(&e, 0), 0);
    EXPECT_EQ(registry().callAnimation(&e, nullptr, 0), 0);
    EXPECT_EQ(registry().callItemPattern(&e, nullptr, 0), 0);
    // Unknown keys also give 0. gCalls must still be 0 afterwards, so no handler ran to produce
    // these zeros.
    EXPECT_EQ(registry().callMovement(&e, StrCode("mp_never_registered")), 0);
    EXPECT_EQ(registry().callAnimation(&e, nullptr, StrCode("ap_never_registered")), 0);
    EXPECT_EQ(registry().callItemPattern(&e, nullptr, StrCode("pu_never_registered")), 0);
    EXPECT_EQ(gCalls, 0);
}

TEST_F(PatternRegistryTest, LaterRowReplacesTheWholeEntry) {
    const PatternEntry first[] = {PatternEntry::Movement("mp_reg_swap", "first", moveA), PatternEntry::End()};
    const PatternEntry second[] = {PatternEntry::Movement("mp_reg_swap", "second", moveB), PatternEntry::End()};
    registry().addMovementPatterns(first);
    // The size is taken after the first table, so the second add of the same key must leave it
    // unchanged rather than growing the map.
    const size_t size = registry().movementMap().size();
    registry().addMovementPatterns(second);
    EXPECT_EQ(registry().movementMap().size(), size);
    // A description of "second" shows the whole row was replaced. The call returning moveB's 22
    // shows the handler was replaced too.
    const PatternEntry& row = registry().movementMap().at(StrCode("mp_reg_swap"));
    EXPECT_STREQ(row.description, "second");
    EXPECT_EQ(registry().callMovement(&live().player, StrCode("mp_reg_swap")), 22);
}

TEST_F(PatternRegistryTest, NullNameEndsTheTable) {
    // The baseline is taken before either table is added, so the final check covers both tables.
    const size_t size = registry().movementMap().size();
    // A table that starts with End adds nothing, and the row after the terminator is never read.
    const PatternEntry empty[] = {PatternEntry::End(), PatternEntry::Movement("mp_reg_hidden", "h", moveA)};
    registry().addMovementPatterns(empty);
    const PatternEntry cut[] = {
        PatternEntry::Movement("mp_reg_before", "b", moveA),
        {StrCode("mp_reg_after"), nullptr, "set but unnamed", reinterpret_cast<PatternHandler>(moveB)},
        PatternEntry::Movement("mp_reg_after2", "a", moveB),
        PatternEntry::End(),
    };
    // The scan stops at the row with a null name even though its code and handler are set. size +
    // 1 therefore also shows that mp_reg_after2 was never reached.
    registry().addMovementPatterns(cut);
    EXPECT_EQ(registry().movementMap().size(), size + 1);
    EXPECT_EQ(registry().movementMap().count(StrCode("mp_reg_before")), 1u);
    EXPECT_EQ(registry().movementMap().count(StrCode("mp_reg_after")), 0u);
    EXPECT_EQ(registry().movementMap().count(StrCode("mp_reg_hidden")), 0u);
}

TEST_F(PatternRegistryTest, RegisterAllPatternsIsRepeatable) {
    // Running registration a second time must rewrite the same rows with the same names,
    // descriptions and handlers, and must add none.
    registerAllPatterns();
    const auto movement = Snapshot(registry().movementMap());
    const auto animation = Snapshot(registry().animationMap());
    const auto item = Snapshot(registry().itemMap());
    registerAllPatterns();
    EXPECT_EQ(Snapshot(registry().movementMap()), movement);
    EXPECT_EQ(Snapshot(registry().animationMap()), animation);
    EXPECT_EQ(Snapshot(registry().itemMap()), item);

    for (const char* name : {"mp_talk_spawner", "mp_staffroll_chars", "mp_mastery_medal_particle"}) {
        EXPECT_EQ(registry().movementMap().count(StrCode(name)), 1u) << name;
    }
    for (const char* name : {"ap_velna_playerchar", "ap_talk_spawner", "ap_talksfx_UOOOOOOO", "ap_talksfx_shake_single",
                             "ap_staffroll_chars", "ap_mastery_medal_particle"}) {
        EXPECT_EQ(registry().animationMap().count(StrCode(name)), 1u) << name;
    }
    // EXPECT_STREQ compares the descriptions byte for byte.
    EXPECT_STREQ(registry().movementMap().at(StrCode("mp_talk_spawner")).description, "会話");
    EXPECT_STREQ(registry().animationMap().at(StrCode("ap_talksfx_shake_single")).description, "シングルブルブル");
    EXPECT_STREQ(registry().animationMap().at(StrCode("ap_mastery_medal_particle")).description,
                 "マスタリーメダルparticle");
}

TEST_F(PatternRegistryTest, FixedHandlersLeaveTheEntityAlone) {
    registerAllPatterns();
    // Nonzero moveWork[0] and pose make any write by the handlers show up in the memcmp below.
    Entity& e = live().particles[0];
    e.moveWork[0] = 3;
    e.pose = 9;
    const Entity before = e;
    // Both handlers return fixed values that do not depend on the entity's fields.
    EXPECT_EQ(registry().callMovement(&e, StrCode("mp_mastery_medal_particle")), 52149);
    EXPECT_EQ(registry().callMovement(&e, StrCode("mp_talk_spawner")), 0);
    EXPECT_EQ(std::memcmp(&before, &e, sizeof e), 0);
}

}  // namespace
