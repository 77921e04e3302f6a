#include "support.h"

#include <SDL_image.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "game.h"
#include "menu.h"
#include "random.h"
#include "session.h"
#include "state.h"

bool operator==(const SDL_Color& a, const SDL_Color& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

void PrintTo(const SDL_Color& color, std::ostream* out) {
    *out << "(" << int{color.r} << ", " << int{color.g} << ", " << int{color.b} << ", "
         << int{color.a} << ")";
}

namespace meteorkeys::testing {

namespace {

// The libraries stay up for the whole test run, as they do for the whole game; tests run from
// the repository root so that the game's relative asset paths resolve.
class LibrariesEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        if (chdir(METEORKEYS_SOURCE_DIR) != 0) {
            FAIL() << "cannot enter the repository root " << METEORKEYS_SOURCE_DIR;
        }
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0) << SDL_GetError();
        IMG_Init(IMG_INIT_PNG);
        ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
    }
    void TearDown() override {
        TTF_Quit();
        IMG_Quit();
        SDL_Quit();
    }
};

[[maybe_unused]] ::testing::Environment* const librariesEnvironment =
    ::testing::AddGlobalTestEnvironment(new LibrariesEnvironment);

}  // namespace

SoftwareScreen::SoftwareScreen(int width, int height)
    : surface_(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888)),
      renderer_(SDL_CreateSoftwareRenderer(surface_.get())) {
    if (!renderer_) {
        throw std::runtime_error(std::string("no software renderer: ") + SDL_GetError());
    }
    clear();
}

SDL_Color SoftwareScreen::pixel(int x, int y) const {
    SDL_RenderFlush(renderer_.get());
    if (x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) {
        ADD_FAILURE() << "pixel (" << x << ", " << y << ") is off the screen";
        return {};
    }
    const auto* row = static_cast<const std::uint8_t*>(surface_->pixels) + y * surface_->pitch;
    const std::uint32_t value = reinterpret_cast<const std::uint32_t*>(row)[x];
    SDL_Color color;
    SDL_GetRGBA(value, surface_->format, &color.r, &color.g, &color.b, &color.a);
    return color;
}

void SoftwareScreen::clear(SDL_Color color) {
    SDL_SetRenderDrawColor(renderer_.get(), color.r, color.g, color.b, color.a);
    SDL_RenderClear(renderer_.get());
    SDL_RenderFlush(renderer_.get());
}

int SoftwareScreen::countPixels(SDL_Rect area, SDL_Color color) const {
    int count = 0;
    for (int y = std::max(area.y, 0); y < std::min(area.y + area.h, surface_->h); ++y) {
        for (int x = std::max(area.x, 0); x < std::min(area.x + area.w, surface_->w); ++x) {
            if (pixel(x, y) == color) {
                ++count;
            }
        }
    }
    return count;
}

SDL_Rect SoftwareScreen::litBounds(SDL_Rect area, SDL_Color background) const {
    SDL_RenderFlush(renderer_.get());
    const int x0 = std::max(area.x, 0);
    const int y0 = std::max(area.y, 0);
    const int x1 = std::min(area.x + area.w, surface_->w);
    const int y1 = std::min(area.y + area.h, surface_->h);
    int left = x1;
    int top = y1;
    int right = x0 - 1;
    int bottom = y0 - 1;
    for (int y = y0; y < y1; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(
            static_cast<const std::uint8_t*>(surface_->pixels) + y * surface_->pitch);
        for (int x = x0; x < x1; ++x) {
            std::uint8_t r = 0;
            std::uint8_t g = 0;
            std::uint8_t b = 0;
            SDL_GetRGB(row[x], surface_->format, &r, &g, &b);
            if (r != background.r || g != background.g || b != background.b) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    if (right < left) {
        return SDL_Rect{area.x, area.y, 0, 0};
    }
    return SDL_Rect{left, top, right - left + 1, bottom - top + 1};
}

SurfacePtr SoftwareScreen::snapshot() const {
    SDL_RenderFlush(renderer_.get());
    return SurfacePtr(SDL_DuplicateSurface(surface_.get()));
}

void SoftwareScreen::save(const std::string& path) const {
    SDL_RenderFlush(renderer_.get());
    IMG_SavePNG(surface_.get(), path.c_str());
}

int differingPixels(SDL_Surface* a, SDL_Surface* b) {
    if (a->w != b->w || a->h != b->h || a->format->format != b->format->format) {
        return a->w * a->h;
    }
    int count = 0;
    for (int y = 0; y < a->h; ++y) {
        const auto* rowA = reinterpret_cast<const std::uint32_t*>(
            static_cast<const std::uint8_t*>(a->pixels) + y * a->pitch);
        const auto* rowB = reinterpret_cast<const std::uint32_t*>(
            static_cast<const std::uint8_t*>(b->pixels) + y * b->pitch);
        for (int x = 0; x < a->w; ++x) {
            count += rowA[x] != rowB[x] ? 1 : 0;
        }
    }
    return count;
}

EmptyWorkingDirectory::EmptyWorkingDirectory() {
    char* here = getcwd(nullptr, 0);
    if (here == nullptr) {
        throw std::runtime_error("cannot read the working directory");
    }
    previous_ = here;
    std::free(here);
    char scratch[] = "/tmp/meteorkeys-empty-XXXXXX";
    if (mkdtemp(scratch) == nullptr || chdir(scratch) != 0) {
        throw std::runtime_error("cannot enter an empty scratch directory");
    }
    scratch_ = scratch;
}

EmptyWorkingDirectory::~EmptyWorkingDirectory() {
    if (chdir(previous_.c_str()) != 0) {
        ADD_FAILURE() << "cannot return to " << previous_;
    }
    rmdir(scratch_.c_str());
}

void GameTest::SetUp() {
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    screen_ = std::make_unique<SoftwareScreen>();
    resetAllState();
    applicationRenderer = screen_->renderer();
    seedRandom(testSeed);
}

void GameTest::TearDown() {
    // Everything that holds a texture lets go before the renderer does.
    resetAllState();
    applicationRenderer = nullptr;
    screen_.reset();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

void GameTest::pushEvent(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }

void GameTest::pushKey(SDL_Keycode key, bool repeat) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.repeat = repeat ? 1 : 0;
    event.key.keysym.sym = key;
    pushEvent(event);
}

void GameTest::pushKeyUp(SDL_Keycode key) {
    SDL_Event event{};
    event.type = SDL_KEYUP;
    event.key.state = SDL_RELEASED;
    event.key.keysym.sym = key;
    pushEvent(event);
}

void GameTest::pushQuit() {
    SDL_Event event{};
    event.type = SDL_QUIT;
    pushEvent(event);
}

void GameTest::startNewGame() {
    menuItemSelected = 0;
    mainMenu = true;
    activateMenuItem();
}

std::shared_ptr<Asteroid> GameTest::makeAsteroid(const std::string& word, float x, float y,
                                                 float velocity) {
    auto asteroid = NewAsteroid(x, y, velocity, 1);
    asteroid->word = word;
    asteroid->updateWordTexture();
    return asteroid;
}

}  // namespace meteorkeys::testing
