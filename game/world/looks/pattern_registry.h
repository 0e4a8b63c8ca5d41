#pragma once
// The registry of every behaviour on the field. An entity holds only the
// StringCode keys of its patterns; each run looks the key up here. Three maps:
// movement ("mp_": once a turn), animation ("ap_": drawing every frame) and
// item ("pu_" pickups, "mpItem_" held-item effects, flower effects).
#include <cstdint>

#include <tsl/robin_map.h>

#include "engine/base/string_code.h"

struct Entity;
class DrawField;

using MovementPattern = int32_t (*)(Entity* entity);
using AnimationPattern = int32_t (*)(Entity* entity, DrawField* drawField);
using ItemPattern = int32_t (*)(Entity* player, Entity* other);

// A handler of any convention; the map it is registered in tells which.
using PatternHandler = void (*)();

// One registration row. Tables of rows end with a row whose name is null.
// Name and description document the table; calls use the code alone.
struct PatternEntry {
    StringCode code;          // StrCode(name), the map key
    const char* name;
    const char* description;
    PatternHandler handler;   // of the convention the map requires

    // A row whose code is computed from its name.
    static PatternEntry Movement(const char* name, const char* description, MovementPattern handler);
    static PatternEntry Animation(const char* name, const char* description, AnimationPattern handler);
    static PatternEntry Item(const char* name, const char* description, ItemPattern handler);
    // The all-zero row that ends a table.
    static constexpr PatternEntry End() { return PatternEntry{0, nullptr, nullptr, nullptr}; }
};

class PatternRegistry {
public:
    static PatternRegistry& GetInstance();
    PatternRegistry() = default;

    // Each row up to the first null name is inserted under its code; a row
    // whose code is present replaces the earlier row in full.
    void addMovementPatterns(const PatternEntry* table);
    void addAnimationPatterns(const PatternEntry* table);
    void addItemPatterns(const PatternEntry* table);

    // The handler's result; 0 without a call for key 0 or an unknown key.
    int32_t callMovement(Entity* entity, StringCode key) const;
    int32_t callAnimation(Entity* entity, DrawField* drawField, StringCode key) const;
    int32_t callItemPattern(Entity* player, Entity* other, StringCode key) const;

    using Map = tsl::robin_map<StringCode, PatternEntry>;
    const Map& movementMap() const { return movement_; }
    const Map& animationMap() const { return animation_; }
    const Map& itemMap() const { return item_; }

private:
    PatternRegistry(const PatternRegistry&) = delete;
    PatternRegistry& operator=(const PatternRegistry&) = delete;

    static void add(Map& map, const PatternEntry* table);
    static const PatternEntry* find(const Map& map, StringCode key);

    Map movement_;
    Map animation_;
    Map item_;
};
