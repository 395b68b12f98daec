/*
 * Compares only the line's beginning with four fixed prefixes; the same words further in don't
 * count.
 */
#include "ReplayLines.h"

namespace rb::test {

bool DiffersOnReplay(const std::string& text) {
    for (const char* start : {"development server: ", "recording ", "replay ", "ringboard headless, data "}) {
        if (text.rfind(start, 0) == 0) {
            return true;
        }
    }
    return false;
}

} // namespace rb::test
