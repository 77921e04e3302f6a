#include "fonts.h"

#include <utility>

#include "fatal.h"

namespace meteorkeys {

namespace {
std::int64_t fontsOpen = 0;
}  // namespace

void FontDeleter::operator()(TTF_Font* font) const {
    TTF_CloseFont(font);
    --fontsOpen;
}

FontPtr adoptFont(TTF_Font* font) {
    if (font != nullptr) {
        ++fontsOpen;
    }
    return FontPtr(font);
}

std::int64_t openFontCount() { return fontsOpen; }

Font::Font(std::string path, int size, FontPtr layout) {
    if (layout) {
        face_ = std::make_shared<Face>();
        face_->path = std::move(path);
        face_->size = size;
        face_->layout = std::move(layout);
    }
}

TTF_Font* Font::OpenForScreen(const Viewport& screen) const {
    if (!face_) {
        return nullptr;
    }
    Face& face = *face_;
    const int wanted = screen.PointSize(face.size);
    if (wanted == face.size) {
        face.raster.reset();  // back on a screen of the layout's size
        face.rasterSize = 0;
        return face.layout.get();
    }
    if (face.rasterSize != wanted) {
        face.raster = adoptFont(TTF_OpenFont(face.path.c_str(), wanted));
        face.rasterSize = face.raster ? wanted : 0;
    }
    return face.raster.get();
}

Font openFont(const char* path, int size) {
    FontPtr font = adoptFont(TTF_OpenFont(path, size));
    if (!font) {
        failOnMissingAsset("cannot open the font", path, TTF_GetError());
    }
    return Font(path, size, std::move(font));
}

SurfacePtr renderBlended(TTF_Font* font, const std::string& text, SDL_Color color) {
    if (font == nullptr) {
        return nullptr;
    }
    SurfacePtr surface(TTF_RenderUTF8_Blended(font, text.c_str(), color));
    // sdl2-compat before 2.32.64 (Debian 13 has 2.32.54) frees the pixels SDL_ttf allocates for
    // a text only once the surface has been handed to SDL in some call: a surface that never
    // meets SDL, as when its texture cannot be made, leaves its pixels behind when it is freed.
    // Locked and unlocked here, every text's surface meets SDL once, whatever becomes of it.
    if (surface && SDL_LockSurface(surface.get()) == 0) {
        SDL_UnlockSurface(surface.get());
    }
    return surface;
}

}  // namespace meteorkeys
