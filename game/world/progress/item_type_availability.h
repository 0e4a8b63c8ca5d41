#pragma once
// Which item types the player may choose from: type 1 always, type 2 once the
// second scenario is unlocked, nothing else.
bool isItemTypeAvailable(int type);
