#include "textures.h"

#include <SDL_image.h>
#include <SDL_opengl.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace meteorkeys {

namespace {

// Whether textures made for `renderer` need their storage given again to be kept in the
// screen's channel order: on the OpenGL renderer over llvmpipe of Mesa 22 (Debian 12), where
// SDL's sized RGBA8 storage keeps them in the other order. Mesa 25 (Debian 13 on) keeps them in
// the screen's order either way. Asks the current OpenGL context, which is the renderer's.
bool needsStorageInScreenOrder(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strcmp(info.name, "opengl") != 0 ||
        SDL_GL_GetCurrentContext() == nullptr) {
        return false;
    }
    using GetString = const GLubyte*(APIENTRY*)(GLenum);
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (getString == nullptr) {
        return false;
    }
    const auto* name = reinterpret_cast<const char*>(getString(GL_RENDERER));
    const auto* version = reinterpret_cast<const char*>(getString(GL_VERSION));
    return name != nullptr && version != nullptr && std::strncmp(name, "llvmpipe", 8) == 0 &&
           std::strstr(version, "Mesa 22.") != nullptr;
}

// Gives a texture SDL has just made, still empty, storage whose channel order is left to the
// driver, which on llvmpipe then takes the screen's. False when OpenGL could not give it,
// leaving the texture without texels.
bool storeInScreenOrder(SDL_Renderer* renderer, SDL_Texture* texture, int width, int height) {
    if (!needsStorageInScreenOrder(renderer)) {
        return true;
    }
    // SDL binds it as the one texture of its draw state, making the renderer's context current;
    // it stays bound, as SDL then believes it is. SDL's OpenGL renderer keeps a texture of any
    // size in a 2D texture of exactly its size, so its full extent is (1, 1).
    float extentX = 0.0f;
    float extentY = 0.0f;
    if (SDL_GL_BindTexture(texture, &extentX, &extentY) != 0 || extentX != 1.0f ||
        extentY != 1.0f) {
        return true;
    }
    using TexImage2D =
        void(APIENTRY*)(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*);
    using GetError = GLenum(APIENTRY*)();
    const auto texImage2D = reinterpret_cast<TexImage2D>(SDL_GL_GetProcAddress("glTexImage2D"));
    const auto getError = reinterpret_cast<GetError>(SDL_GL_GetProcAddress("glGetError"));
    if (texImage2D == nullptr || getError == nullptr) {
        return true;
    }
    while (getError() != GL_NO_ERROR) {
        // Earlier errors are not this texture's.
    }
    // The format and type SDL uploads ARGB8888 with; the internal format unsized.
    texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
               nullptr);
    return getError() == GL_NO_ERROR;
}

}  // namespace

// ---- Textures and their renderers ----

Texture adoptLayerTexture(SDL_Renderer* renderer, SDL_Texture* texture);

namespace {
// The first texture of the list every live texture is on.
Texture* firstTexture = nullptr;
}  // namespace

void Texture::Link() {
    previous_ = nullptr;
    next_ = firstTexture;
    if (firstTexture != nullptr) {
        firstTexture->previous_ = this;
    }
    firstTexture = this;
}

void Texture::Unlink() {
    if (previous_ != nullptr) {
        previous_->next_ = next_;
    } else if (firstTexture == this) {
        firstTexture = next_;
    }
    if (next_ != nullptr) {
        next_->previous_ = previous_;
    }
    previous_ = nullptr;
    next_ = nullptr;
}

Texture::Texture(Texture&& other) noexcept { *this = std::move(other); }

Texture& Texture::operator=(Texture&& other) noexcept {
    if (this == &other) {
        return *this;
    }
    reset();
    if (other.texture_) {
        other.Unlink();
        texture_ = std::move(other.texture_);
        renderer_ = other.renderer_;
        other.renderer_ = nullptr;
        Link();
    }
    return *this;
}

Texture::~Texture() { reset(); }

void Texture::reset() {
    if (texture_) {
        Unlink();
        texture_.reset();
    }
    renderer_ = nullptr;
}

Texture adoptLayerTexture(SDL_Renderer* renderer, SDL_Texture* texture) {
    Texture made;
    made.texture_ = adoptTexture(texture);
    if (made.texture_) {
        made.renderer_ = renderer;
        made.Link();
    }
    return made;
}

void endTextures(SDL_Renderer* renderer) {
    Texture* texture = firstTexture;
    while (texture != nullptr) {
        Texture* const next = texture->next_;
        if (texture->renderer_ == renderer) {
            texture->reset();
        }
        texture = next;
    }
}

Texture createTexture(SDL_Renderer* renderer, SDL_TextureAccess access, int width, int height) {
    Texture texture = adoptLayerTexture(
        renderer, SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, access, width, height));
    if (texture && !storeInScreenOrder(renderer, texture.get(), width, height)) {
        texture.reset();
    }
    return texture;
}

Texture textureFromSurface(SDL_Renderer* renderer, SDL_Surface* surface) {
    if (surface == nullptr) {
        return Texture{};
    }
    if (surface->format->format != SDL_PIXELFORMAT_ARGB8888) {
        return adoptLayerTexture(renderer, SDL_CreateTextureFromSurface(renderer, surface));
    }
    Texture texture = createTexture(renderer, SDL_TEXTUREACCESS_STATIC, surface->w, surface->h);
    // Locked while it is read, as SDL asks.
    if (!texture || SDL_LockSurface(surface) != 0) {
        return Texture{};
    }
    const bool uploaded =
        SDL_UpdateTexture(texture.get(), nullptr, surface->pixels, surface->pitch) == 0;
    SDL_UnlockSurface(surface);
    if (!uploaded || SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND) != 0) {
        texture.reset();
    }
    return texture;
}

namespace {

// Gives every fully transparent pixel next to a coloured one the average colour of its coloured
// neighbours, leaving it transparent. A picture scaled with linear filtering mixes each texel
// with the next one, colour and alpha alike: the black that image files keep under their
// transparent pixels would otherwise show as a dark fringe around the ship and the asteroids.
// The filter never reaches further than the next texel, so one ring is enough. Unscaled nothing
// changes: a transparent pixel adds nothing, whatever its colour.
void bleedIntoTransparentPixels(SDL_Surface* surface) {
    const int width = surface->w;
    const int height = surface->h;
    const auto at = [surface](int x, int y) -> std::uint32_t& {
        return reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(surface->pixels) +
                                                y * surface->pitch)[x];
    };
    constexpr std::uint32_t alpha = 0xFF000000U;
    // Read from a copy, so that a pixel coloured here is not taken for a coloured neighbour.
    std::vector<std::uint8_t> coloured(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            coloured[static_cast<std::size_t>(y) * width + x] = (at(x, y) & alpha) != 0 ? 1 : 0;
        }
    }
    const auto isColoured = [&](int x, int y) {
        return coloured[static_cast<std::size_t>(y) * width + x] != 0;
    };
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (isColoured(x, y)) {
                continue;
            }
            std::uint32_t red = 0;
            std::uint32_t green = 0;
            std::uint32_t blue = 0;
            std::uint32_t count = 0;
            for (int ny = std::max(y - 1, 0); ny <= std::min(y + 1, height - 1); ++ny) {
                for (int nx = std::max(x - 1, 0); nx <= std::min(x + 1, width - 1); ++nx) {
                    if (isColoured(nx, ny)) {
                        const std::uint32_t neighbour = at(nx, ny);
                        red += (neighbour >> 16U) & 0xFFU;
                        green += (neighbour >> 8U) & 0xFFU;
                        blue += neighbour & 0xFFU;
                        ++count;
                    }
                }
            }
            if (count > 0) {
                at(x, y) = ((red / count) << 16U) | ((green / count) << 8U) | (blue / count);
            }
        }
    }
}

}  // namespace

SDL_Texture* Image::On(SDL_Renderer* renderer) {
    if (!pixels_) {
        return nullptr;
    }
    if (!texture_ || texture_.renderer() != renderer) {
        texture_ = textureFromSurface(renderer, pixels_.get());
    }
    return texture_.get();
}

Image::Sized Image::At(SDL_Renderer* renderer, int width, int height) {
    SDL_Texture* const original = On(renderer);
    if (original == nullptr) {
        return Sized{};
    }
    if (width == area_.w && height == area_.h) {
        return Sized{original, &cut_};
    }
    int madeWidth = 0;
    int madeHeight = 0;
    if (stretched_ && stretched_.renderer() == renderer &&
        SDL_QueryTexture(stretched_.get(), nullptr, nullptr, &madeWidth, &madeHeight) == 0 &&
        madeWidth == width && madeHeight == height) {
        return Sized{stretched_.get(), &stretchedCut_};
    }
    stretched_.reset();
    if (SDL_RenderTargetSupported(renderer) != SDL_TRUE) {
        return Sized{};
    }
    Texture stretched = createTexture(renderer, SDL_TEXTUREACCESS_TARGET, width, height);
    const SurfacePtr texels(
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!stretched || !texels) {
        return Sized{};
    }
    // Copied unblended, so that every texel holds what the copy gives there, alpha and all, and
    // read back for where it is opaque.
    SDL_Texture* const screen = SDL_GetRenderTarget(renderer);
    SDL_SetTextureScaleMode(original, SDL_ScaleModeLinear);
    SDL_SetTextureBlendMode(original, SDL_BLENDMODE_NONE);
    const bool copied = SDL_SetRenderTarget(renderer, stretched.get()) == 0 &&
                        SDL_RenderCopy(renderer, original, nullptr, nullptr) == 0 &&
                        SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888,
                                             texels->pixels, texels->pitch) == 0;
    SDL_SetRenderTarget(renderer, screen);
    SDL_SetTextureBlendMode(original, SDL_BLENDMODE_BLEND);
    if (!copied) {
        return Sized{};
    }
    SDL_SetTextureBlendMode(stretched.get(), SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(stretched.get(), SDL_ScaleModeNearest);
    stretched_ = std::move(stretched);
    stretchedCut_ = cutOf(texels.get());
    return Sized{stretched_.get(), &stretchedCut_};
}

Image loadTexture(SDL_Renderer* renderer, const char* path) {
    const SurfacePtr loaded(IMG_Load(path));
    if (!loaded) {
        return Image{};
    }
    SurfacePtr pixels(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_ARGB8888, 0));
    if (!pixels) {
        return Image{};
    }
    bleedIntoTransparentPixels(pixels.get());
    Image image;
    image.texture_ = textureFromSurface(renderer, pixels.get());
    if (!image.texture_) {
        return Image{};
    }
    image.area_ = SDL_Rect{0, 0, pixels->w, pixels->h};
    image.cut_ = cutOf(pixels.get());
    image.pixels_ = std::move(pixels);
    return image;
}

std::vector<SDL_Rect> inkedBoxes(SDL_Surface* surface) {
    const SDL_PixelFormat& format = *surface->format;
    if (format.BytesPerPixel != 4 || format.Amask == 0 || SDL_MUSTLOCK(surface)) {
        return {SDL_Rect{0, 0, surface->w, surface->h}};
    }
    // Bands of 16 rows, each cut into runs of columns with ink, gaps narrower than 16 columns
    // bridged, each run shrunk to its inked rows: most of a text's transparent pixels (above and
    // below the letters, between the words) fall out for a few dozen boxes, each costing
    // llvmpipe about what copying a few hundred pixels does. The menu's title at 3840 x 2160
    // keeps 110,000 of its 459,000 pixels in 148 boxes.
    constexpr int band = 16;
    constexpr int bridged = 16;
    const auto inked = [&](int x, int y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(
            static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch);
        return (row[x] & format.Amask) != 0;
    };
    std::vector<SDL_Rect> boxes;
    std::vector<std::uint8_t> columns(static_cast<std::size_t>(surface->w));
    for (int top = 0; top < surface->h; top += band) {
        const int bottom = std::min(top + band, surface->h);
        for (int x = 0; x < surface->w; ++x) {
            columns[static_cast<std::size_t>(x)] = 0;
            for (int y = top; y < bottom && columns[static_cast<std::size_t>(x)] == 0; ++y) {
                columns[static_cast<std::size_t>(x)] = inked(x, y) ? 1 : 0;
            }
        }
        for (int left = 0; left < surface->w;) {
            if (columns[static_cast<std::size_t>(left)] == 0) {
                ++left;
                continue;
            }
            int right = left + 1;  // one past the run, gaps narrower than `bridged` within it
            for (int next = right; next < surface->w && next - right < bridged; ++next) {
                if (columns[static_cast<std::size_t>(next)] != 0) {
                    right = next + 1;
                }
            }
            const auto rowInked = [&](int y) {
                for (int x = left; x < right; ++x) {
                    if (inked(x, y)) {
                        return true;
                    }
                }
                return false;
            };
            int first = top;
            while (!rowInked(first)) {
                ++first;
            }
            int last = bottom - 1;
            while (!rowInked(last)) {
                --last;
            }
            boxes.push_back(SDL_Rect{left, first, right - left, last - first + 1});
            left = right;
        }
    }
    return boxes;
}

Cut cutOf(SDL_Surface* surface) {
    const SDL_PixelFormat& format = *surface->format;
    if (format.BytesPerPixel != 4 || format.Amask == 0 || SDL_MUSTLOCK(surface)) {
        return Cut{SDL_Rect{}, {SDL_Rect{0, 0, surface->w, surface->h}}};
    }
    const auto pixel = [surface](int x, int y) -> std::uint32_t& {
        return reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(surface->pixels) +
                                                y * surface->pitch)[x];
    };
    // The largest opaque rectangle, row by row: for each column how many opaque pixels stand on
    // it down to this row, and for each run of columns at least that tall the rectangle it
    // spans.
    Cut cut;
    std::vector<int> heights(static_cast<std::size_t>(surface->w) + 1, 0);
    std::vector<int> columns;
    std::int64_t largest = 0;
    for (int y = 0; y < surface->h; ++y) {
        for (int x = 0; x < surface->w; ++x) {
            const bool opaque = (pixel(x, y) & format.Amask) == format.Amask;
            heights[static_cast<std::size_t>(x)] =
                opaque ? heights[static_cast<std::size_t>(x)] + 1 : 0;
        }
        columns.clear();
        for (int x = 0; x <= surface->w; ++x) {
            while (!columns.empty() && heights[static_cast<std::size_t>(columns.back())] >=
                                           heights[static_cast<std::size_t>(x)]) {
                const int height = heights[static_cast<std::size_t>(columns.back())];
                columns.pop_back();
                const int left = columns.empty() ? 0 : columns.back() + 1;
                if (std::int64_t{height} * (x - left) > largest) {
                    largest = std::int64_t{height} * (x - left);
                    cut.opaque = SDL_Rect{left, y - height + 1, x - left, height};
                }
            }
            columns.push_back(x);
        }
    }
    // The rest by the boxes of its ink, read from a copy with the opaque rectangle left out.
    const SurfacePtr rest(SDL_ConvertSurfaceFormat(surface, format.format, 0));
    if (!rest) {
        return Cut{SDL_Rect{}, {SDL_Rect{0, 0, surface->w, surface->h}}};
    }
    SDL_FillRect(rest.get(), &cut.opaque, 0);
    // A box bridged across the rectangle would blend its pixels a second time: such a box is
    // cut into what lies above, below, left and right of it.
    const SDL_Rect& hole = cut.opaque;
    for (const SDL_Rect& box : inkedBoxes(rest.get())) {
        SDL_Rect inside{};
        if (!SDL_IntersectRect(&box, &hole, &inside)) {
            cut.blended.push_back(box);
            continue;
        }
        const std::array<SDL_Rect, 4> outside{
            SDL_Rect{box.x, box.y, box.w, inside.y - box.y},
            SDL_Rect{box.x, inside.y + inside.h, box.w, box.y + box.h - inside.y - inside.h},
            SDL_Rect{box.x, inside.y, inside.x - box.x, inside.h},
            SDL_Rect{inside.x + inside.w, inside.y, box.x + box.w - inside.x - inside.w, inside.h}};
        for (const SDL_Rect& part : outside) {
            if (part.w > 0 && part.h > 0) {
                cut.blended.push_back(part);
            }
        }
    }
    return cut;
}

}  // namespace meteorkeys
