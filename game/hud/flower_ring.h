#pragma once
// The flower character's two widgets: the flower ring (a ring of segments,
// one per count of the held flower's cycle, lit up to the flower counter and
// coloured by level, around the icon of the level reached, with "xN" once the
// counter has passed its first cycle) and the flower queue beside it (the
// previous, current and next level by name).
#include <cstdint>
#include <vector>

class DrawField;
class FlowerTable;

// What the ring keeps from call to call, shared by every caller (the flower
// panel and the item menu's preview): a caller switching tables inherits the
// other's flashes until they run out. The HUD state holds one for the whole
// process; a test starts from a fresh one by assigning `FlowerRingState{}`.
struct FlowerRingState {
    // A timer at rest; every call steps each timer above it down by one.
    static constexpr int kTimerRest = -100;

    // By count: a count just gained flashes white, one just lost too.
    std::vector<int> gainFlash;
    std::vector<int> lossFlash;
    // By level: the segments leading to a level just reached blink.
    std::vector<int> levelBlink;
    int levelShown = 0;  // the level whose icon the last call drew
    int bounce = 0;      // frames since the icon's level changed, up to 32
    bool cachesPrepared = false;
};

// The ring state of the current owner's HUD state (the same as
// `hudState().flowerRing`): kept for the whole process.
FlowerRingState& flowerRingState();

// The flower ring of `table` at centre (x, y): `counter` and its copy at the
// turn's start, the frames since the turn began, a scale, and the priority p
// of the icon (the segments go to p + 1). Returns 0, or -1 (drawing nothing)
// for a table without levels or without a cycle.
int drawItemIconWithCount(const FlowerTable& table, int counter, int counterAtTurnStart, int frames, double scale,
                          DrawField* field, int priority, double x, double y);

// The flower queue anchored at (x, y): "Previous", "Current" and "Next Up"
// with the names of those levels. Takes the ring's arguments but reads only
// the table and the counter. Returns 0, or -1 for a table without levels.
int drawFlowerQueuePanel(const FlowerTable& table, int counter, int counterAtTurnStart, int frames, double scale,
                         DrawField* field, int priority, double x, double y);
