#pragma once
// The title menu's controller, run by the main loop once a frame in scene 0.
// Stand-in: no pages; a CM_START request (start_seam.h) starts its run at once; "ok" starts scenario 1 stage 1 with the first character on NORMAL, Escape quits; still lacks the page registration, the opening scene and every other result.
class DrawField;

// Result of the frame: 0 stay on the menu, 1 a new run, 3 a practice run (written into the game
// object), 52149 quit (on Escape).
int main_menu(DrawField* field);
