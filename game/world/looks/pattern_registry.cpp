/*
 * Keeps three maps from StringCode to registration row (movement, animation and item) and calls a
 * handler found by key. Tables of rows are added in bulk; each call looks the key up in its own
 * map and casts the stored generic pointer back to that map's signature before calling it. The
 * three factories set a row's code to StrCode(name), so a row built through them is found under
 * the code of its own name.
 */
#include "game/world/looks/pattern_registry.h"

PatternEntry PatternEntry::Movement(const char* name, const char* description, MovementPattern handler) {
    // The handler is kept as the generic pointer type and is only ever called after being cast
    // back to MovementPattern by callMovement.
    return PatternEntry{StrCode(name), name, description, reinterpret_cast<PatternHandler>(handler)};
}

PatternEntry PatternEntry::Animation(const char* name, const char* description, AnimationPattern handler) {
    return PatternEntry{StrCode(name), name, description, reinterpret_cast<PatternHandler>(handler)};
}

PatternEntry PatternEntry::Item(const char* name, const char* description, ItemPattern handler) {
    return PatternEntry{StrCode(name), name, description, reinterpret_cast<PatternHandler>(handler)};
}

void PatternRegistry::add(Map& map, const PatternEntry* table) {
    if (table == nullptr) return;
    // Each row is copied into the map, so the table itself need not outlive this call; a later row
    // with the same code overwrites the earlier one.
    for (const PatternEntry* row = table; row->name != nullptr; ++row) map[row->code] = *row;
}

const PatternEntry* PatternRegistry::find(const Map& map, StringCode key) {
    // Key 0 is turned away before any lookup, so a row stored under code 0 can never be found.
    if (key == 0) return nullptr;
    const auto it = map.find(key);
    // A row registered with a null handler counts as missing, so the call functions return 0 for
    // it.
    if (it == map.end() || it->second.handler == nullptr) return nullptr;
    return &it->second;
}

void PatternRegistry::addMovementPatterns(const PatternEntry* table) { add(movement_, table); }
void PatternRegistry::addAnimationPatterns(const PatternEntry* table) { add(animation_, table); }
void PatternRegistry::addItemPatterns(const PatternEntry* table) { add(item_, table); }

int32_t PatternRegistry::callMovement(Entity* entity, StringCode key) const {
    const PatternEntry* row = find(movement_, key);
    // A 0 result does not tell a missing key from a handler that returned 0.
    return row ? reinterpret_cast<MovementPattern>(row->handler)(entity) : 0;
}

int32_t PatternRegistry::callAnimation(Entity* entity, DrawField* drawField, StringCode key) const {
    const PatternEntry* row = find(animation_, key);
    return row ? reinterpret_cast<AnimationPattern>(row->handler)(entity, drawField) : 0;
}

int32_t PatternRegistry::callItemPattern(Entity* player, Entity* other, StringCode key) const {
    const PatternEntry* row = find(item_, key);
    return row ? reinterpret_cast<ItemPattern>(row->handler)(player, other) : 0;
}
