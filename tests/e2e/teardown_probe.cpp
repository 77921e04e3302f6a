// Preloaded into the real game by asan_teardown.sh. It sits between the game and SDL and
// records the order in which the game lets go of textures, fonts and surfaces at the end of a
// run: nothing may be released after the renderer is destroyed or the libraries are shut down.
// SDL's own internal calls do not pass through here, so the renderer destroying its remaining
// textures is not mistaken for the game doing it.
//
// It also keeps every shared library loaded until the process ends. SDL unloads the OpenGL
// driver at shutdown, and LeakSanitizer, which checks after that, could then neither name the
// driver in its reports nor see the driver's own references to its memory.

#include <SDL.h>
#include <SDL_ttf.h>
#include <dlfcn.h>

#include <cstdio>

namespace {

bool rendererDestroyed = false;
bool ttfShutDown = false;
bool sdlShutDown = false;
long texturesCreated = 0;
long texturesReleased = 0;
long texturesLeftToRenderer = -1;
long fontsOpened = 0;
long fontsClosed = 0;
long lateReleases = 0;

template <typename Function>
Function real(Function, const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

void late(const char* what, const char* after) {
    ++lateReleases;
    std::fprintf(stderr, "teardown probe: %s called after %s\n", what, after);
}

// The first event after which a texture may no longer be released by hand.
const char* textureDeadline() {
    if (rendererDestroyed) {
        return "SDL_DestroyRenderer";
    }
    return sdlShutDown ? "SDL_Quit" : nullptr;
}

struct Report {
    ~Report() {
        std::fprintf(stderr,
                     "teardown probe: %ld textures created, %ld released by the game, %ld left to "
                     "the renderer; %ld fonts opened, %ld closed; renderer destroyed: %s; %ld late "
                     "releases\n",
                     texturesCreated, texturesReleased, texturesLeftToRenderer, fontsOpened,
                     fontsClosed, rendererDestroyed ? "yes" : "no", lateReleases);
    }
} report;

}  // namespace

extern "C" {

int dlclose(void*) { return 0; }

SDL_Texture* SDL_CreateTextureFromSurface(SDL_Renderer* renderer, SDL_Surface* surface) {
    static const auto next = real(&SDL_CreateTextureFromSurface, "SDL_CreateTextureFromSurface");
    SDL_Texture* texture = next(renderer, surface);
    texturesCreated += texture != nullptr ? 1 : 0;
    return texture;
}

SDL_Texture* SDL_CreateTexture(SDL_Renderer* renderer, Uint32 format, int access, int w, int h) {
    static const auto next = real(&SDL_CreateTexture, "SDL_CreateTexture");
    SDL_Texture* texture = next(renderer, format, access, w, h);
    texturesCreated += texture != nullptr ? 1 : 0;
    return texture;
}

void SDL_DestroyTexture(SDL_Texture* texture) {
    static const auto next = real(&SDL_DestroyTexture, "SDL_DestroyTexture");
    if (texture != nullptr) {
        if (const char* deadline = textureDeadline()) {
            late("SDL_DestroyTexture", deadline);
        }
        ++texturesReleased;
    }
    next(texture);
}

void SDL_DestroyRenderer(SDL_Renderer* renderer) {
    static const auto next = real(&SDL_DestroyRenderer, "SDL_DestroyRenderer");
    if (sdlShutDown) {
        late("SDL_DestroyRenderer", "SDL_Quit");
    }
    texturesLeftToRenderer = texturesCreated - texturesReleased;
    rendererDestroyed = true;
    next(renderer);
}

void SDL_FreeSurface(SDL_Surface* surface) {
    static const auto next = real(&SDL_FreeSurface, "SDL_FreeSurface");
    if (surface != nullptr && sdlShutDown) {
        late("SDL_FreeSurface", "SDL_Quit");
    }
    next(surface);
}

TTF_Font* TTF_OpenFont(const char* file, int size) {
    static const auto next = real(&TTF_OpenFont, "TTF_OpenFont");
    TTF_Font* font = next(file, size);
    fontsOpened += font != nullptr ? 1 : 0;
    return font;
}

void TTF_CloseFont(TTF_Font* font) {
    static const auto next = real(&TTF_CloseFont, "TTF_CloseFont");
    if (font != nullptr) {
        if (ttfShutDown) {
            late("TTF_CloseFont", "TTF_Quit");
        }
        ++fontsClosed;
    }
    next(font);
}

void TTF_Quit(void) {
    static const auto next = real(&TTF_Quit, "TTF_Quit");
    ttfShutDown = true;
    next();
}

void SDL_Quit(void) {
    static const auto next = real(&SDL_Quit, "SDL_Quit");
    if (!rendererDestroyed) {
        std::fprintf(stderr, "teardown probe: SDL_Quit called with the renderer still there\n");
    }
    sdlShutDown = true;
    next();
}

}  // extern "C"
