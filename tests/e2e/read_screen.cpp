// Reads a screenshot of the game and prints what the end-to-end scripts judge a picture by, one
// `key value...` line each: how many stars are lit, how whole each asteroid label frame and the
// typed-word box are, and whether the HUD's text was rasterised for this screen or magnified
// from the 1920 x 1080 picture.
//
// Usage: meteorkeys_read_screen [--font FONT.ttf] [--same-as REFERENCE.png] SCREENSHOT.png
//
//   screen W H                   the screenshot's size
//   scale S                      min(W / 1920, H / 1080): how large the layout is drawn
//   layout X Y W H               where the layout lies, between black bars where the screen's
//                                shape differs; everything below is read inside it
//   stars N                      small white squares alone on black, each of the size a 1 x 1
//                                star takes at this scale
//   other_white N                other white shapes alone on black (the big star, two stars
//                                touching, a star of the wrong size)
//   star_top_gap N               layout rows above the topmost star (empty after a long frame)
//   frames KIND N                frames of one kind: label (an asteroid's word), target (the
//                                targeted asteroid's word) and box (the typed-word box)
//   frame KIND X Y W H top T bottom B left L right R
//                                one frame: its box on screen and, per side, the percentage of
//                                that side drawn in the frame colour; "-" where the side cannot
//                                be judged (at the screen's edge, or under something drawn later)
//   worst KIND P SIDE X Y        the worst-drawn side of that kind ("worst KIND none" without one)
// With a font (the game's own), for the HUD in the bottom-right corner:
//   hud_grey N                   the corner's anti-aliased grey pixels (white text on black)
//   hud_blocks P                 the percentage of them inside uniform 2 x 2 blocks, at the best
//                                of the four ways to lay a 2 x 2 grid: text magnified twice is
//                                all blocks
//   reference_blocks P           the same for SDL_ttf's own "Score: 0" at 64 points
//   score_text PT found X Y D    "Score: 0" exactly as SDL_ttf renders it at PT = round(32 x S)
//                                points, white over black, stands at (X, Y) with D percent of its
//                                pixels differing (stars under it)
//   score_text PT missing        no such picture in the corner
// With a reference screenshot of the same size, for each part of the picture that chance does not
// change (title, items, hud, box):
//   same PART I D P              of the I pixels not black in either picture, stars left out, D
//                                (P percent) differ from the reference

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "screen_reading.h"

namespace screenreader {
namespace {

struct FontDeleter {
    void operator()(TTF_Font* font) const { TTF_CloseFont(font); }
};
using FontPtr = std::unique_ptr<TTF_Font, FontDeleter>;

constexpr const char* hudScoreText = "Score: 0";
constexpr int hudPointSize = 32;

void printStars(const Picture& picture) {
    const StarCount count = countStars(picture);
    std::printf("stars %d\nother_white %d\nstar_top_gap %d\n", count.stars, count.other,
                count.topGap);
}

void printFrames(const Picture& picture) {
    for (const FrameKind& kind : frameKinds) {
        const std::vector<Frame> frames = findFrames(picture, kind);
        std::printf("frames %s %zu\n", kind.name, frames.size());
        const Frame* worstFrame = nullptr;
        std::size_t worstSide = 0;
        for (const Frame& frame : frames) {
            std::printf("frame %s %d %d %d %d", kind.name, frame.box.left, frame.box.top,
                        frame.box.width(), frame.box.height());
            for (std::size_t side = 0; side < frame.sides.size(); ++side) {
                const int percent = frame.sides[side];
                if (percent == notJudged) {
                    std::printf(" %s -", sideNames[side]);
                    continue;
                }
                std::printf(" %s %d", sideNames[side], percent);
                if (worstFrame == nullptr || percent < worstFrame->sides[worstSide]) {
                    worstFrame = &frame;
                    worstSide = side;
                }
            }
            std::printf("\n");
        }
        if (worstFrame == nullptr) {
            std::printf("worst %s none\n", kind.name);
        } else {
            std::printf("worst %s %d %s %d %d\n", kind.name, worstFrame->sides[worstSide],
                        sideNames[worstSide], worstFrame->box.left, worstFrame->box.top);
        }
    }
}

std::optional<Picture> renderWithFont(const char* fontPath, int pointSize) {
    const FontPtr font(TTF_OpenFont(fontPath, pointSize));
    if (!font) {
        std::fprintf(stderr, "cannot open the font %s: %s\n", fontPath, TTF_GetError());
        return std::nullopt;
    }
    std::optional<Picture> text = renderText(font.get(), hudScoreText);
    if (!text) {
        std::fprintf(stderr, "cannot render \"%s\": %s\n", hudScoreText, TTF_GetError());
    }
    return text;
}

bool printText(const Picture& picture, const char* fontPath) {
    const Area corner = hudCorner(picture);
    const BlockShare hud = measureBlocks(picture, corner);
    std::printf("hud_grey %d\nhud_blocks %d\n", hud.grey, hud.percent);

    // What text rasterised at twice the size gives, to set a magnified picture against.
    const std::optional<Picture> reference = renderWithFont(fontPath, 2 * hudPointSize);
    if (!reference) {
        return false;
    }
    const BlockShare own =
        measureBlocks(*reference, Area{0, 0, reference->width, reference->height});
    std::printf("reference_blocks %d\n", own.percent);

    const int pointSize =
        std::max(1, static_cast<int>(std::lround(hudPointSize * layoutScale(picture))));
    const std::optional<Picture> score = renderWithFont(fontPath, pointSize);
    if (!score) {
        return false;
    }
    const std::optional<TextMatch> match = findText(picture, corner, *score);
    if (match) {
        std::printf("score_text %d found %d %d %.1f\n", pointSize, match->x, match->y,
                    match->differingPercent);
    } else {
        std::printf("score_text %d missing\n", pointSize);
    }
    return true;
}

bool printSameness(const Picture& picture, const char* referencePath) {
    const std::optional<Picture> reference = loadPicture(referencePath);
    if (!reference) {
        return false;
    }
    if (reference->width != picture.width || reference->height != picture.height) {
        std::fprintf(stderr, "the reference %s is %d x %d, the screenshot %d x %d\n", referencePath,
                     reference->width, reference->height, picture.width, picture.height);
        return false;
    }
    for (const Part& part : steadyParts) {
        const Sameness same = compareAt(picture, *reference, part.layout);
        std::printf("same %s %d %d %.2f\n", part.name, same.inked, same.differing, same.percent);
    }
    return true;
}

struct Libraries {
    Libraries() { ok = TTF_Init() == 0 && IMG_Init(IMG_INIT_PNG) == IMG_INIT_PNG; }
    ~Libraries() {
        IMG_Quit();
        TTF_Quit();
    }
    Libraries(const Libraries&) = delete;
    Libraries& operator=(const Libraries&) = delete;
    bool ok = false;
};

}  // namespace
}  // namespace screenreader

int main(int argc, char** argv) {
    const char* fontPath = nullptr;
    const char* referencePath = nullptr;
    const char* screenshot = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--font" && i + 1 < argc) {
            fontPath = argv[++i];
        } else if (argument == "--same-as" && i + 1 < argc) {
            referencePath = argv[++i];
        } else if (screenshot == nullptr && argument.rfind("--", 0) != 0) {
            screenshot = argv[i];
        } else {
            screenshot = nullptr;
            break;
        }
    }
    if (screenshot == nullptr) {
        std::fprintf(stderr, "usage: %s [--font FONT.ttf] [--same-as REFERENCE.png] SCREENSHOT.png\n",
                     argv[0]);
        return 2;
    }
    const screenreader::Libraries libraries;
    if (!libraries.ok) {
        std::fprintf(stderr, "cannot start SDL_ttf or SDL_image: %s\n", SDL_GetError());
        return 2;
    }
    const std::optional<screenreader::Picture> picture = screenreader::loadPicture(screenshot);
    if (!picture) {
        return 2;
    }
    const screenreader::Area layout = screenreader::layoutArea(*picture);
    std::printf("screen %d %d\nscale %.4f\nlayout %d %d %d %d\n", picture->width, picture->height,
                screenreader::layoutScale(*picture), layout.x, layout.y, layout.w, layout.h);
    screenreader::printStars(*picture);
    screenreader::printFrames(*picture);
    if (fontPath != nullptr && !screenreader::printText(*picture, fontPath)) {
        return 2;
    }
    if (referencePath != nullptr && !screenreader::printSameness(*picture, referencePath)) {
        return 2;
    }
    return 0;
}
