#pragma once
// The title screen: the root menu page with its seven entries, the backdrop
// drawn under it and the logo animation timed by the title song.
#include "engine/shell/process_manager.h"

class DrawField;

// The title page: a menu page handler, registered first by the main menu.
int titlePage(ProcessEntryData* entry, DrawField* field);

// What the title logo is doing: 0 assembling, 1 leaving, 2 done (for good).
enum TitleLogoProgress : int {
    kLogoAssembling = 0,
    kLogoLeaving = 1,
    kLogoFinished = 2,
};
int drawTitleLogo(DrawField* field);

// The backdrop of a title page, fading with that page's transitions.
int drawTitleBackdrop(ProcessEntryData* entry, DrawField* field, MenuPage page);
