/*
 * Renews FontControl and builds "system-text-smaller-edge" from a one-line font file in a
 * temporary folder. It then loads each given line under the universal language. The destructor
 * clears the texts and renews the fonts again. QueuedRow resolves a field's single compiled-row
 * job through FontControl.
 */
#include "tests/support/small_texts.h"

#include "engine/media/text_bundle.h"
#include "tests/support/captured_jobs.h"
#include "tests/support/kit_window.h"
#include "tests/support/renew.h"

SmallTexts::SmallTexts(std::initializer_list<const char*> lines) {
    test_support::EnsureKitWindow();
    FontControl& fonts = FontControl::GetInstance();
    test_support::Renew(fonts);
    dir_.Write("small.dft", "size=16\n");
    fontLoaded_ = fonts.createFont(StrCode("system-text-smaller-edge"), (dir_.path() / "small.dft").string().c_str(),
                                   0, 0, 0, 0) != -1;
    SystemTextHolder& texts = SystemTextHolder::GetInstance();
    texts.ClearResources();
    texts.fileLanguage = StrCode("universal");
    for (const char* line : lines) texts.data_interpreter("", line);
    // The universal language applies only while these lines load.
    texts.fileLanguage = 0;
}

SmallTexts::~SmallTexts() {
    SystemTextHolder::GetInstance().ClearResources();
    test_support::Renew(FontControl::GetInstance());
}

const FontControl::CompiledRow* SmallTexts::QueuedRow(const DrawField& field, int* priority) {
    const auto rows = CaptureJobs(field, DrawFamily::CompiledRow);
    if (rows.size() != 1) return nullptr;
    if (priority) *priority = rows[0].priority;
    return &FontControl::GetInstance().GetCompiledRow(static_cast<int>(rows[0].id));
}
