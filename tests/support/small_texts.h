#pragma once
// The small system texts of the field looks, ready to lay out: the font
// "system-text-smaller-edge" made from a plain font file, and system-text
// lines ("ID,`TEXT`") stored for every language. Released on destruction.
#include <initializer_list>
#include <string>

#include "engine/media/draw_field.h"
#include "engine/media/font_control.h"
#include "tests/support/temp_dir.h"

class SmallTexts {
public:
    explicit SmallTexts(std::initializer_list<const char*> lines);
    ~SmallTexts();
    SmallTexts(const SmallTexts&) = delete;
    SmallTexts& operator=(const SmallTexts&) = delete;

    bool fontLoaded() const { return fontLoaded_; }

    // The row of the one compiled-text job the field holds, or null when it
    // holds none or several; `priority` is set to the job's priority.
    static const FontControl::CompiledRow* QueuedRow(const DrawField& field, int* priority = nullptr);

private:
    TempDir dir_{true};
    bool fontLoaded_ = false;
};
