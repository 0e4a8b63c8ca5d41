/*
 * Holds a single set of hooks, replaced whole by each setMenuHooks call.
 */
#include "game/menus/menu_hooks.h"

namespace {
MenuHooks hooks;
}  // namespace

void setMenuHooks(const MenuHooks& given) { hooks = given; }

const MenuHooks& menuHooks() { return hooks; }
