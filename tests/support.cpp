/*
 * Runs the game's code against real SDL without a window and lets tests read back what was drawn.
 * A global environment starts the libraries once for the whole run. GameTest then gives each test
 * a new SoftwareScreen, publishes its renderer as applicationRenderer and undoes that afterwards.
 * The linker sends selected SDL and SDL_ttf calls to the __wrap_ functions at the end, which note
 * or refuse them and otherwise pass them on to the library. The classes DrawLog,
 * FailingOutputSize, FailingTextures and FailingTextRendering steer those wrappers through
 * file-wide variables, so their effect reaches the whole process and lasts as long as the object
 * does.
 */
#include "support.h"

#include <SDL_image.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>

#include "game.h"
#include "menu.h"
#include "random.h"
#include "sdl3_queue.h"
#include "session.h"
#include "state.h"

// Stands in the global namespace, where SDL_Color lives, so that argument-dependent lookup finds
// it from GoogleTest's templates. Alpha counts too.
bool operator==(const SDL_Color& a, const SDL_Color& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// GoogleTest calls this to show a colour in a failure message. The channels are widened to int
// because a std::uint8_t would be written to the stream as a character.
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
        // The path change comes first, and FAIL returns from SetUp, so no library is started from
        // the wrong directory.
        if (chdir(METEORKEYS_SOURCE_DIR) != 0) {
            FAIL() << "cannot enter the repository root " << METEORKEYS_SOURCE_DIR;
        }
        // The last argument of 0 keeps a value that is already in the environment, so a run can
        // still choose another driver from outside. Both must be set before SDL starts, since SDL
        // reads them when it picks a driver.
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0) << SDL_GetError();
        IMG_Init(IMG_INIT_PNG);
        ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
    }
    // Shuts down in the reverse order of SetUp, since the font and image libraries are built on
    // SDL.
    void TearDown() override {
        TTF_Quit();
        IMG_Quit();
        SDL_Quit();
    }
};

// The variable exists only for its initialiser, which registers the environment during static
// initialisation, before RUN_ALL_TESTS can start. GoogleTest takes ownership and deletes the
// object, so nothing here may.
[[maybe_unused]] ::testing::Environment* const librariesEnvironment =
    ::testing::AddGlobalTestEnvironment(new LibrariesEnvironment);

}  // namespace

// The renderer draws into the surface's memory, so surface_ has to be made first and destroyed
// last. The order in which the class declares the two members ensures both; swapping them there
// would break it.
SoftwareScreen::SoftwareScreen(int width, int height)
    : surface_(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888)),
      renderer_(SDL_CreateSoftwareRenderer(surface_.get())) {
    // A surface that could not be made ends here as well, because SDL makes no software renderer
    // over a null surface.
    if (!renderer_) {
        throw std::runtime_error(std::string("no software renderer: ") + SDL_GetError());
    }
    clear();
}

// SDL queues draw commands, and the surface holds their result only after a flush. A position off
// the screen adds a failure without stopping the test and returns a colour with all four channels
// 0, which differs from opaque black.
SDL_Color SoftwareScreen::pixel(int x, int y) const {
    SDL_RenderFlush(renderer_.get());
    if (x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) {
        ADD_FAILURE() << "pixel (" << x << ", " << y << ") is off the screen";
        return {};
    }
    // Rows are pitch bytes apart, which may be more than four times the width, so the row is found
    // in bytes before it is read as 32-bit pixels.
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

// The loop limits clip the area first, so pixel() is not asked for a position off the screen: an
// area with x = -3 and w = 10 is counted over columns 0 to 6.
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

// Flushes once and then reads the surface directly, unlike countPixels, which flushes for each
// pixel.
SDL_Rect SoftwareScreen::litBounds(SDL_Rect area, SDL_Color background) const {
    SDL_RenderFlush(renderer_.get());
    const int x0 = std::max(area.x, 0);
    const int y0 = std::max(area.y, 0);
    const int x1 = std::min(area.x + area.w, surface_->w);
    const int y1 = std::min(area.y + area.h, surface_->h);
    // The bounds start inside out, so that the first differing pixel sets all four. For an area
    // over columns 10 to 14, left starts at 15 and right at 9; differing pixels in columns 11 and
    // 13 bring them to 11 and 13, a width of 3.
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
            // Alpha is left out, so a pixel that differs from the background in alpha alone does
            // not count as lit.
            if (r != background.r || g != background.g || b != background.b) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    // With nothing lit in columns 10 to 14, right is still 9 and left 15. The empty result keeps
    // the corner that was asked for, even if that lies outside the screen.
    if (right < left) {
        return SDL_Rect{area.x, area.y, 0, 0};
    }
    return SDL_Rect{left, top, right - left + 1, bottom - top + 1};
}

// The copy has its own pixels, so a test can clear the screen, draw the same scene another way and
// compare the two.
SurfacePtr SoftwareScreen::snapshot() const {
    SDL_RenderFlush(renderer_.get());
    return SurfacePtr(SDL_DuplicateSurface(surface_.get()));
}

void SoftwareScreen::save(const std::string& path) const {
    SDL_RenderFlush(renderer_.get());
    IMG_SavePNG(surface_.get(), path.c_str());
}

// Compares whole 32-bit values, alpha included, so both surfaces must hold four bytes per pixel.
int differingPixels(SDL_Surface* a, SDL_Surface* b) {
    if (a->w != b->w || a->h != b->h || a->format->format != b->format->format) {
        // Pictures of unlike size or format count as different in every pixel of the first, so a
        // 40 by 30 picture gives 1200 and a check for 0 fails instead of reading past the smaller
        // one.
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

std::string describe(SDL_Rect r) {
    return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.w) +
           ", " + std::to_string(r.h) + ")";
}

SDL_Rect moved(SDL_Rect r, int dx, int dy) { return SDL_Rect{r.x + dx, r.y + dy, r.w, r.h}; }

// A text that cannot be measured adds a failure but does not stop the test.
int textWidth(TTF_Font* font, const std::string& text) {
    int width = 0;
    int height = 0;
    if (TTF_SizeUTF8(font, text.c_str(), &width, &height) != 0) {
        ADD_FAILURE() << "cannot measure \"" << text << "\": " << TTF_GetError();
    }
    return width;
}

// The label is drawn through applicationRenderer but read from `screen`, so `screen` must be the
// one whose renderer is the application's, as it is inside a GameTest.
SDL_Rect labelInk(SoftwareScreen& screen, Text& label) {
    screen.clear();
    label.Draw(applicationRenderer, 0, 0);
    const SDL_Rect ink = screen.litBounds(SDL_Rect{0, 0, label.Width(), label.Height()});
    screen.clear();
    return ink;
}

::testing::AssertionResult labelShows(SoftwareScreen& screen, std::optional<Text>& label,
                                      const std::string& text, int fontSize) {
    // A missing label or texture is reported as a failed assertion before anything is
    // dereferenced, so callers need not check first.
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
    // Sizes are compared first: the pixel loop below walks both pictures with one width and
    // height, and the second is placed by that height.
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
            // With a height of 30, the label's pixel (4, 5) is compared with the reference's pixel
            // at (4, 35).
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

// Steps a copy of the old engine forward until its whole state equals that of the game's engine,
// so neither `before` nor the game's generator is disturbed. An unchanged generator gives 0 and
// one number drawn gives 1. The test comes before the step and the loop includes `limit`, so
// exactly `limit` draws are still recognised.
std::int64_t drawsSince(const std::mt19937_64& before, std::int64_t limit) {
    std::mt19937_64 walker = before;
    for (std::int64_t draws = 0; draws <= limit; ++draws) {
        if (walker == randomEngine()) {
            return draws;
        }
        walker();
    }
    return -1;
}

namespace {

// Every field, floats compared exactly: the fast paths must not change a single bit.
std::string particleDifference(const Particle& actual, const Particle& expected) {
    std::ostringstream out;
    // Takes each pair by value with its own types, so one lambda serves bools, integers and
    // floats. Writing !(a == e) also reports a NaN, which equals nothing, and the unary plus makes
    // byte-sized values print as numbers. An empty string at the end means that no field differed.
    auto field = [&out](const char* name, auto a, auto e) {
        if (!(a == e)) {
            out << name << " is " << +a << " instead of " << +e << "; ";
        }
    };
    field("rectangle.x", actual.rectangle.x, expected.rectangle.x);
    field("rectangle.y", actual.rectangle.y, expected.rectangle.y);
    field("rectangle.w", actual.rectangle.w, expected.rectangle.w);
    field("rectangle.h", actual.rectangle.h, expected.rectangle.h);
    field("alive", actual.alive, expected.alive);
    field("aliveTime", actual.aliveTime, expected.aliveTime);
    field("timeLeft", actual.timeLeft, expected.timeLeft);
    field("red", actual.red, expected.red);
    field("green", actual.green, expected.green);
    field("blue", actual.blue, expected.blue);
    field("originX", actual.originX, expected.originX);
    field("originY", actual.originY, expected.originY);
    field("currentX", actual.currentX, expected.currentX);
    field("currentY", actual.currentY, expected.currentY);
    field("velocityX", actual.velocityX, expected.velocityX);
    field("velocityY", actual.velocityY, expected.velocityY);
    return out.str();
}

}  // namespace

::testing::AssertionResult sameParticles(const char* what, const std::vector<Particle>& actual,
                                         const std::vector<Particle>& expected) {
    // Must come before the loop, which uses the index of one list in the other.
    if (actual.size() != expected.size()) {
        return ::testing::AssertionFailure()
               << what << " has " << actual.size() << " particles instead of " << expected.size();
    }
    for (std::size_t i = 0; i < actual.size(); ++i) {
        const std::string difference = particleDifference(actual[i], expected[i]);
        if (!difference.empty()) {
            return ::testing::AssertionFailure() << what << " particle " << i << ": " << difference;
        }
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult sameExplosion(const ExplosionParticleEffect& actual,
                                         const ExplosionParticleEffect& expected) {
    // All three comparisons are made before the loop starts, and the first failure in this order
    // is returned. Only the particles are compared; timeLeft is not looked at.
    for (auto result :
         {sameParticles("white", actual.whiteParticles, expected.whiteParticles),
          sameParticles("yellow", actual.yellowParticles, expected.yellowParticles),
          sameParticles("orange", actual.orangeParticles, expected.orangeParticles)}) {
        if (!result) {
            return result;
        }
    }
    return ::testing::AssertionSuccess();
}

// Copies just what drawing the burst one by one needs; anything else in the copy stays as the
// default constructor left it.
ExplosionParticleEffect copyOfParticles(const ExplosionParticleEffect& explosion) {
    ExplosionParticleEffect copy;
    copy.whiteParticles = explosion.whiteParticles;
    copy.yellowParticles = explosion.yellowParticles;
    copy.orangeParticles = explosion.orangeParticles;
    copy.timeLeft = explosion.timeLeft;
    return copy;
}

void drawParticlesOneByOne(SDL_Renderer* renderer, std::vector<Particle>& particles,
                           bool onlyAlive) {
    for (Particle& particle : particles) {
        if (!onlyAlive || particle.IsAlive()) {
            particle.Draw(renderer);
        }
    }
}

// The order decides the picture wherever squares overlap: white is drawn last and so ends on top.
void drawBurstOneByOne(SDL_Renderer* renderer, ExplosionParticleEffect& explosion) {
    if (explosion.IsExpired()) {
        return;
    }
    drawParticlesOneByOne(renderer, explosion.orangeParticles, true);
    drawParticlesOneByOne(renderer, explosion.yellowParticles, true);
    drawParticlesOneByOne(renderer, explosion.whiteParticles, true);
}

void drawBeamOneByOne(SDL_Renderer* renderer, JetBeamParticleEffect& beam) {
    drawParticlesOneByOne(renderer, beam.orangeParticles, false);
    drawParticlesOneByOne(renderer, beam.yellowParticles, false);
}

ScratchDirectory::ScratchDirectory(std::initializer_list<std::string> assets) {
    namespace fs = std::filesystem;
    // Has to be read before the directory changes: the assets are copied from here, and the
    // destructor returns here.
    previous_ = fs::current_path().string();
    // mkdtemp writes the chosen name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char scratch[] = "/tmp/meteorkeys-scratch-XXXXXX";
    if (mkdtemp(scratch) == nullptr) {
        throw std::runtime_error("cannot make a scratch directory");
    }
    scratch_ = scratch;
    for (const std::string& asset : assets) {
        // Makes the asset's folders first, since copy_file creates none. A missing asset makes
        // copy_file throw, and so does one listed twice, because it does not overwrite.
        fs::create_directories((fs::path(scratch_) / asset).parent_path());
        fs::copy_file(fs::path(previous_) / asset, fs::path(scratch_) / asset);
    }
    // Comes last, so that an exception from the copying above leaves the process in its old
    // directory.
    fs::current_path(scratch_);
}

// Uses the overloads that take an error code, because an exception leaving a destructor would end
// the whole test run. The process leaves the directory before deleting it; a failed deletion is
// not reported.
ScratchDirectory::~ScratchDirectory() {
    std::error_code error;
    std::filesystem::current_path(previous_, error);
    if (error) {
        ADD_FAILURE() << "cannot return to " << previous_;
    }
    std::filesystem::remove_all(scratch_, error);
}

// Events left in the queue by an earlier test are dropped first. The renderer is published before
// fitToScreen runs, and seeding comes last, so numbers drawn during the set-up do not shift the
// sequence a test sees.
void GameTest::SetUp() {
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    screen_ = std::make_unique<SoftwareScreen>();
    resetAllState();
    applicationRenderer = screen_->renderer();
    fitToScreen();
    seedRandom(testSeed);
}

void GameTest::TearDown() {
    // Everything that holds a texture lets go before the renderer does.
    resetAllState();
    // Cleared before the screen goes, so that the global does not point at a destroyed renderer
    // between tests.
    applicationRenderer = nullptr;
    screen_.reset();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

namespace {
struct Fill {
    SDL_Rect rectangle;
    SDL_Color color;
};
// One flag and one list serve the whole process, so DrawLogs do not nest: the end of an inner one
// also stops and empties the outer one.
bool logging = false;
std::vector<Fill> loggedFills;

// Called before the fill is passed on to SDL. It reads the renderer's current draw colour, which
// is the colour that fill will use.
void noteFill(SDL_Renderer* renderer, const SDL_Rect* rectangle) {
    if (!logging) {
        return;
    }
    Fill fill{{}, {}};
    if (rectangle != nullptr) {
        fill.rectangle = *rectangle;
    } else {
        // A null rectangle means the whole target. This call goes through the wrapper below as
        // well, so while a FailingOutputSize lives, such a fill is noted with width and height 0.
        SDL_GetRendererOutputSize(renderer, &fill.rectangle.w, &fill.rectangle.h);
    }
    SDL_GetRenderDrawColor(renderer, &fill.color.r, &fill.color.g, &fill.color.b, &fill.color.a);
    loggedFills.push_back(fill);
}
}  // namespace

DrawLog::DrawLog() {
    loggedFills.clear();
    logging = true;
}

DrawLog::~DrawLog() {
    logging = false;
    loggedFills.clear();
}

// Alpha has to match too. Clearing the screen goes through SDL_RenderClear, which is not wrapped,
// so it does not show up here.
std::vector<SDL_Rect> DrawLog::fills(SDL_Color color) const {
    std::vector<SDL_Rect> found;
    for (const Fill& fill : loggedFills) {
        if (fill.color == color) {
            found.push_back(fill.rectangle);
        }
    }
    return found;
}

// The event starts zeroed and only these fields are set, so the scancode and the modifiers stay 0.
SDL_Event keyDownEvent(SDL_Keycode key, bool repeat) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.repeat = repeat ? 1 : 0;
    event.key.keysym.sym = key;
    return event;
}

SDL_Event keyUpEvent(SDL_Keycode key) {
    SDL_Event event{};
    event.type = SDL_KEYUP;
    event.key.state = SDL_RELEASED;
    event.key.keysym.sym = key;
    return event;
}

// SDL_PushEvent returns 1 only when the event was queued; 0 means an event filter dropped it. A
// failed ASSERT returns from this function alone, so the calling test runs on with the failure
// recorded.
void pushEvent(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }

void pushKey(SDL_Keycode key, bool repeat) { pushEvent(keyDownEvent(key, repeat)); }

void pushKeyUp(SDL_Keycode key) { pushEvent(keyUpEvent(key)); }

void pushQuit() {
    SDL_Event event{};
    event.type = SDL_QUIT;
    pushEvent(event);
}

// SDL's key codes for lower-case letters are their ASCII codes, so 'a' becomes SDLK_a, 97.
// Capitals have no key codes of their own. No key-up or text-input event is sent along.
void pushLetters(const std::string& letters) {
    for (const char letter : letters) {
        pushKey(static_cast<SDL_Keycode>(letter));
    }
}

// Asks the library that is loaded at run time, not the headers the tests were built with. Patch 50
// counts as sdl2-compat and patch 49 does not.
bool onSdl2Compat() {
    SDL_version version{};
    SDL_GetVersion(&version);
    return version.major == 2 && version.patch >= 50;
}

::testing::AssertionResult pushTextInput(const std::string& text) {
    if (onSdl2Compat()) {
        // SDL 3's event points at its text until the event is read: every text stays for the run.
        static std::set<std::string> texts;
        // A std::set keeps its elements in place as others are added, so pointers handed out
        // earlier stay valid. A text sent before reuses its stored copy. The call returns null on
        // success and the reason otherwise.
        if (const char* why = pushSdl3TextInput(texts.insert(text).first->c_str())) {
            return ::testing::AssertionFailure()
                   << "text input \"" << text << "\" on sdl2-compat: " << why;
        }
        return ::testing::AssertionSuccess();
    }
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    // SDL 2 keeps the text inside the event, in an array of fixed size: a longer text is cut to
    // fit and still terminated.
    SDL_strlcpy(event.text.text, text.c_str(), sizeof event.text.text);
    if (SDL_PushEvent(&event) != 1) {
        return ::testing::AssertionFailure() << "text input \"" << text << "\": " << SDL_GetError();
    }
    return ::testing::AssertionSuccess();
}

// activateMenuItem takes no argument, so the menu state it is to act on has to be set first.
void GameTest::startNewGame() {
    menuItemSelected = 0;
    mainMenu = true;
    activateMenuItem();
}

std::shared_ptr<Asteroid> GameTest::makeAsteroid(const std::string& word, float x, float y,
                                                 float velocity) {
    auto asteroid = NewAsteroid(x, y, velocity, 1);
    asteroid->word = word;
    // Must follow the change of the word, so that it works from the chosen one.
    asteroid->updateWordTexture();
    return asteroid;
}

// The returned pointer and the game's list refer to the same asteroid, so a test can go on
// examining it after the game has dropped it from the list.
std::shared_ptr<Asteroid> GameTest::addAsteroid(Game& game, const std::string& word, float x,
                                                float y, float velocity) {
    auto asteroid = makeAsteroid(word, x, y, velocity);
    game.asteroids.push_back(asteroid);
    return asteroid;
}

namespace {
// Plain flags, not counters: when two objects of the same failing class overlap, the first to be
// destroyed ends the failure for both.
bool outputSizeFails = false;
bool texturesFail = false;
bool textRendersFail = false;
std::int64_t textRenders = 0;
}  // namespace

FailingOutputSize::FailingOutputSize() { outputSizeFails = true; }
FailingOutputSize::~FailingOutputSize() { outputSizeFails = false; }

bool failOutputSize() { return outputSizeFails; }

FailingTextures::FailingTextures() { texturesFail = true; }
FailingTextures::~FailingTextures() { texturesFail = false; }

bool failTextures() { return texturesFail; }

FailingTextRendering::FailingTextRendering() { textRendersFail = true; }
FailingTextRendering::~FailingTextRendering() { textRendersFail = false; }

bool failTextRenders() { return textRendersFail; }

std::int64_t textsRendered() { return textRenders; }
void noteTextRender() { ++textRenders; }

}  // namespace meteorkeys::testing

// The test binary is linked with --wrap for these, so every fill, every query of the output
// size, every new blank texture and every text rendered, from the game's library and from the
// tests, passes through here on its way to SDL.
extern "C" {

// The linker binds a __real_ name to the library's own function. The C linkage of this block keeps
// both names unmangled, which --wrap needs to match them.
SDL_Surface* __real_TTF_RenderUTF8_Blended(TTF_Font*, const char*, SDL_Color);

SDL_Surface* __wrap_TTF_RenderUTF8_Blended(TTF_Font* font, const char* text, SDL_Color color) {
    // Counted before the failure check, so a refused render is included in textsRendered().
    meteorkeys::testing::noteTextRender();
    if (meteorkeys::testing::failTextRenders()) {
        TTF_SetError("no memory for the text");
        return nullptr;
    }
    return __real_TTF_RenderUTF8_Blended(font, text, color);
}

int __real_SDL_GetRendererOutputSize(SDL_Renderer*, int*, int*);

int __wrap_SDL_GetRendererOutputSize(SDL_Renderer* renderer, int* width, int* height) {
    if (meteorkeys::testing::failOutputSize()) {
        // SDL_SetError returns -1, so the caller sees the same result as from a real failure, with
        // width and height left untouched.
        return SDL_SetError("the renderer's output is gone");
    }
    return __real_SDL_GetRendererOutputSize(renderer, width, height);
}

SDL_Texture* __real_SDL_CreateTexture(SDL_Renderer*, Uint32, int, int, int);

// Catches direct calls only. SDL_CreateTextureFromSurface makes its texture inside SDL, so it
// still works while a FailingTextures lives.
SDL_Texture* __wrap_SDL_CreateTexture(SDL_Renderer* renderer, Uint32 format, int access, int width,
                                      int height) {
    if (meteorkeys::testing::failTextures()) {
        SDL_SetError("out of graphics memory");
        return nullptr;
    }
    return __real_SDL_CreateTexture(renderer, format, access, width, height);
}

int __real_SDL_RenderFillRect(SDL_Renderer*, const SDL_Rect*);
int __real_SDL_RenderFillRects(SDL_Renderer*, const SDL_Rect*, int);
int __real_SDL_RenderDrawPoints(SDL_Renderer*, const SDL_Point*, int);

int __wrap_SDL_RenderFillRect(SDL_Renderer* renderer, const SDL_Rect* rectangle) {
    meteorkeys::testing::noteFill(renderer, rectangle);
    return __real_SDL_RenderFillRect(renderer, rectangle);
}

// Noted one by one, so a log looks the same whether the rectangles were filled in one call or in
// many.
int __wrap_SDL_RenderFillRects(SDL_Renderer* renderer, const SDL_Rect* rectangles, int count) {
    for (int i = 0; i < count; ++i) {
        meteorkeys::testing::noteFill(renderer, &rectangles[i]);
    }
    return __real_SDL_RenderFillRects(renderer, rectangles, count);
}

int __wrap_SDL_RenderDrawPoints(SDL_Renderer* renderer, const SDL_Point* points, int count) {
    for (int i = 0; i < count; ++i) {
        // A point at (5, 7) is noted as the fill {5, 7, 1, 1}, so squares drawn as points can be
        // checked in the same way as filled ones.
        const SDL_Rect pixel{points[i].x, points[i].y, 1, 1};
        meteorkeys::testing::noteFill(renderer, &pixel);
    }
    return __real_SDL_RenderDrawPoints(renderer, points, count);
}

}  // extern "C"
