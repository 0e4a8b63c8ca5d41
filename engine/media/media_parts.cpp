#include "engine/media/media_parts.h"

#include "engine/base/base_parts.h"

namespace {

MediaParts* current = nullptr;

}  // namespace

MediaParts& CurrentMediaParts() {
    // The owner makes both floors' parts current together: asking the base
    // floor builds the default owner when none was built.
    if (current == nullptr) CurrentBaseParts();
    return *current;
}

MediaParts* ExchangeCurrentMediaParts(MediaParts* parts) {
    MediaParts* const previous = current;
    current = parts;
    return previous;
}
