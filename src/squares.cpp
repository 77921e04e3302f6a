// Squares: a burst's 3,500, the exhaust's 60. Filled one by one they would cost llvmpipe several
// frames' worth at 3840 x 2160 (bench/README.md); instead they are painted in order on the
// processor into a buffer the size of the box they lie in, uploaded into a picture kept for
// their owner, and copied in one call.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "canvas.h"

namespace meteorkeys {

namespace {

// The pixels of the squares of one request and the picture of them, kept from one request to
// the next (drawing happens on one thread).
std::vector<SDL_Rect>& scratchSquares() {
    static std::vector<SDL_Rect> squares;
    squares.clear();
    return squares;
}

std::vector<std::uint32_t>& scratchPixels(std::size_t count) {
    static std::vector<std::uint32_t> pixels;
    pixels.assign(count, 0U);
    return pixels;
}

// An opaque pixel of a texture of createTexture's, ARGB8888.
std::uint32_t opaquePixel(SDL_Color color) {
    return 0xFF000000U | (std::uint32_t{color.r} << 16U) | (std::uint32_t{color.g} << 8U) | color.b;
}

// Sets `width` pixels from `row` on to `colour`. Eight at a time the compiler stores them in a
// few wide writes: a burst at 3840 x 2160 is 3,500 squares of 16 rows of 16 pixels, painted in a
// third of the time std::fill_n takes.
void fillRow(std::uint32_t* row, std::int32_t width, std::uint32_t colour) {
    std::uint32_t* const end = row + width;
    for (; row + 8 <= end; row += 8) {
        for (int i = 0; i < 8; ++i) {
            row[i] = colour;
        }
    }
    for (; row < end; ++row) {
        *row = colour;
    }
}

// Texture sides grow in steps, so that a burst spreading out makes a new texture a few times in
// its life rather than in every frame.
constexpr std::int32_t pictureStep = 128;

std::int32_t roundedUp(std::int32_t length) {
    return (length + pictureStep - 1) / pictureStep * pictureStep;
}

// The picture kept for `owner`, at least `width` x `height`, made or made again larger; its
// texture is empty when none can be made.
SquarePicture& pictureFor(Painter& painter, const void* owner, std::int32_t width,
                          std::int32_t height) {
    std::vector<SquarePicture>& pictures = painter.squarePictures;
    auto picture = std::find_if(pictures.begin(), pictures.end(),
                                [owner](const SquarePicture& p) { return p.owner == owner; });
    if (picture == pictures.end()) {
        pictures.push_back(SquarePicture{owner, Texture{}, 0, 0, false});
        picture = pictures.end() - 1;
    }
    picture->drawn = true;
    if (!picture->texture || picture->width < width || picture->height < height) {
        picture->texture.reset();  // the old texture goes before the new one is made
        picture->width = roundedUp(width);
        picture->height = roundedUp(height);
        picture->texture = createTexture(painter.renderer(), SDL_TEXTUREACCESS_STREAMING,
                                         picture->width, picture->height);
        if (picture->texture) {
            SDL_SetTextureBlendMode(picture->texture.get(), SDL_BLENDMODE_BLEND);
        }
    }
    return *picture;
}

}  // namespace

void Canvas::Squares(std::span<const Square> squares, const void* owner) const {
    // Each square's pixels and where they all lie.
    const SDL_Rect area = view_.Area();
    std::vector<SDL_Rect>& pixels = scratchSquares();
    std::int64_t left = INT64_MAX;
    std::int64_t top = INT64_MAX;
    std::int64_t right = INT64_MIN;
    std::int64_t bottom = INT64_MIN;
    for (const Square& square : squares) {
        const SDL_Rect onScreen = view_.ToScreen(square.place);
        // What lies off the layout's pixels is never seen: cut away, it costs nothing.
        SDL_Rect seen{};
        if (SDL_IntersectRect(&onScreen, &area, &seen) == SDL_FALSE) {
            seen = SDL_Rect{};
        }
        pixels.push_back(seen);
        if (seen.w > 0) {
            left = std::min<std::int64_t>(left, seen.x);
            top = std::min<std::int64_t>(top, seen.y);
            right = std::max<std::int64_t>(right, std::int64_t{seen.x} + seen.w);
            bottom = std::max<std::int64_t>(bottom, std::int64_t{seen.y} + seen.h);
        }
    }
    if (right <= left) {
        return;  // nothing to be seen
    }
    const SDL_Rect box{static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
                       static_cast<std::int32_t>(right - left),
                       static_cast<std::int32_t>(bottom - top)};

    const SquarePicture& picture = pictureFor(painter_, owner, box.w, box.h);
    const auto fillEach = [&] {
        for (std::size_t i = 0; i < squares.size(); ++i) {
            painter_.Fill(squares[i].color, {&pixels[i], 1});
        }
    };
    if (!picture.texture) {
        fillEach();
        return;
    }

    // Painted in order, later squares over earlier ones; untouched pixels stay transparent, so
    // the copy, blended texel for pixel, leaves what filling the squares would.
    std::vector<std::uint32_t>& painting =
        scratchPixels(static_cast<std::size_t>(box.w) * static_cast<std::size_t>(box.h));
    for (std::size_t i = 0; i < squares.size(); ++i) {
        const SDL_Rect& square = pixels[i];
        const std::uint32_t colour = opaquePixel(squares[i].color);
        for (std::int32_t y = square.y - box.y; y < square.y - box.y + square.h; ++y) {
            fillRow(painting.data() + static_cast<std::ptrdiff_t>(y) * box.w + (square.x - box.x),
                    square.w, colour);
        }
    }
    const SDL_Rect painted{0, 0, box.w, box.h};
    if (SDL_UpdateTexture(picture.texture.get(), &painted, painting.data(),
                          box.w * static_cast<int>(sizeof(std::uint32_t))) != 0) {
        fillEach();
        return;
    }
    painter_.Copy(picture.texture.get(), painted, box);
}

}  // namespace meteorkeys
