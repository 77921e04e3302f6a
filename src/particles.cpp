#include "particles.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "coverage.h"
#include "random.h"
#include "sprites.h"
#include "state.h"

namespace meteorkeys {

void Particle::Reset() {
    alive = true;
    timeLeft = aliveTime;
    currentX = originX;
    currentY = originY;
}

void Particle::Update(float deltaTime) {
    if (!alive) {
        return;
    }
    timeLeft = timeLeft - deltaTime;
    // Zero left counts as expired, and the expiring step does not move the square.
    if (timeLeft <= 0.0f) {
        alive = false;
        return;
    }
    currentX = currentX + velocityX * deltaTime;
    currentY = currentY + velocityY * deltaTime;
}

namespace {

// Moves the particle's square to where it is drawn in the layout and returns its pixels.
SDL_Rect placeSquare(Particle& particle) {
    particle.rectangle.x = static_cast<std::int32_t>(particle.currentX);
    particle.rectangle.y = static_cast<std::int32_t>(particle.currentY);
    return applicationViewport.ToScreen(particle.rectangle);
}

}  // namespace

void Particle::Draw(SDL_Renderer* renderer) {
    const SDL_Rect pixels = placeSquare(*this);
    SDL_SetRenderDrawColor(renderer, red, green, blue, 255);
    SDL_RenderFillRect(renderer, &pixels);
}

namespace {

// Draws the (alive, when asked) particles of one single-coloured list in batched fills.
void drawSquares(SDL_Renderer* renderer, std::vector<Particle>& particles, bool onlyAlive) {
    if (particles.empty()) {
        return;
    }
    const Particle& first = particles.front();
    FillBatch batch(renderer, SDL_Color{first.red, first.green, first.blue, 255});
    for (Particle& particle : particles) {
        if (onlyAlive && !particle.alive) {
            continue;
        }
        batch.Add(placeSquare(particle));
    }
    batch.Flush();
}

// One list of `count` particles, each made by `make`, in the order the generator draws them.
template <typename Make>
std::vector<Particle> makeList(std::int64_t count, Make make) {
    std::vector<Particle> particles;
    particles.reserve(static_cast<std::size_t>(count));
    for (std::int64_t i = 0; i < count; ++i) {
        particles.push_back(make());
    }
    return particles;
}

namespace beam {

// One row per colour of the exhaust, made of the named constants.
struct Colour {
    std::int64_t count;
    float minAliveTime;
    float maxAliveTime;
    std::uint8_t red;
    std::uint8_t green;
    std::uint8_t blue;
};

constexpr Colour yellow{jetBeamParticleEffectYellowParticles,
                        jetBeamParticleEffectYellowParticleMinAliveTime,
                        jetBeamParticleEffectYellowParticleMaxAliveTime,
                        jetBeamParticleEffectYellowParticleRed,
                        jetBeamParticleEffectYellowParticleGreen,
                        jetBeamParticleEffectYellowParticleBlue};
constexpr Colour orange{jetBeamParticleEffectOrangeParticles,
                        jetBeamParticleEffectOrangeParticleMinAliveTime,
                        jetBeamParticleEffectOrangeParticleMaxAliveTime,
                        jetBeamParticleEffectOrangeParticleRed,
                        jetBeamParticleEffectOrangeParticleGreen,
                        jetBeamParticleEffectOrangeParticleBlue};

Particle newParticle(float x, float y, const Colour& colour) {
    // Three draws in this order: start x, start y, lifetime.
    const float particleX = x + static_cast<float>(random(jetBeamParticleEffectWidth));
    const float particleY = y + static_cast<float>(random(jetBeamParticleEffectHeight));
    const auto spread = static_cast<std::int64_t>(colour.maxAliveTime - colour.minAliveTime);
    const float aliveTime = colour.minAliveTime + static_cast<float>(random(spread));

    Particle particle;
    particle.rectangle =
        SDL_Rect{0, 0, jetBeamParticleEffectParticleWidth, jetBeamParticleEffectParticleHeight};
    particle.alive = true;
    particle.aliveTime = aliveTime;
    particle.timeLeft = aliveTime;
    particle.red = colour.red;
    particle.green = colour.green;
    particle.blue = colour.blue;
    particle.originX = particleX;
    particle.currentX = particleX;
    particle.originY = particleY;
    particle.currentY = particleY;
    particle.velocityX = jetBeamParticleEffectParticleVelocityX;
    particle.velocityY = jetBeamParticleEffectParticleVelocityY;
    return particle;
}

std::vector<Particle> makeParticles(float x, float y, const Colour& colour) {
    return makeList(colour.count, [&] { return newParticle(x, y, colour); });
}

// An expired beam particle restarts in the same update; the overshoot is dropped, so the
// beam from outside never has a dead particle.
void updateParticle(Particle& particle, float deltaTime) {
    particle.Update(deltaTime);
    if (!particle.IsAlive()) {
        particle.Reset();
    }
}

// The squares of one colour of the exhaust, where they are drawn on the screen.
struct Squares {
    std::array<SDL_Rect, 64> rectangles{};
    std::size_t count = 0;
    SDL_Color colour{};
};

// Moves every particle's square to where it is drawn, as Particle::Draw does, and collects the
// squares; false when there are more than `Squares` holds.
bool placeAll(std::vector<Particle>& particles, Squares& squares) {
    if (particles.size() > squares.rectangles.size()) {
        return false;
    }
    squares.count = 0;
    for (Particle& particle : particles) {
        squares.rectangles[squares.count++] = placeSquare(particle);
    }
    if (!particles.empty()) {
        const Particle& first = particles.front();
        squares.colour = SDL_Color{first.red, first.green, first.blue, 255};
    }
    return true;
}

// The pixels the exhaust can spread over, and for each how many squares cover it: at 3840 x 2160
// it takes about 36 x 110.
constexpr std::int32_t gridWidth = 64;
constexpr std::int32_t gridHeight = 192;

template <typename Visit>
void forEachPixel(const SDL_Rect& square, const SDL_Rect& box, Visit visit) {
    for (std::int32_t y = square.y - box.y; y < square.y - box.y + square.h; ++y) {
        const std::int32_t row = y * gridWidth;
        for (std::int32_t x = square.x - box.x; x < square.x - box.x + square.w; ++x) {
            if (!visit(static_cast<std::size_t>(row + x))) {
                return;
            }
        }
    }
}

// Lists of opaque squares, each in one colour and each drawn over the ones before it, cut down to
// the squares that show: a square goes when every one of its pixels is also covered by a later
// list or by another square of its own list that stays. The screen ends up the same. The
// exhaust's sixty squares lie on a few hundred pixels, most of them under several squares, and
// llvmpipe sets up and shades every square whole: about twenty squares are left. False, with
// nothing dropped, when the squares spread wider than the grid.
bool dropHidden(std::array<Squares, 2>& lists) {
    std::int32_t left = INT32_MAX;
    std::int32_t top = INT32_MAX;
    std::int32_t right = INT32_MIN;
    std::int32_t bottom = INT32_MIN;
    for (const Squares& squares : lists) {
        for (std::size_t i = 0; i < squares.count; ++i) {
            const SDL_Rect& square = squares.rectangles[i];
            left = std::min(left, square.x);
            top = std::min(top, square.y);
            right = std::max(right, square.x + square.w);
            bottom = std::max(bottom, square.y + square.h);
        }
    }
    if (right <= left || bottom <= top) {
        return true;  // nothing to draw
    }
    if (right - left > gridWidth || bottom - top > gridHeight) {
        return false;
    }
    const SDL_Rect box{left, top, right - left, bottom - top};
    // How many kept squares of the list at hand cover each pixel, and whether a later list does.
    static std::array<std::uint8_t, gridWidth * gridHeight> own;
    static std::array<std::uint8_t, gridWidth * gridHeight> above;
    for (std::int32_t y = 0; y < box.h; ++y) {
        const auto row = static_cast<std::ptrdiff_t>(y) * gridWidth;
        std::fill_n(above.begin() + row, box.w, std::uint8_t{0});
    }
    for (auto list = lists.rbegin(); list != lists.rend(); ++list) {
        for (std::int32_t y = 0; y < box.h; ++y) {
            const auto row = static_cast<std::ptrdiff_t>(y) * gridWidth;
            std::fill_n(own.begin() + row, box.w, std::uint8_t{0});
        }
        for (std::size_t i = 0; i < list->count; ++i) {
            forEachPixel(list->rectangles[i], box, [](std::size_t at) {
                ++own[at];
                return true;
            });
        }
        std::size_t kept = 0;
        for (std::size_t i = 0; i < list->count; ++i) {
            const SDL_Rect square = list->rectangles[i];
            bool hidden = true;
            forEachPixel(square, box, [&hidden](std::size_t at) {
                hidden = above[at] != 0 || own[at] > 1;
                return hidden;
            });
            if (hidden) {
                forEachPixel(square, box, [](std::size_t at) {
                    --own[at];
                    return true;
                });
            } else {
                list->rectangles[kept++] = square;
            }
        }
        list->count = kept;
        // The kept squares and what lay above before cover all the list covered.
        for (std::size_t i = 0; i < kept; ++i) {
            forEachPixel(list->rectangles[i], box, [](std::size_t at) {
                above[at] = 1;
                return true;
            });
        }
    }
    return true;
}

}  // namespace beam

namespace burst {

// One row per colour of the burst, made of the named constants. Speeds are in hundredths of a
// pixel per millisecond, each maximum exclusive.
struct Colour {
    std::int64_t count;
    float aliveTime;
    std::uint8_t red;
    std::uint8_t green;
    std::uint8_t blue;
    std::int64_t minVelocity;
    std::int64_t maxVelocity;
};

constexpr Colour white{
    explosionParticleEffectWhiteParticles,          explosionParticleEffectWhiteParticleAliveTime,
    explosionParticleEffectWhiteParticleRed,        explosionParticleEffectWhiteParticleGreen,
    explosionParticleEffectWhiteParticleBlue,       explosionParticleEffectWhiteParticleMinVelocity,
    explosionParticleEffectWhiteParticleMaxVelocity};
constexpr Colour yellow{explosionParticleEffectYellowParticles,
                        explosionParticleEffectYellowParticleAliveTime,
                        explosionParticleEffectYellowParticleRed,
                        explosionParticleEffectYellowParticleGreen,
                        explosionParticleEffectYellowParticleBlue,
                        explosionParticleEffectYellowParticleMinVelocity,
                        explosionParticleEffectYellowParticleMaxVelocity};
constexpr Colour orange{explosionParticleEffectOrangeParticles,
                        explosionParticleEffectOrangeParticleAliveTime,
                        explosionParticleEffectOrangeParticleRed,
                        explosionParticleEffectOrangeParticleGreen,
                        explosionParticleEffectOrangeParticleBlue,
                        explosionParticleEffectOrangeParticleMinVelocity,
                        explosionParticleEffectOrangeParticleMaxVelocity};

// Scatter and speed are whole numbers: positions in pixels, speeds in hundredths of a pixel per
// millisecond, each range stopping one short of its upper bound.
float randomPosition(std::int64_t min, std::int64_t max) {
    return static_cast<float>(random(max - min) + min);
}

float randomVelocity(std::int64_t min, std::int64_t max) {
    return static_cast<float>(random(max - min) + min) / 100.0f;
}

// Half the side of the square the squares start in, around the asteroid's centre.
constexpr float scatter = 16.0f;

// The bounds truncate towards zero, so a centre that is a fraction strictly between -16 and 16
// gets one start position fewer on that axis; too small to see, and kept on purpose.
Particle newParticle(float x, float y) {
    const auto left = static_cast<std::int64_t>(x - scatter);
    const auto right = static_cast<std::int64_t>(x + scatter);
    const float startX = randomPosition(left, right);
    const auto top = static_cast<std::int64_t>(y - scatter);
    const auto bottom = static_cast<std::int64_t>(y + scatter);
    const float startY = randomPosition(top, bottom);

    Particle particle;
    particle.alive = true;
    particle.originX = startX;
    particle.currentX = startX;
    particle.originY = startY;
    particle.currentY = startY;
    return particle;
}

Particle newColouredParticle(float x, float y, const Colour& colour) {
    Particle particle = newParticle(x, y);
    particle.rectangle.w = explosionParticleEffectParticleWidth;
    particle.rectangle.h = explosionParticleEffectParticleHeight;
    particle.aliveTime = colour.aliveTime;
    particle.timeLeft = colour.aliveTime;
    particle.red = colour.red;
    particle.green = colour.green;
    particle.blue = colour.blue;
    // x before y: independent axes make the cloud spread as a square.
    particle.velocityX = randomVelocity(colour.minVelocity, colour.maxVelocity);
    particle.velocityY = randomVelocity(colour.minVelocity, colour.maxVelocity);
    return particle;
}

std::vector<Particle> makeParticles(float x, float y, const Colour& colour) {
    return makeList(colour.count, [&] { return newColouredParticle(x, y, colour); });
}

void updateAlive(std::vector<Particle>& particles, float deltaTime) {
    for (Particle& particle : particles) {
        particle.Update(deltaTime);  // a dead particle ignores the update
    }
}

}  // namespace burst

namespace picture {

// A live burst is thousands of squares inside a box of about 120 x 120 layout pixels, and software
// OpenGL drivers pay for every rectangle however small; painting them one by one on the CPU costs
// a write per pixel of every square, most of them painted over. So the burst's picture is made
// from each colour's coverage (coverage.h), a bit per screen pixel of its box. The picture's
// untouched pixels are fully transparent and its squares fully opaque, so the blended copy, one
// texel to one pixel, gives exactly the pixels the rectangles would, in the burst's pure colours
// at every scale.

// How far a burst spreads on each axis in its life, in layout pixels: the square it starts in,
// the farthest its fastest squares fly either way and a square. A canvas of that many screen
// pixels (and two for rounding) holds a burst all its life; one spread wider gets a larger one.
constexpr std::int64_t fastestSpeed =
    std::max({-explosionParticleEffectWhiteParticleMinVelocity,
              explosionParticleEffectWhiteParticleMaxVelocity - 1,
              -explosionParticleEffectYellowParticleMinVelocity,
              explosionParticleEffectYellowParticleMaxVelocity - 1,
              -explosionParticleEffectOrangeParticleMinVelocity,
              explosionParticleEffectOrangeParticleMaxVelocity - 1});
constexpr float longestLife = std::max({explosionParticleEffectWhiteParticleAliveTime,
                                        explosionParticleEffectYellowParticleAliveTime,
                                        explosionParticleEffectOrangeParticleAliveTime});
constexpr std::int32_t layoutSpread =
    2 * (static_cast<std::int32_t>(burst::scatter) +
         static_cast<std::int32_t>(static_cast<float>(fastestSpeed) * longestLife / 100.0f)) +
    std::max(explosionParticleEffectParticleWidth, explosionParticleEffectParticleHeight);
constexpr std::int32_t roundingSlack = 2;

// Squares spread wider than this, in layout pixels, are placed one by one (see cover).
constexpr std::int64_t widestLookup = 4 * layoutSpread;

constexpr std::size_t lists = coverageLayers;

// Shared by every burst drawn, grown to the largest and kept, so that a steady frame allocates
// nothing.
struct Scratch {
    std::vector<SDL_Point> corners;      // the live squares' layout corners, list after list
    std::vector<std::int32_t> columns;   // the pixel column of each layout column, from the first
    std::vector<std::int32_t> rows;      // the pixel row of each layout row, from the first
    std::vector<SDL_Rect> squares;       // the live squares' pixels, when each is placed alone
    std::vector<CoverageWord> coverage;  // a mask per list, rows of words
    std::vector<std::uint32_t> pixels;   // the picture, row after row
};
Scratch scratch;

// The canvas's pixels come in the byte order its texture is stored in, so that an upload is a
// copy: pixels of the other order are reordered on the way, which makes an upload three times as
// dear on Mesa. Where createTexture stores textures in the screen's order, on llvmpipe, which
// then draws the canvas by its linear rasteriser, that is ARGB8888; elsewhere ABGR8888, red in
// the lowest byte of each 32-bit pixel, the order OpenGL keeps SDL's textures in.
SDL_PixelFormatEnum canvasFormatFor(SDL_Renderer* renderer) {
    return texturesInScreenOrder(renderer) ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_ABGR8888;
}

// A particle's colour, opaque, as an ARGB8888 pixel.
std::uint32_t opaqueColour(const Particle& particle) {
    return 0xFF000000U | (std::uint32_t{particle.red} << 16U) |
           (std::uint32_t{particle.green} << 8U) | particle.blue;
}

// ARGB8888 pixels as pixels of `format`, ARGB8888 or ABGR8888.
std::array<std::uint32_t, lists> inFormat(std::array<std::uint32_t, lists> argb,
                                          SDL_PixelFormatEnum format) {
    if (format == SDL_PIXELFORMAT_ABGR8888) {
        for (std::uint32_t& pixel : argb) {
            pixel = (pixel & 0xFF00FF00U) | ((pixel >> 16U) & 0xFFU) | ((pixel & 0xFFU) << 16U);
        }
    }
    return argb;
}

// Where the live squares stand in the layout; every live square's rectangle is left there, as
// Particle::Draw leaves it.
struct Corners {
    // The live squares' corners, list after list. They live in the scratch's `corners`, which
    // the next burst's placeCorners overwrites.
    std::span<const SDL_Point> points;
    std::array<std::size_t, lists + 1> first{};  // list i's are points[first[i], first[i + 1])
    std::int64_t minX = INT64_MAX;
    std::int64_t minY = INT64_MAX;
    std::int64_t maxX = INT64_MIN;
    std::int64_t maxY = INT64_MIN;
    std::optional<SDL_Point> size;  // of every live square; none when they differ
};

bool samePoint(SDL_Point a, SDL_Point b) { return a.x == b.x && a.y == b.y; }

Corners placeCorners(const std::array<std::vector<Particle>*, lists>& particleLists) {
    Corners corners;
    std::size_t count = 0;
    for (const std::vector<Particle>* particles : particleLists) {
        count += particles->size();
    }
    scratch.corners.resize(count);
    SDL_Point* const start = scratch.corners.data();
    SDL_Point* next = start;
    SDL_Point size{};
    bool oneSize = true;
    for (std::size_t list = 0; list < lists; ++list) {
        corners.first[list] = static_cast<std::size_t>(next - start);
        for (Particle& particle : *particleLists[list]) {
            if (!particle.alive) {
                continue;
            }
            SDL_Rect& corner = particle.rectangle;
            corner.x = static_cast<std::int32_t>(particle.currentX);
            corner.y = static_cast<std::int32_t>(particle.currentY);
            oneSize = oneSize && (next == start || (corner.w == size.x && corner.h == size.y));
            size = SDL_Point{corner.w, corner.h};
            *next++ = SDL_Point{corner.x, corner.y};
            corners.minX = std::min<std::int64_t>(corners.minX, corner.x);
            corners.maxX = std::max<std::int64_t>(corners.maxX, corner.x);
            corners.minY = std::min<std::int64_t>(corners.minY, corner.y);
            corners.maxY = std::max<std::int64_t>(corners.maxY, corner.y);
        }
    }
    corners.first[lists] = static_cast<std::size_t>(next - start);
    corners.points = std::span<const SDL_Point>(start, next);
    if (oneSize && next != start) {
        corners.size = size;
    }
    return corners;
}

// A burst's squares are of one size (`square`) and spread over a hundred or so layout columns and
// rows, and Viewport::ToScreen places a square's pixel column by its layout column and width
// alone, its row by its layout row and height, and sizes it wherever it stands: so the viewport
// is asked once for each column and row, not once for each of thousands of squares.
Coverage coverByColumnsAndRows(const Corners& corners, SDL_Point square, const SDL_Rect& area) {
    const auto count = static_cast<std::size_t>(
        std::max(corners.maxX - corners.minX, corners.maxY - corners.minY) + 1);
    scratch.columns.resize(count);
    scratch.rows.resize(count);
    SDL_Point size{0, 0};
    for (std::size_t i = 0; i < count; ++i) {
        const auto step = static_cast<std::int32_t>(i);
        const SDL_Rect at = applicationViewport.ToScreen(
            SDL_Rect{static_cast<std::int32_t>(corners.minX) + step,
                     static_cast<std::int32_t>(corners.minY) + step, square.x, square.y});
        scratch.columns[i] = at.x;
        scratch.rows[i] = at.y;
        size = SDL_Point{at.w, at.h};
    }
    if (size.x <= 0 || size.y <= 0) {
        return Coverage{};
    }
    const auto columns = static_cast<std::ptrdiff_t>(corners.maxX - corners.minX + 1);
    const auto rows = static_cast<std::ptrdiff_t>(corners.maxY - corners.minY + 1);
    const auto [left, right] =
        std::minmax_element(scratch.columns.begin(), scratch.columns.begin() + columns);
    const auto [top, bottom] =
        std::minmax_element(scratch.rows.begin(), scratch.rows.begin() + rows);
    const SDL_Rect box =
        boxWithin(*left, *top, std::int64_t{*right} + size.x, std::int64_t{*bottom} + size.y, area);
    if (box.w == 0) {
        return Coverage{};
    }
    CoverageMasks masks(scratch.coverage, box, size.y);
    const CoverageWord run = CoverageMasks::Run(size.x);
    for (std::size_t list = 0; list < lists; ++list) {
        for (std::size_t i = corners.first[list]; i < corners.first[list + 1]; ++i) {
            const SDL_Point corner = corners.points[i];
            const std::int32_t x =
                scratch.columns[static_cast<std::size_t>(corner.x - corners.minX)];
            const std::int32_t y = scratch.rows[static_cast<std::size_t>(corner.y - corners.minY)];
            if (size.x <= coverageWordBits) {
                masks.MarkSquare(list, x, y, size.x, run);
            } else {
                masks.Mark(list, SDL_Rect{x, y, size.x, size.y});
            }
        }
    }
    return std::move(masks).Finish();
}

// Squares of different sizes, or one thrown far from the rest, each asked for on its own.
Coverage coverOneByOne(const std::array<std::vector<Particle>*, lists>& particleLists,
                       const SDL_Rect& area) {
    scratch.squares.clear();
    std::array<std::size_t, lists + 1> first{};
    std::int64_t left = INT64_MAX;
    std::int64_t top = INT64_MAX;
    std::int64_t right = INT64_MIN;
    std::int64_t bottom = INT64_MIN;
    std::int32_t height = -1;
    bool oneHeight = true;
    for (std::size_t list = 0; list < lists; ++list) {
        first[list] = scratch.squares.size();
        for (const Particle& particle : *particleLists[list]) {
            if (!particle.alive) {
                continue;
            }
            const SDL_Rect square = applicationViewport.ToScreen(particle.rectangle);
            if (square.w <= 0 || square.h <= 0) {
                continue;
            }
            scratch.squares.push_back(square);
            left = std::min<std::int64_t>(left, square.x);
            top = std::min<std::int64_t>(top, square.y);
            right = std::max<std::int64_t>(right, std::int64_t{square.x} + square.w);
            bottom = std::max<std::int64_t>(bottom, std::int64_t{square.y} + square.h);
            oneHeight = oneHeight && (height < 0 || square.h == height);
            height = square.h;
        }
    }
    first[lists] = scratch.squares.size();
    const SDL_Rect box = boxWithin(left, top, right, bottom, area);
    if (box.w == 0) {
        return Coverage{};
    }
    CoverageMasks masks(scratch.coverage, box, oneHeight ? height : 0);
    for (std::size_t list = 0; list < lists; ++list) {
        for (std::size_t i = first[list]; i < first[list + 1]; ++i) {
            masks.Mark(list, scratch.squares[i]);
        }
    }
    return std::move(masks).Finish();
}

// Which pixels of the picture each list's live squares cover, from their corners.
Coverage cover(const std::array<std::vector<Particle>*, lists>& particleLists,
               const Corners& corners) {
    const SDL_Rect area = applicationViewport.Area();
    if (corners.size && corners.maxX - corners.minX < widestLookup &&
        corners.maxY - corners.minY < widestLookup) {
        return coverByColumnsAndRows(corners, *corners.size, area);
    }
    return coverOneByOne(particleLists, area);
}

}  // namespace picture

}  // namespace

JetBeamParticleEffect NewJetBeamParticleEffect(float x, float y) {
    JetBeamParticleEffect effect;
    effect.originX = x;
    effect.originY = y;
    effect.yellowParticles = beam::makeParticles(effect.originX, effect.originY, beam::yellow);
    effect.orangeParticles = beam::makeParticles(effect.originX, effect.originY, beam::orange);
    return effect;
}

void JetBeamParticleEffect::Update(float deltaTime) {
    for (Particle& particle : yellowParticles) {
        beam::updateParticle(particle, deltaTime);
    }
    for (Particle& particle : orangeParticles) {
        beam::updateParticle(particle, deltaTime);
    }
}

void JetBeamParticleEffect::Draw(SDL_Renderer* renderer) {
    // Yellow over orange.
    std::array<beam::Squares, 2> lists;
    if (!beam::placeAll(orangeParticles, lists[0]) || !beam::placeAll(yellowParticles, lists[1]) ||
        !beam::dropHidden(lists)) {
        drawSquares(renderer, orangeParticles, false);
        drawSquares(renderer, yellowParticles, false);
        return;
    }
    for (const beam::Squares& squares : lists) {
        FillBatch batch(renderer, squares.colour);
        for (std::size_t i = 0; i < squares.count; ++i) {
            batch.Add(squares.rectangles[i]);
        }
        batch.Flush();
    }
}

SDL_Texture* BurstCanvas::textureFor(SDL_Renderer* renderer, std::int32_t width,
                                     std::int32_t height) {
    const Viewport& view = applicationViewport;
    if (renderer == canvas_.renderer && view.scale == canvas_.scale && width <= canvas_.width &&
        height <= canvas_.height) {
        return canvas_.texture.get();  // null when it could not be made: one attempt for each size
    }
    canvas_ = Canvas{};  // the old texture goes before the new one is made
    const std::int32_t lifelong = view.Length(picture::layoutSpread) + picture::roundingSlack;
    canvas_.renderer = renderer;
    canvas_.scale = view.scale;
    canvas_.width = std::max(width, lifelong);
    canvas_.height = std::max(height, lifelong);
    canvas_.format = picture::canvasFormatFor(renderer);
    canvas_.texture =
        canvas_.format == SDL_PIXELFORMAT_ARGB8888
            ? createTexture(renderer, SDL_TEXTUREACCESS_STREAMING, canvas_.width, canvas_.height)
            : adoptTexture(SDL_CreateTexture(renderer, canvas_.format, SDL_TEXTUREACCESS_STREAMING,
                                             canvas_.width, canvas_.height));
    if (canvas_.texture) {
        SDL_SetTextureBlendMode(canvas_.texture.get(), SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(canvas_.texture.get(), SDL_ScaleModeNearest);
    }
    return canvas_.texture.get();
}

bool BurstCanvas::Draw(SDL_Renderer* renderer, const std::array<std::vector<Particle>*, 3>& lists,
                       SpriteBatch& batch) {
    const picture::Corners corners = picture::placeCorners(lists);
    if (corners.points.empty()) {
        return true;  // nothing alive
    }
    std::array<std::uint32_t, picture::lists> colours{};
    for (std::size_t list = 0; list < picture::lists; ++list) {
        if (!lists[list]->empty()) {
            colours[list] = picture::opaqueColour(lists[list]->front());
        }
    }
    const Viewport& view = applicationViewport;
    Painted& shown = canvas_.shown;
    // Painted and uploaded only when some square moved: a burst frozen on the game-over screen,
    // or drawn again before its next update, costs one copy. Squares of different sizes are
    // painted again every frame.
    if (shown.box.w > 0 && renderer == canvas_.renderer && view.scale == canvas_.scale &&
        shown.offset.x == view.offsetX && shown.offset.y == view.offsetY &&
        shown.colours == colours && corners.size && shown.square &&
        picture::samePoint(*shown.square, *corners.size) && shown.first == corners.first &&
        std::equal(corners.points.begin(), corners.points.end(), shown.corners.begin(),
                   shown.corners.end(), picture::samePoint)) {
        const SDL_Rect painted{0, 0, shown.box.w, shown.box.h};
        batch.AddScaled(canvas_.texture.get(), painted, shown.box);
        return true;
    }

    const Coverage coverage = picture::cover(lists, corners);
    const SDL_Rect& box = coverage.box;
    if (box.w == 0) {
        return true;  // nothing alive on the picture
    }
    SDL_Texture* texture = textureFor(renderer, box.w, box.h);
    if (texture == nullptr) {
        return false;
    }
    std::vector<std::uint32_t>& pixels = picture::scratch.pixels;
    pixels.resize(static_cast<std::size_t>(box.w) * box.h);
    composeCoverage(coverage, box, picture::inFormat(colours, canvas_.format), pixels.data());
    const SDL_Rect painted{0, 0, box.w, box.h};
    if (SDL_UpdateTexture(texture, &painted, pixels.data(),
                          box.w * static_cast<int>(sizeof(std::uint32_t))) != 0) {
        shown.box = SDL_Rect{};
        return false;
    }
    shown.box = box;
    shown.offset = SDL_Point{view.offsetX, view.offsetY};
    shown.colours = colours;
    shown.square = corners.size;
    shown.first = corners.first;
    shown.corners.assign(corners.points.begin(), corners.points.end());
    batch.AddScaled(texture, painted, box);
    return true;
}

ExplosionParticleEffect NewExplosionParticleEffect(float x, float y) {
    const float centreX = x + 32.0f;
    const float centreY = y + 32.0f;
    ExplosionParticleEffect explosion;
    explosion.whiteParticles = burst::makeParticles(centreX, centreY, burst::white);
    explosion.yellowParticles = burst::makeParticles(centreX, centreY, burst::yellow);
    explosion.orangeParticles = burst::makeParticles(centreX, centreY, burst::orange);
    explosion.timeLeft = std::max({explosionParticleEffectWhiteParticleAliveTime,
                                   explosionParticleEffectYellowParticleAliveTime,
                                   explosionParticleEffectOrangeParticleAliveTime});
    return explosion;
}

void ExplosionParticleEffect::Update(float deltaTime) {
    if (IsExpired()) {
        return;
    }
    timeLeft = timeLeft - deltaTime;
    burst::updateAlive(whiteParticles, deltaTime);
    burst::updateAlive(yellowParticles, deltaTime);
    burst::updateAlive(orangeParticles, deltaTime);
    if (IsExpired()) {
        canvas = BurstCanvas{};  // never drawn again
    }
}

void ExplosionParticleEffect::Draw(SDL_Renderer* renderer) {
    // Drawing happens on one thread; the batch only keeps its vertices' memory.
    static SpriteBatch batch;
    Draw(renderer, batch);
    batch.Flush(renderer);
}

void ExplosionParticleEffect::Draw(SDL_Renderer* renderer, SpriteBatch& batch) {
    if (IsExpired()) {
        return;
    }
    // White on top of yellow on top of orange.
    if (canvas.Draw(renderer, {&orangeParticles, &yellowParticles, &whiteParticles}, batch)) {
        return;
    }
    batch.Flush(renderer);
    drawSquares(renderer, orangeParticles, true);
    drawSquares(renderer, yellowParticles, true);
    drawSquares(renderer, whiteParticles, true);
}

}  // namespace meteorkeys
