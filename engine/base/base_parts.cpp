/*
 * Holds the process-wide pointer to the current owner's parts and the default owner's maker, which
 * CurrentBaseParts calls when nothing is current.
 */
#include "engine/base/base_parts.h"

#include <cstdio>
#include <cstdlib>

namespace {

BaseParts* current = nullptr;
void (*defaultOwnerMaker)() = nullptr;

}  // namespace

BaseParts& CurrentBaseParts() {
    if (current == nullptr) {
        if (defaultOwnerMaker == nullptr) {
            // No floor above registered an owner: nothing here can work.
            std::fputs("engine: no owner was built and none can be made\n", stderr);
            std::abort();
        }
        // *current is read right after with no check, so the maker must make parts current through
        // ExchangeCurrentBaseParts.
        defaultOwnerMaker();
    }
    return *current;
}

BaseParts* ExchangeCurrentBaseParts(BaseParts* parts) {
    BaseParts* const previous = current;
    current = parts;
    return previous;
}

void SetDefaultOwnerMaker(void (*maker)()) { defaultOwnerMaker = maker; }
