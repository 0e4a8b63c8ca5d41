#pragma once
// The title menu's controller, run by the main loop once a frame in scene 0.
// Stand-in: no pages yet; still lacks the page registration, the opening scene and every result but quit.
class DrawField;

// Result of the frame: 0 stay on the menu, 52149 quit (on Escape).
int main_menu(DrawField* field);
