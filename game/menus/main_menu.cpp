#include "game/menus/main_menu.h"

#include "kit/input.h"

namespace {
constexpr int kEscapeKey = 1;
constexpr int kQuitResult = 52149;
}  // namespace

int main_menu(DrawField*) { return kit::IsKeyDown(kEscapeKey) ? kQuitResult : 0; }
