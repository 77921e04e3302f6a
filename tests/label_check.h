#pragma once

// Reading labels and text back from the software screen: which string a label holds, and where
// the ink of something drawn actually lies.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "session.h"
#include "state.h"
#include "support.h"
#include "text.h"

namespace meteorkeys::testing {

// The smallest rectangle holding every pixel of `area` that differs from `background`; w and h
// are 0 when there is none.
inline SDL_Rect inkBounds(const SoftwareScreen& screen, SDL_Rect area,
                          SDL_Color background = {0, 0, 0, 255}) {
    return screen.litBounds(area, background);
}

inline std::string describe(SDL_Rect r) {
    return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.w) +
           ", " + std::to_string(r.h) + ")";
}

// Where the ink of a label lies inside its own texture, drawn alone at (0, 0) on black.
inline SDL_Rect labelInk(SoftwareScreen& screen, const Text& label) {
    screen.clear();
    label.Draw(applicationRenderer, 0, 0);
    return inkBounds(screen, SDL_Rect{0, 0, label.Width(), label.Height()});
}

// Whether `label` holds exactly the picture that `text` gives in a fresh label of `fontSize`.
// Clears the screen.
inline ::testing::AssertionResult labelShows(SoftwareScreen& screen,
                                             const std::optional<Text>& label,
                                             const std::string& text, int fontSize) {
    if (!label) {
        return ::testing::AssertionFailure()
               << "the label does not exist (expected \"" << text << "\")";
    }
    if (!label->texture) {
        return ::testing::AssertionFailure()
               << "the label has no texture (expected \"" << text << "\")";
    }
    Text expected = NewText(fontPath, fontSize);
    expected.Update(text, applicationRenderer);
    if (label->Width() != expected.Width() || label->Height() != expected.Height()) {
        return ::testing::AssertionFailure()
               << "the label is " << label->Width() << " x " << label->Height() << ", \"" << text
               << "\" would be " << expected.Width() << " x " << expected.Height();
    }
    // Both drawn on black, one above the other, and compared pixel by pixel.
    screen.clear();
    label->Draw(applicationRenderer, 0, 0);
    expected.Draw(applicationRenderer, 0, expected.Height());
    int differing = 0;
    for (int y = 0; y < expected.Height(); ++y) {
        for (int x = 0; x < expected.Width(); ++x) {
            differing += screen.pixel(x, y) == screen.pixel(x, y + expected.Height()) ? 0 : 1;
        }
    }
    screen.clear();
    if (differing != 0) {
        return ::testing::AssertionFailure()
               << "the label differs from \"" << text << "\" in " << differing << " pixels";
    }
    return ::testing::AssertionSuccess();
}

}  // namespace meteorkeys::testing
