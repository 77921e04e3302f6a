// What a frame of the game costs on the real accelerated renderer, as a multiple of the cheapest
// frame the screen allows: a bare clear-and-present loop measured in the same run. Run it under
// a display (see `make bench`); every scene is driven in-process through the game's own frame
// function with scripted key presses.
//
// The game scenes hold the clock still while they are measured (every frame after the first has
// a delta time of 0), so that every iteration sees the same asteroids at the same places and the
// same explosions still alive; all updates and draws still run in full, since nothing in them
// depends on the delta being non-zero except how far things move. One scene moves its live
// explosions in every frame, for what a burst costs when its picture changes.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "allocations.h"
#include "app.h"
#include "fatal.h"
#include "game.h"
#include "hud.h"
#include "menu.h"
#include "particles.h"
#include "random.h"
#include "render_counts.h"
#include "session.h"
#include "startup.h"
#include "state.h"
#include "stats.h"
#include "typing.h"

namespace meteorkeys::bench {
namespace {

constexpr std::uint64_t sceneSeed = 20261216;

// ---- The scenes ----

Application application;
std::uint32_t clockNow = 0;

void pushKey(SDL_Keycode key) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = key;
    SDL_PushEvent(&event);
}

void frameAt(std::uint32_t now) {
    clockNow = now;
    application.Frame(now);
}

// The program as it is right after start-up: menu labels rendered, stars in place.
void freshStart() {
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    resetAllState();
    fitToScreen();
    seedRandom(sceneSeed);
    application = NewApplication();
    createMainMenu();
    mainMenu = true;
    gameOver = false;
    applicationRunning = true;
    clockNow = 1000;
    application.lastTime = clockNow;
}

void menuScene() {
    freshStart();
    for (int i = 0; i < 10; ++i) {
        frameAt(clockNow + 16);
    }
}

// Return on "New Game", then seven seconds of play in one-second frames: three asteroids on
// their way down, the level announcement gone.
void levelOneScene() {
    freshStart();
    pushKey(SDLK_RETURN);
    frameAt(clockNow + 16);
    for (int i = 0; i < 7; ++i) {
        frameAt(clockNow + 1000);
    }
}

// Level 20 with its whole wave of two dozen labelled asteroids spread down the screen, plus
// destroyed asteroids whose explosions are `live` (100 ms into their 250) or `inert` (over).
// A real wave holds at most its own 24 asteroids, so this is a little busier than play can get.
// The inert ones come last in the list and are also kept in `inertAsteroids`, so that a frame
// with them and a frame without them can be taken in turns on one scene.
std::vector<std::shared_ptr<Asteroid>> inertAsteroids;
std::vector<std::shared_ptr<Asteroid>> liveAsteroids;

void levelTwentyScene(int live, int inert) {
    levelOneScene();
    while (currentGame->level < 20) {
        currentGame->goToNextLevel();
    }
    // A frame as long as the level announcement lasts: it shows once and is gone.
    frameAt(clockNow + static_cast<std::uint32_t>(levelTimeToShow));
    while (currentGame->asteroidsLeftToSpawn > 0) {
        currentGame->spawnNextAsteroid();
    }
    for (std::size_t i = 0; i < currentGame->asteroids.size(); ++i) {
        currentGame->asteroids[i]->y = 40.0f + 38.0f * static_cast<float>(i);
    }
    inertAsteroids.clear();
    liveAsteroids.clear();
    for (int i = 0; i < live + inert; ++i) {
        const auto x = static_cast<float>(random(ScreenWidth - 512) + 64);
        const auto y = static_cast<float>(random(800) + 100);
        auto asteroid = NewAsteroid(x, y, currentGame->asteroidVelocity, currentGame->level);
        asteroid->Destroy();
        asteroid->explosion->Update(i < inert ? 250.0f : 100.0f);
        if (i < inert) {
            inertAsteroids.push_back(asteroid);
        } else {
            liveAsteroids.push_back(asteroid);
            currentGame->asteroids.push_back(std::move(asteroid));
        }
    }
    currentGame->asteroids.insert(currentGame->asteroids.end(), inertAsteroids.begin(),
                                  inertAsteroids.end());
    frameAt(clockNow);
}

// Takes a group of destroyed asteroids that ends the wave's list out of it, or puts it back,
// without allocating (the list keeps its capacity).
void showAtEnd(const std::vector<std::shared_ptr<Asteroid>>& group, bool shown) {
    auto& asteroids = currentGame->asteroids;
    const bool present = !group.empty() && asteroids.back() == group.back();
    if (shown && !present) {
        asteroids.insert(asteroids.end(), group.begin(), group.end());
    } else if (!shown && present) {
        asteroids.resize(asteroids.size() - group.size());
    }
}

// Live bursts that move in every timed frame. The clock of the other scenes stands still, so
// their bursts show the same picture frame after frame; here each timed frame advances the live
// bursts by a frame's delta, and the untimed preparation puts them back first, in turns to
// 100 ms and to 100 ms plus that delta into their life: every frame starts from the picture
// the last one drew and moves on to another. The rest of the scene holds still, so that it
// differs from the busy scene by the bursts' moving alone.
constexpr float movingBurstDelta = 4.0f;

struct BurstState {
    std::vector<Particle> white;
    std::vector<Particle> yellow;
    std::vector<Particle> orange;
    float timeLeft = 0.0f;
};
std::array<std::vector<BurstState>, 2> movingBurstStates;
std::size_t movingBurstTurn = 0;

void movingBurstsScene(int live, int inert) {
    levelTwentyScene(live, inert);
    for (std::vector<BurstState>& states : movingBurstStates) {
        states.clear();
        for (const auto& asteroid : liveAsteroids) {
            ExplosionParticleEffect& burst = *asteroid->explosion;
            states.push_back(BurstState{burst.whiteParticles, burst.yellowParticles,
                                        burst.orangeParticles, burst.timeLeft});
            burst.Update(movingBurstDelta);
        }
    }
    movingBurstTurn = 0;
}

// Copies into lists of the same length: no allocation.
void putBurstsBack() {
    const std::vector<BurstState>& states = movingBurstStates[movingBurstTurn];
    for (std::size_t i = 0; i < liveAsteroids.size(); ++i) {
        ExplosionParticleEffect& burst = *liveAsteroids[i]->explosion;
        burst.whiteParticles = states[i].white;
        burst.yellowParticles = states[i].yellow;
        burst.orangeParticles = states[i].orange;
        burst.timeLeft = states[i].timeLeft;
    }
    movingBurstTurn = 1 - movingBurstTurn;
}

// ---- Frames ----

void bareFrame() {
    SDL_SetRenderDrawColor(applicationRenderer, 0, 0, 0, 255);
    SDL_RenderClear(applicationRenderer);
    SDL_RenderPresent(applicationRenderer);
}

// A frame that clears the screen, draws only what `draw` draws and presents.
template <typename Draw>
void partFrame(Draw draw) {
    SDL_SetRenderDrawColor(applicationRenderer, 0, 0, 0, 255);
    SDL_RenderClear(applicationRenderer);
    draw();
    SDL_RenderPresent(applicationRenderer);
}

void steadyFrame() { application.Frame(clockNow); }
void movingBurstsFrame() {
    for (const auto& asteroid : liveAsteroids) {
        asteroid->explosion->Update(movingBurstDelta);
    }
    application.Frame(clockNow);
}
void steadyUpdate() { application.Advance(clockNow); }
// The menu keeps its real pace: its stars fall and wrap forever without changing the scene.
void menuFrame() { frameAt(clockNow + 16); }
void menuUpdate() {
    clockNow += 16;
    application.Advance(clockNow);
}

// The menu's labels with the corners the menu's layout gives them: the title 128 pixels from the
// top, the items centred on the middle row, the second an item's height below it.
std::vector<std::pair<Text*, SDL_Point>> menuLabels() {
    return {{&*menuLogo, {ScreenWidth / 2 - menuLogo->Width() / 2, 128}},
            {&*menuItemStart,
             {ScreenWidth / 2 - menuItemStart->Width() / 2,
              ScreenHeight / 2 - menuItemStart->Height()}},
            {&*menuItemQuit,
             {ScreenWidth / 2 - menuItemQuit->Width() / 2,
              ScreenHeight / 2 + menuItemStart->Height()}}};
}

// ---- The frames as drawn before, to take in turns with today's ----

// The menu before its labels were laid on black: the stars, then each label's white text blended
// over them by the same inked boxes, from textures made when the scene is built.
struct BlendedLabel {
    TexturePtr texture;
    const Text* label;
    SDL_Point corner;  // in the layout
};
std::vector<BlendedLabel> blendedMenuLabels;

void blendedMenuScene() {
    menuScene();
    blendedMenuLabels.clear();
    for (const auto& [label, corner] : menuLabels()) {
        const SurfacePtr text = renderBlended(label->font.OpenForScreen(applicationViewport),
                                              label->content, SDL_Color{255, 255, 255, 255});
        blendedMenuLabels.push_back(
            {adoptTexture(SDL_CreateTextureFromSurface(applicationRenderer, text.get())), label,
             corner});
    }
}

void blendedMenuFrame() {
    clockNow += 16;
    application.Advance(clockNow);
    SDL_SetRenderDrawColor(applicationRenderer, 0, 0, 0, 255);
    SDL_RenderClear(applicationRenderer);
    application.DrawStars();
    static SpriteBatch batch;
    for (const BlendedLabel& blended : blendedMenuLabels) {
        batch.Add(blended.texture.get(), blended.label->texture.Area(),
                  &blended.label->texture.Ink(), applicationViewport.ToScreen(blended.corner));
        batch.Flush(applicationRenderer);
    }
    SDL_RenderPresent(applicationRenderer);
}

// The typed-word box as it was filled: the frame whole, then the background over it, 350 x 37
// with 5 pixels of padding and a border of 1, 16 pixels above the bottom edge. Returns the
// layout corner of its text.
SDL_Point fillWordBoxWhole() {
    const SDL_Rect box{ScreenWidth / 2 - 175 - 5, ScreenHeight - 37 - 5 - 16, 360, 47};
    const SDL_Rect boxPixels = applicationViewport.ToScreen(box);
    const SDL_Rect frame = applicationViewport.Around(boxPixels, 1);
    SDL_SetRenderDrawColor(applicationRenderer, 38, 139, 210, 255);
    SDL_RenderFillRect(applicationRenderer, &frame);
    SDL_SetRenderDrawColor(applicationRenderer, 0, 43, 54, 255);
    SDL_RenderFillRect(applicationRenderer, &boxPixels);
    return SDL_Point{box.x + 5, box.y + 5};
}

// A game frame whose typed-word box is filled that way, everything else as the game draws it.
void frameWithTheWordBoxFilledWhole() {
    application.Advance(clockNow);
    SDL_SetRenderDrawColor(applicationRenderer, 0, 0, 0, 255);
    SDL_RenderClear(applicationRenderer);
    application.DrawStars();
    currentPlayer->Draw(applicationRenderer);
    currentGame->Draw(applicationRenderer);
    drawLevel(application.deltaTime);
    drawGameOver();
    drawHUD();
    currentWordTexture.Draw(applicationRenderer, applicationViewport.ToScreen(fillWordBoxWhole()));
    SDL_RenderPresent(applicationRenderer);
}

// The starfield as it was filled before its one-pixel stars became points: every star on the
// screen a rectangle of one fill call a layer.
void fillEveryStar() {
    static std::vector<SDL_Rect> squares;
    SDL_SetRenderDrawColor(applicationRenderer, 255, 255, 255, 255);
    for (const Background* layer :
         {&application.background1, &application.background2, &application.background3}) {
        squares.clear();
        for (const Star& star : layer->stars) {
            if (star.x < 0.0f || star.x > static_cast<float>(ScreenWidth) || star.y < 0.0f ||
                star.y > static_cast<float>(ScreenHeight)) {
                continue;
            }
            squares.push_back(applicationViewport.ToScreen(
                SDL_Rect{static_cast<int>(star.x), static_cast<int>(star.y), star.rectangle.w,
                         star.rectangle.h}));
        }
        SDL_RenderFillRects(applicationRenderer, squares.data(), static_cast<int>(squares.size()));
    }
}

// The exhaust as it was drawn before only the squares that show were filled: every square, orange
// then yellow, one fill call a colour.
void fillEveryBeamSquare() {
    JetBeamParticleEffect& beam = currentPlayer->jetBeam;
    for (std::vector<Particle>* list : {&beam.orangeParticles, &beam.yellowParticles}) {
        const Particle& first = list->front();
        FillBatch batch(applicationRenderer, SDL_Color{first.red, first.green, first.blue, 255});
        for (const Particle& particle : *list) {
            batch.Add(applicationViewport.ToScreen(
                SDL_Rect{static_cast<int>(particle.currentX), static_cast<int>(particle.currentY),
                         particle.rectangle.w, particle.rectangle.h}));
        }
        batch.Flush();
    }
}

// A game frame whose exhaust is drawn that way, everything else as the game draws it.
void frameWithEveryBeamSquareFilled() {
    application.Advance(clockNow);
    SDL_SetRenderDrawColor(applicationRenderer, 0, 0, 0, 255);
    SDL_RenderClear(applicationRenderer);
    application.DrawStars();
    fillEveryBeamSquare();
    static SpriteBatch ship;
    applicationViewport.QueueImage(ship, currentPlayer->texture, currentPlayer->rectangle);
    ship.Flush(applicationRenderer);
    currentGame->Draw(applicationRenderer);
    drawLevel(application.deltaTime);
    drawGameOver();
    drawHUD();
    drawCurrentWord();
    SDL_RenderPresent(applicationRenderer);
}

// ---- Frames that make something new ----

// The frame in which the last letter of a word arrives: the asteroid bursts into 3,500
// particles, the score and the typed word are rendered again, and the burst is drawn.
void prepareLastLetter() {
    if (!currentGame->asteroids.empty() && !currentGame->asteroids.back()->IsAlive()) {
        currentGame->asteroids.pop_back();
    }
    auto asteroid = NewAsteroid(900.0f, 400.0f, currentGame->asteroidVelocity, 1);
    currentGame->asteroids.push_back(asteroid);
    currentAsteroid = asteroid;
    asteroid->Target();
    currentWord = asteroid->Word().substr(0, asteroid->Word().size() - 1);
    updateCurrentWordTexture();
    pushKey(static_cast<SDL_Keycode>(asteroid->Word().back()));
}

// A letter that extends the typed word, then a Backspace that takes it back: each re-renders
// the typed word and writes its log line.
std::string keyPressWord;
bool keyPressExtends = true;

void keyPressScene() {
    levelOneScene();
    keyPressWord = currentGame->asteroids.front()->Word();
    pushKey(static_cast<SDL_Keycode>(keyPressWord[0]));
    application.Frame(clockNow);
    if (currentWord.size() != 1) {
        throw FatalError("the first letter did not pick a target");
    }
    keyPressExtends = true;
}

void prepareKeyPress() {
    pushKey(keyPressExtends ? static_cast<SDL_Keycode>(keyPressWord[1]) : SDLK_BACKSPACE);
    keyPressExtends = !keyPressExtends;
}

// The frame in which Return on "New Game" starts a game: the very first one opens the fonts
// and loads the images, a later one only resets and re-renders.
void prepareStartGame(bool first) {
    if (first) {
        resetTypingState();
        resetSessionState();
        resetHudState();
        asteroidTexture.reset();
    }
    mainMenu = true;
    gameOver = false;
    pushKey(SDLK_RETURN);
}

// ---- Calibration: known amounts of each kind of work, to price them ----

constexpr int calibrationDraws = 200;
// Textures of the asteroid image's size, a different one for every small copy as a wave's labels
// are, and one large one.
std::vector<TexturePtr> calibrationTextures;
TexturePtr largeCalibrationTexture;

// Half-transparent white, so that copies blend.
TexturePtr makeCalibrationTexture(int size) {
    TexturePtr texture = createTexture(applicationRenderer, SDL_TEXTUREACCESS_STATIC, size, size);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size) * size, 0x80FFFFFFu);
    SDL_UpdateTexture(texture.get(), nullptr, pixels.data(), size * 4);
    SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
    return texture;
}

void calibrationScene() {
    menuScene();
    calibrationTextures.clear();
    for (int i = 0; i < calibrationDraws; ++i) {
        calibrationTextures.push_back(makeCalibrationTexture(64));
    }
    largeCalibrationTexture = makeCalibrationTexture(480);
}

// Small draws at spread-out places: their pixels are few, their calls many.
SDL_Rect smallSquare(int i) { return SDL_Rect{(i * 97) % 1900, (i * 53) % 1060, 4, 4}; }

// A whole texture of `size` x `size` copied onto `place` as the game copies, a quad of a
// geometry call.
void copyAsTheGameDoes(SDL_Texture* texture, int size, const SDL_Rect& place) {
    static SpriteBatch batch;
    batch.AddScaled(texture, SDL_Rect{0, 0, size, size}, place);
    batch.Flush(applicationRenderer);
}

void copiesOfOneTexture() {
    for (int i = 0; i < calibrationDraws; ++i) {
        copyAsTheGameDoes(calibrationTextures[0].get(), 64, smallSquare(i));
    }
}

void copiesOfManyTextures() {
    for (int i = 0; i < calibrationDraws; ++i) {
        copyAsTheGameDoes(calibrationTextures[i].get(), 64, smallSquare(i));
    }
}

// The same small squares as quads of one geometry call: what each quad of a call costs beyond
// the call, which decides when a label's ink is better cut into another box than blended.
void quadsOfOneCall() {
    static std::vector<SDL_Vertex> vertices;
    static std::vector<int> indices;
    if (vertices.empty()) {
        for (int i = 0; i < calibrationDraws; ++i) {
            const SDL_Rect square = smallSquare(i);
            const auto corner = [&](int dx, int dy) {
                return SDL_Vertex{{static_cast<float>(square.x + dx * square.w),
                                   static_cast<float>(square.y + dy * square.h)},
                                  {255, 255, 255, 255},
                                  {static_cast<float>(dx), static_cast<float>(dy)}};
            };
            const int first = static_cast<int>(vertices.size());
            vertices.insert(vertices.end(),
                            {corner(0, 0), corner(1, 0), corner(1, 1), corner(0, 1)});
            indices.insert(indices.end(),
                           {first, first + 1, first + 2, first, first + 2, first + 3});
        }
    }
    SDL_RenderGeometry(applicationRenderer, calibrationTextures[0].get(), vertices.data(),
                       static_cast<int>(vertices.size()), indices.data(),
                       static_cast<int>(indices.size()));
}

void smallFills() {
    SDL_SetRenderDrawColor(applicationRenderer, 200, 100, 50, 255);
    for (int i = 0; i < calibrationDraws; ++i) {
        const SDL_Rect square = smallSquare(i);
        fillRectangles(applicationRenderer, &square, 1);
    }
}

// Eight 480 x 270 areas: a million pixels in a few calls.
SDL_Rect largeArea(int i) { return SDL_Rect{(i % 4) * 480, (i / 4) * 540, 480, 270}; }

void largeBlendedCopies() {
    for (int i = 0; i < 8; ++i) {
        copyAsTheGameDoes(largeCalibrationTexture.get(), 480, largeArea(i));
    }
}

void largeFills() {
    SDL_SetRenderDrawColor(applicationRenderer, 200, 100, 50, 255);
    for (int i = 0; i < 8; ++i) {
        const SDL_Rect area = largeArea(i);
        fillRectangles(applicationRenderer, &area, 1);
    }
}

// ---- The table of scenes ----

enum class Measure {
    frame,       // whole frames, taken in turns with bare frames; the ratio is the figure
    update,      // no drawing; microseconds are the figure
    calibration  // a price: the scene's extra time over the bare frame, per unit of its work
};

enum class Unit { none, drawCall, textureSwitch, quad, blendedPixel, filledPixel };

struct Goal {
    double ratioAtMost = 0.0;        // on the median paired ratio; 0 for none
    double microsecondsBelow = 0.0;  // on the median time; 0 for none
    bool noAllocation = false;       // in any measured frame
};

struct Scene {
    const char* label;
    Measure measure;
    std::function<void()> build;    // sets the scene up once
    std::function<void()> frame;    // what is timed
    std::function<void()> prepare;  // untimed, before each timed frame; may be empty
    Goal goal;
    // What the turns are taken with: the bare frame unless given.
    std::function<void()> baseline;
    const char* baselineLabel = "bare loop";
    Unit unit = Unit::none;  // for calibration scenes: what is priced
};

Scene scene(const char* label, Measure measure, std::function<void()> build,
            std::function<void()> frame, Goal goal = {}, std::function<void()> prepare = {}) {
    Scene made{label, measure, std::move(build), std::move(frame), std::move(prepare), goal, {}};
    return made;
}

std::vector<Scene> sceneTable() {
    const auto levelTwenty = [](int live, int inert) {
        return [live, inert] { levelTwentyScene(live, inert); };
    };
    const Goal steady{0.0, 0.0, true};
    const Goal none{0.0, 0.0, false};
    std::vector<Scene> scenes{
        scene(
            "part: starfield only", Measure::frame, menuScene,
            [] {
                partFrame([] {
                    application.background1.Draw(applicationRenderer);
                    application.background2.Draw(applicationRenderer);
                    application.background3.Draw(applicationRenderer);
                });
            },
            steady),
        scene(
            "part: menu labels only", Measure::frame, menuScene, [] { partFrame(drawMainMenu); },
            steady),
        scene("frame: menu", Measure::frame, menuScene, menuFrame, {1.10, 0.0, true}),
        scene("frame: level 1", Measure::frame, levelOneScene, steadyFrame, {1.10, 0.0, true}),
        scene("frame: level 20, 3 live + 20 inert explosions", Measure::frame, levelTwenty(3, 20),
              steadyFrame, {1.6, 0.0, true}),
        scene(
            "frame: level 20, 3 moving + 20 inert explosions", Measure::frame,
            [] { movingBurstsScene(3, 20); }, movingBurstsFrame, steady, putBurstsBack),
        scene("frame: level 20, 3 live explosions", Measure::frame, levelTwenty(3, 0), steadyFrame,
              steady),
        scene("frame: level 20, no explosions", Measure::frame, levelTwenty(0, 0), steadyFrame,
              steady),
        scene("frame: explosion created", Measure::frame, levelOneScene, steadyFrame, none,
              prepareLastLetter),
        scene("frame: key press", Measure::frame, keyPressScene, steadyFrame, none,
              prepareKeyPress),
        scene("frame: startGame, first", Measure::frame, menuScene, steadyFrame, none,
              [] { prepareStartGame(true); }),
        scene("frame: startGame, later", Measure::frame, menuScene, steadyFrame, none,
              [] { prepareStartGame(false); }),
        scene("update: menu", Measure::update, menuScene, menuUpdate, steady),
        scene("update: level 1", Measure::update, levelOneScene, steadyUpdate, steady),
        scene("update: level 20, 3 live + 20 inert explosions", Measure::update, levelTwenty(3, 20),
              steadyUpdate, {0.0, 100.0, true}),
        scene("update: level 20, 3 live explosions", Measure::update, levelTwenty(3, 0),
              steadyUpdate, steady),
    };
    // Bursts priced directly: a scene with them, in turns with itself without them. The live
    // ones (built without inert ones, so that they end the list) still and moving.
    const auto priced = [](const char* label, std::function<void()> build,
                           const std::vector<std::shared_ptr<Asteroid>>& group, void (*frame)(),
                           std::function<void()> prepare) {
        Scene made = scene(
            label, Measure::frame, std::move(build),
            [&group, frame] {
                showAtEnd(group, true);
                frame();
            },
            Goal{0.0, 0.0, true}, std::move(prepare));
        made.baseline = [&group] {
            showAtEnd(group, false);
            steadyFrame();
        };
        made.baselineLabel = "the same without them";
        return made;
    };
    const std::vector<Scene> pricedBursts{
        priced("frame: level 20, + 3 live explosions", levelTwenty(3, 0), liveAsteroids,
               steadyFrame, {}),
        priced(
            "frame: level 20, + 3 moving explosions", [] { movingBurstsScene(3, 0); },
            liveAsteroids, movingBurstsFrame, putBurstsBack),
        priced("frame: level 20, + 20 inert explosions", levelTwenty(3, 20), inertAsteroids,
               steadyFrame, {}),
    };
    scenes.insert(scenes.begin() + 8, pricedBursts.begin(), pricedBursts.end());

    // Today's drawing in turns with the old, frame by frame in one process: the ratio is what
    // the change gives, whatever the machine's pace that day.
    const auto againstTheOld = [](const char* label, void (*build)(), void (*frame)(),
                                  void (*old)(), const char* oldLabel) {
        Scene made = scene(label, Measure::frame, build, frame, Goal{0.0, 0.0, true});
        made.baseline = old;
        made.baselineLabel = oldLabel;
        return made;
    };
    scenes.push_back(againstTheOld("frame: menu, labels laid on black", blendedMenuScene, menuFrame,
                                   blendedMenuFrame, "labels blended over the stars"));
    scenes.push_back(againstTheOld("frame: level 1, word box by its sides", levelOneScene,
                                   steadyFrame, frameWithTheWordBoxFilledWhole,
                                   "its frame filled whole"));
    scenes.push_back(againstTheOld("frame: level 1, exhaust by the squares that show",
                                   levelOneScene, steadyFrame, frameWithEveryBeamSquareFilled,
                                   "every square filled"));
    scenes.push_back(againstTheOld(
        "part: starfield, one-pixel stars as points", menuScene,
        [] { partFrame([] { application.DrawStars(); }); }, [] { partFrame(fillEveryStar); },
        "every star filled"));

    const auto calibration = [](const char* label, void (*draw)(), Unit unit) {
        Scene made =
            scene(label, Measure::calibration, calibrationScene, [draw] { partFrame(draw); });
        made.unit = unit;
        return made;
    };
    scenes.push_back(
        calibration("price: 200 small copies, one texture", copiesOfOneTexture, Unit::drawCall));
    scenes.push_back(calibration("price: 200 small copies, each of its own texture",
                                 copiesOfManyTextures, Unit::textureSwitch));
    scenes.push_back(calibration("price: 200 small fills", smallFills, Unit::drawCall));
    scenes.push_back(
        calibration("price: 200 small quads in one geometry call", quadsOfOneCall, Unit::quad));
    scenes.push_back(calibration("price: 8 blended copies of 480 x 270", largeBlendedCopies,
                                 Unit::blendedPixel));
    scenes.push_back(calibration("price: 8 fills of 480 x 270", largeFills, Unit::filledPixel));
    return scenes;
}

// ---- Paired measurement ----

double processCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct Result {
    bool ran = false;
    std::vector<double> ratios;  // scene time / baseline time, one per pair
    double sceneMicroseconds = 0.0;
    double baselineMicroseconds = 0.0;
    double cpuRatio = 0.0;
    double allocationsPerFrame = 0.0;  // the most any pair saw
    int framesPerHalf = 0;
    RenderCounts counts;  // of one scene frame
    double ratio() const { return median(ratios); }
    double lowerQuartile() const { return quantile(ratios, 0.25); }
    double upperQuartile() const { return quantile(ratios, 0.75); }
    // Whether the middle half of the ratios lies within 3 % of their median.
    bool steady() const {
        const double m = ratio();
        return m > 0.0 && lowerQuartile() >= 0.97 * m && upperQuartile() <= 1.03 * m;
    }
};

struct Half {
    double seconds = 0.0;
    double cpuSeconds = 0.0;
    std::uint64_t allocations = 0;
};

Half timeHalf(int frames, const std::function<void()>& frame,
              const std::function<void()>& prepare) {
    Half half;
    for (int i = 0; i < frames; ++i) {
        if (prepare) {
            prepare();
        }
        const std::uint64_t allocations = heapAllocationCount();
        const double cpu = processCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        frame();
        half.seconds += secondsSince(start);
        half.cpuSeconds += processCpuSeconds() - cpu;
        half.allocations += heapAllocationCount() - allocations;
    }
    return half;
}

int pairsPerRound = 21;
double secondsPerScene = 20.0;

// Bare frame and scene frame in turns, `frames` of each per pair, until the middle half of the
// ratios lies within 3 % of their median. A pair whose halves are short swings with every
// hiccup of the machine, so when a round of pairs is not steady the next one doubles the frames
// per half; the figures are those of the last round.
Result measurePaired(const Scene& scene) {
    const std::function<void()> baseline = scene.baseline ? scene.baseline : bareFrame;
    scene.build();
    // Warm-up: caches, the driver's shader variants and texture uploads.
    timeHalf(5, baseline, {});
    timeHalf(5, scene.frame, scene.prepare);

    // Enough frames for the longer half to take about 20 ms. Sized by the scene alone, an
    // update of a few microseconds would pair thousands of bare frames, seconds a half.
    const Half probe = timeHalf(3, scene.frame, scene.prepare);
    const Half probeBaseline = timeHalf(3, baseline, {});
    const double longerFrame = std::max(probe.seconds, probeBaseline.seconds) / 3.0;
    int frames = std::max(1, static_cast<int>(0.020 / std::max(longerFrame, 1e-6)));
    Result result;
    const auto start = std::chrono::steady_clock::now();
    while (true) {
        result = Result{};
        result.ran = true;
        result.framesPerHalf = frames;
        std::vector<double> sceneTimes;
        std::vector<double> baselineTimes;
        double sceneCpu = 0.0;
        double baselineCpu = 0.0;
        for (int pair = 0; pair < pairsPerRound; ++pair) {
            const Half bare = timeHalf(frames, baseline, {});
            const Half measured = timeHalf(frames, scene.frame, scene.prepare);
            result.ratios.push_back(measured.seconds / bare.seconds);
            sceneTimes.push_back(measured.seconds * 1e6 / frames);
            baselineTimes.push_back(bare.seconds * 1e6 / frames);
            sceneCpu += measured.cpuSeconds;
            baselineCpu += bare.cpuSeconds;
            result.allocationsPerFrame = std::max(
                result.allocationsPerFrame, static_cast<double>(measured.allocations) / frames);
        }
        result.sceneMicroseconds = median(sceneTimes);
        result.baselineMicroseconds = median(baselineTimes);
        result.cpuRatio = baselineCpu > 0.0 ? sceneCpu / baselineCpu : 0.0;
        if (result.steady() || secondsSince(start) > secondsPerScene) {
            break;
        }
        frames *= 2;
    }
    if (scene.prepare) {
        scene.prepare();
    }
    startCounting();
    scene.frame();
    result.counts = stopCounting();
    return result;
}

std::vector<Scene> scenes;
std::vector<Result> results;

void runScene(benchmark::State& state, std::size_t index) {
    for (auto _ : state) {
        try {
            results[index] = measurePaired(scenes[index]);
        } catch (const FatalError& error) {
            state.SkipWithError(error.what());
            return;
        }
        const Result& result = results[index];
        state.SetIterationTime(result.sceneMicroseconds / 1e6);
        state.counters["ratio"] = result.ratio();
        state.counters["q1"] = result.lowerQuartile();
        state.counters["q3"] = result.upperQuartile();
        state.counters["pairs"] = static_cast<double>(result.ratios.size());
        state.counters["frames/half"] = result.framesPerHalf;
    }
}

void registerBenchmarks() {
    scenes = sceneTable();
    results.assign(scenes.size(), Result{});
    for (std::size_t i = 0; i < scenes.size(); ++i) {
        benchmark::RegisterBenchmark(scenes[i].label, runScene, i)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMicrosecond);
    }
}

// ---- The report ----

// The machine is shared: how busy it was tells how far the wall-clock figures can be trusted.
std::string loadAverage() {
    std::ifstream file("/proc/loadavg");
    std::string one;
    std::string five;
    std::string fifteen;
    file >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

std::string goalText(const Goal& goal) {
    std::string text;
    char buffer[64];
    if (goal.ratioAtMost > 0.0) {
        std::snprintf(buffer, sizeof buffer, "<= %.2f", goal.ratioAtMost);
        text = buffer;
    }
    if (goal.microsecondsBelow > 0.0) {
        std::snprintf(buffer, sizeof buffer, "< %.0f us", goal.microsecondsBelow);
        text = buffer;
    }
    if (goal.noAllocation) {
        text += text.empty() ? "0 allocs" : ", 0 allocs";
    }
    return text;
}

bool goalMet(const Goal& goal, const Result& result) {
    return (goal.ratioAtMost <= 0.0 || result.ratio() <= goal.ratioAtMost) &&
           (goal.microsecondsBelow <= 0.0 || result.sceneMicroseconds < goal.microsecondsBelow) &&
           (!goal.noAllocation || result.allocationsPerFrame == 0.0);
}

// The price of one unit of each kind of work, in microseconds, from the calibration scenes: the
// scene's extra time over its bare frame, less what its other work costs, over its units.
struct Prices {
    double drawCall = 0.0;
    double textureSwitch = 0.0;
    double quad = 0.0;
    double blendedPixel = 0.0;
    double filledPixel = 0.0;
    double of(const RenderCounts& counts) const {
        return drawCall * static_cast<double>(counts.drawCalls) +
               textureSwitch * static_cast<double>(counts.textureSwitches) +
               quad * static_cast<double>(counts.quads) +
               blendedPixel *
                   static_cast<double>(counts.blendedPixels + counts.opaqueCopiedPixels) +
               filledPixel * static_cast<double>(counts.filledPixels);
    }
};

double extraMicroseconds(const Result& result) {
    return (result.ratio() - 1.0) * result.baselineMicroseconds;
}

// The calibration scenes in table order: the draw-call price first, so the others can take it
// off.
Prices measuredPrices() {
    Prices prices;
    std::vector<double> callPrices;
    for (std::size_t i = 0; i < scenes.size(); ++i) {
        const Scene& scene = scenes[i];
        const Result& result = results[i];
        if (scene.measure != Measure::calibration || !result.ran) {
            continue;
        }
        const double extra = extraMicroseconds(result);
        const RenderCounts& c = result.counts;
        switch (scene.unit) {
            case Unit::drawCall:
                callPrices.push_back(extra / static_cast<double>(c.drawCalls));
                prices.drawCall = median(callPrices);
                break;
            case Unit::textureSwitch:
                prices.textureSwitch =
                    (extra - prices.drawCall * static_cast<double>(c.drawCalls)) /
                    static_cast<double>(c.textureSwitches);
                break;
            case Unit::quad:
                prices.quad = (extra - prices.drawCall * static_cast<double>(c.drawCalls)) /
                              static_cast<double>(c.quads);
                break;
            case Unit::blendedPixel:
                prices.blendedPixel = (extra - prices.drawCall * static_cast<double>(c.drawCalls)) /
                                      static_cast<double>(c.blendedPixels);
                break;
            case Unit::filledPixel:
                prices.filledPixel = (extra - prices.drawCall * static_cast<double>(c.drawCalls)) /
                                     static_cast<double>(c.filledPixels);
                break;
            case Unit::none:
                break;
        }
    }
    return prices;
}

void printRule(std::FILE* out, const std::vector<int>& widths) {
    std::fputc('|', out);
    for (const int width : widths) {
        std::fprintf(out, "%s|", std::string(static_cast<std::size_t>(width) + 2, '-').c_str());
    }
    std::fputc('\n', out);
}

const Result* resultOf(const char* label) {
    for (std::size_t i = 0; i < scenes.size(); ++i) {
        if (std::string(scenes[i].label) == label && results[i].ran) {
            return &results[i];
        }
    }
    return nullptr;
}

// What the three live bursts add to the busy frame, in bare frames: the busy scene's ratio less
// that of the same wave without bursts, with a range that sets each scene's quartiles against
// the other's. Two ratios taken minutes apart move with the machine's load; the bursts priced
// directly against the same frame without them, in the same pairs, move far less, and are given
// in bare frames too (their ratio less one, times the ratio of the wave without bursts).
void printBurstShare(std::FILE* out) {
    const Result* without = resultOf("frame: level 20, no explosions");
    if (without == nullptr) {
        return;
    }
    std::fprintf(out, "\nWhat the 3 live bursts add to the busy level-20 frame, in bare frames:\n");
    const char* const names[][3] = {{"still", "frame: level 20, 3 live + 20 inert explosions",
                                     "frame: level 20, + 3 live explosions"},
                                    {"moving", "frame: level 20, 3 moving + 20 inert explosions",
                                     "frame: level 20, + 3 moving explosions"}};
    for (const auto& [name, busyLabel, pricedLabel] : names) {
        if (const Result* busy = resultOf(busyLabel)) {
            std::fprintf(out,
                         "  %-6s its ratio less level 20's without bursts %+.3f (%+.3f to %+.3f)\n",
                         name, busy->ratio() - without->ratio(),
                         busy->lowerQuartile() - without->upperQuartile(),
                         busy->upperQuartile() - without->lowerQuartile());
        }
        if (const Result* priced = resultOf(pricedLabel)) {
            const double scale = without->ratio();
            std::fprintf(
                out, "  %-6s priced against the same frame without them %+.3f (%+.3f to %+.3f)\n",
                name, (priced->ratio() - 1.0) * scale, (priced->lowerQuartile() - 1.0) * scale,
                (priced->upperQuartile() - 1.0) * scale);
        }
    }
}

void printTable(std::FILE* out, const std::vector<ProgramFigures>& startup) {
    std::fprintf(out,
                 "\nFrames taken in turns with a baseline frame (the bare clear-and-present loop "
                 "unless named): the\nfigure is the median of the per-pair ratios, q1 and q3 "
                 "their quartiles; steady means both quartiles lie\nwithin 3 %% of the median. "
                 "Update rows give microseconds (no drawing, so no ratio to judge).\n\n");
    std::fprintf(out, "| %-46s | %6s | %6s | %6s | %-6s | %5s | %6s | %6s | %6s | %-26s |\n",
                 "scene", "ratio", "q1", "q3", "steady", "pairs", "frames", "cpu", "allocs",
                 "goal");
    printRule(out, {46, 6, 6, 6, 6, 5, 6, 6, 6, 26});
    for (std::size_t i = 0; i < scenes.size(); ++i) {
        const Scene& scene = scenes[i];
        const Result& result = results[i];
        if (scene.measure == Measure::calibration) {
            continue;
        }
        std::string verdict = goalText(scene.goal);
        if (!result.ran) {
            std::fprintf(out,
                         "| %-46s | %6s | %6s | %6s | %-6s | %5s | %6s | %6s | %6s | %-26s |\n",
                         scene.label, "-", "-", "-", "-", "-", "-", "-", "-", "not run");
            continue;
        }
        if (!verdict.empty()) {
            verdict += goalMet(scene.goal, result) ? ": met" : ": NOT met";
        }
        if (scene.measure == Measure::update) {
            std::fprintf(out,
                         "| %-46s | %4.1fus | %6s | %6s | %-6s | %5zu | %6d | %6s | %6.2f | %-26s "
                         "|\n",
                         scene.label, result.sceneMicroseconds, "", "", "", result.ratios.size(),
                         result.framesPerHalf, "", result.allocationsPerFrame, verdict.c_str());
            continue;
        }
        std::string label = scene.label;
        if (scene.baseline) {
            label += std::string(" (vs ") + scene.baselineLabel + ")";
        }
        std::fprintf(out,
                     "| %-46s | %6.3f | %6.3f | %6.3f | %-6s | %5zu | %6d | %6.3f | %6.2f | %-26s "
                     "|\n",
                     label.c_str(), result.ratio(), result.lowerQuartile(), result.upperQuartile(),
                     result.steady() ? "yes" : "NO", result.ratios.size(), result.framesPerHalf,
                     result.cpuRatio, result.allocationsPerFrame, verdict.c_str());
    }

    printBurstShare(out);

    // Prices, then what each scene's frame asks for and what that should cost.
    const Prices prices = measuredPrices();
    std::fprintf(out,
                 "\nPrices on this renderer, from the calibration scenes (extra time over the "
                 "bare frame, per unit):\n");
    for (std::size_t i = 0; i < scenes.size(); ++i) {
        if (scenes[i].measure == Measure::calibration && results[i].ran) {
            std::fprintf(out, "  %-46s ratio %6.3f (q1 %6.3f, q3 %6.3f), +%.1f us a frame\n",
                         scenes[i].label, results[i].ratio(), results[i].lowerQuartile(),
                         results[i].upperQuartile(), extraMicroseconds(results[i]));
        }
    }
    std::fprintf(out,
                 "  draw call %.2f us, texture switch %.2f us, quad of a geometry call %.2f us, "
                 "blended or copied pixel %.2f ns, filled pixel %.2f ns\n"
                 "  so a quad costs as much as blending %.0f pixels\n",
                 prices.drawCall, prices.textureSwitch, prices.quad, prices.blendedPixel * 1e3,
                 prices.filledPixel * 1e3,
                 prices.blendedPixel > 0.0 ? prices.quad / prices.blendedPixel : 0.0);

    std::fprintf(out,
                 "\nWhere the time goes: per frame, what the scene draws (counted by wrappers "
                 "around the SDL calls)\nand what the prices above make of it, against the "
                 "extra time measured over the bare frame.\nInked: the blended pixels whose "
                 "texel has any alpha; the others change nothing on the screen.\n\n");
    std::fprintf(out,
                 "| %-46s | %5s | %8s | %5s | %9s | %9s | %5s | %9s | %9s | %8s | %9s | %9s |\n",
                 "scene", "draws", "switches", "quads", "blended", "inked", "share", "copied",
                 "filled", "uploaded", "priced us", "extra us");
    printRule(out, {46, 5, 8, 5, 9, 9, 5, 9, 9, 8, 9, 9});
    for (std::size_t i = 0; i < scenes.size(); ++i) {
        const Scene& scene = scenes[i];
        const Result& result = results[i];
        if (scene.measure == Measure::update || !result.ran) {
            continue;
        }
        const RenderCounts& c = result.counts;
        const double share = c.blendedPixels > 0 ? 100.0 * static_cast<double>(c.inkedPixels) /
                                                       static_cast<double>(c.blendedPixels)
                                                 : 0.0;
        std::fprintf(out,
                     "| %-46s | %5llu | %8llu | %5llu | %9llu | %9llu | %4.0f%% | %9llu | %9llu | "
                     "%8llu | %9.1f | %9.1f |\n",
                     scene.label, static_cast<unsigned long long>(c.drawCalls),
                     static_cast<unsigned long long>(c.textureSwitches),
                     static_cast<unsigned long long>(c.quads),
                     static_cast<unsigned long long>(c.blendedPixels),
                     static_cast<unsigned long long>(c.inkedPixels), share,
                     static_cast<unsigned long long>(c.opaqueCopiedPixels),
                     static_cast<unsigned long long>(c.filledPixels),
                     static_cast<unsigned long long>(c.uploadedPixels), prices.of(c),
                     extraMicroseconds(result));
    }

    if (startup.empty()) {
        return;
    }
    const ProgramFigures& bareProgram = startup.front();
    std::fprintf(out,
                 "\nStart-up to the first presented frame and peak memory (VmHWM), median of "
                 "runs as child processes on the same display\n\n");
    std::fprintf(out, "| %-40s | %4s | %14s | %7s | %9s | %10s |\n", "program", "runs",
                 "first frame ms", "ratio", "VmHWM MB", "difference");
    printRule(out, {40, 4, 14, 7, 9, 10});
    for (const ProgramFigures& program : startup) {
        std::fprintf(
            out, "| %-40s | %4d | %14.1f | %7.3f | %9.1f | %+10.1f |\n", program.name.c_str(),
            program.runs, program.firstFrameMs,
            bareProgram.firstFrameMs > 0.0 ? program.firstFrameMs / bareProgram.firstFrameMs : 0.0,
            program.peakMegabytes, program.peakMegabytes - bareProgram.peakMegabytes);
    }
    if (startup.size() >= 2) {
        const ProgramFigures& game = startup[1];
        double worstMemory = 0.0;
        for (std::size_t i = 1; i < startup.size(); ++i) {
            worstMemory =
                std::max(worstMemory, startup[i].peakMegabytes - bareProgram.peakMegabytes);
        }
        const double startRatio =
            bareProgram.firstFrameMs > 0.0 ? game.firstFrameMs / bareProgram.firstFrameMs : 0.0;
        std::fprintf(out,
                     "\nstart-up ratio %.3f (goal <= 1.5): %s; peak memory +%.1f MB (goal "
                     "within 30 MB): %s\n",
                     startRatio, startRatio > 0.0 && startRatio <= 1.5 ? "met" : "NOT met",
                     worstMemory, worstMemory <= 30.0 ? "met" : "NOT met");
    }
}

void describeRenderer(std::FILE* out, SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer, &info);
    using GetString = const unsigned char* (*)(unsigned int);
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const char* glRenderer = nullptr;
    const char* glVersion = nullptr;
    if (getString != nullptr && std::string(info.name) == "opengl") {
        glRenderer = reinterpret_cast<const char*>(getString(0x1F01));  // GL_RENDERER
        glVersion = reinterpret_cast<const char*>(getString(0x1F02));   // GL_VERSION
    }
    int width = 0;
    int height = 0;
    SDL_GetRendererOutputSize(renderer, &width, &height);
    std::fprintf(
        out, "SDL renderer: %s, output %d x %d%s%s%s%s\n", info.name, width, height,
        glRenderer != nullptr ? ", GL renderer: " : "", glRenderer != nullptr ? glRenderer : "",
        glVersion != nullptr ? ", GL version: " : "", glVersion != nullptr ? glVersion : "");
    std::fflush(out);
}

// ---- The same picture on this renderer ----

std::vector<std::uint32_t> readScreen() {
    int width = 0;
    int height = 0;
    SDL_GetRendererOutputSize(applicationRenderer, &width, &height);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) *
                                      static_cast<std::size_t>(height));
    SDL_RenderReadPixels(applicationRenderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(),
                         width * 4);
    return pixels;
}

struct Difference {
    int pixels = 0;
    int largestChannel = 0;
    // Where the first reading differed, a second one: a drawing that differs from the old
    // differs every time, while llvmpipe now and then reads back a band of the screen from
    // before the frame (seen twice in many runs, at 2560 x 1440 and 3840 x 2160).
    int againPixels = 0;
    int againLargestChannel = 0;
    bool readAgain = false;
};

std::string describe(const Difference& difference) {
    std::string text =
        std::to_string(difference.pixels) + " (" + std::to_string(difference.largestChannel) + ")";
    if (difference.readAgain) {
        text += ", drawn and read again " + std::to_string(difference.againPixels) + " (" +
                std::to_string(difference.againLargestChannel) + ")";
    }
    return text;
}

// Draws the picture both ways over the same backdrop and compares the colour channels.
template <typename Fast, typename Plain>
Difference compareDrawingsOnce(Fast fast, Plain plain) {
    int width = 0;
    int height = 0;
    SDL_GetRendererOutputSize(applicationRenderer, &width, &height);
    const auto backdrop = [width, height] {
        SDL_SetRenderDrawColor(applicationRenderer, 10, 20, 30, 255);
        SDL_RenderClear(applicationRenderer);
        for (int i = 0; i * 20 < width; ++i) {
            SDL_SetRenderDrawColor(applicationRenderer, static_cast<std::uint8_t>(i * 37),
                                   static_cast<std::uint8_t>(255 - i * 11), 120, 255);
            const SDL_Rect stripe{i * 20, 0, 7, height};
            SDL_RenderFillRect(applicationRenderer, &stripe);
        }
    };
    // A frame presented first: on llvmpipe at 2560 x 1440 the frame after one that drew the wave's
    // labels the plain way read back partly blank, a 1920 x 1080 corner drawn and the rest not,
    // whatever was drawn in it, until another frame had been presented.
    bareFrame();
    backdrop();
    fast();
    const std::vector<std::uint32_t> drawn = readScreen();
    backdrop();
    plain();
    const std::vector<std::uint32_t> expected = readScreen();
    SDL_RenderPresent(applicationRenderer);
    Difference difference;
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        if ((drawn[i] & 0xFFFFFFu) == (expected[i] & 0xFFFFFFu)) {
            continue;
        }
        difference.pixels += 1;
        for (int shift = 0; shift < 24; shift += 8) {
            const int a = static_cast<int>((drawn[i] >> shift) & 0xFFu);
            const int b = static_cast<int>((expected[i] >> shift) & 0xFFu);
            difference.largestChannel = std::max(difference.largestChannel, std::abs(a - b));
        }
    }
    return difference;
}

template <typename Fast, typename Plain>
Difference compareDrawings(Fast fast, Plain plain) {
    Difference difference = compareDrawingsOnce(fast, plain);
    if (difference.pixels != 0) {
        const Difference again = compareDrawingsOnce(fast, plain);
        difference.readAgain = true;
        difference.againPixels = again.pixels;
        difference.againLargestChannel = again.largestChannel;
    }
    return difference;
}

// The wave as drawn before its rocks and labels were batched: in list order, each rock copied
// whole and each label as it was drawn before it was painted into a texture: two fills and the
// text, rendered now in the colour of `targeted`, blended over them. The label's geometry is stated
// here from the layout's numbers, not through the game's label code, so that a wrong place or
// size shows as differing pixels: the text's corner is the layout point asteroidWordMargin right
// of the 64 x 64 image, its text centred on the image's height; the text's box is the text's
// layout size at the screen's scale, or the rasterised text where that came out larger; the
// background reaches asteroidWordPadding beyond the box and the frame asteroidWordBorder beyond
// the background, each that many layout pixels at the scale and at least one pixel. Where a
// layout point lands is the viewport's to say.
// A running burst is drawn on its canvas where it comes in the list. The texts are rendered
// before, as the game renders its labels before the frames that draw them.
struct PlainText {
    Raster text;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

std::vector<PlainText> renderPlainTexts() {
    std::vector<PlainText> texts;
    for (const auto& asteroid : currentGame->asteroids) {
        PlainText& plain = texts.emplace_back();
        if (asteroid->IsAlive()) {
            const SDL_Color color =
                asteroid->targeted ? asteroidTargetedWordColor : asteroidRegularWordColor;
            renderText(asteroidFont, asteroid->word, color, applicationRenderer, plain.text,
                       plain.width, plain.height);
        }
    }
    return texts;
}

void drawFieldPlainly(const std::vector<PlainText>& texts) {
    const Viewport& view = applicationViewport;
    const auto pixels = [&view](std::int32_t layoutLength) {
        return std::max(1, static_cast<std::int32_t>(std::floor(layoutLength * view.scale + 0.5)));
    };
    for (std::size_t i = 0; i < currentGame->asteroids.size(); ++i) {
        const auto& asteroid = currentGame->asteroids[i];
        if (!asteroid->IsAlive()) {
            if (asteroid->explosion) {
                asteroid->explosion->Draw(applicationRenderer);
            }
            continue;
        }
        const SDL_Rect image{static_cast<int>(asteroid->x), static_cast<int>(asteroid->y), 64, 64};
        const SDL_Rect imagePixels = view.ToScreen(image);
        SDL_RenderCopy(applicationRenderer, asteroidTexture.get(), nullptr, &imagePixels);
        const SDL_Color color =
            asteroid->targeted ? asteroidTargetedWordColor : asteroidRegularWordColor;
        const PlainText& plain = texts[i];
        SDL_Rect drawn{0, 0, plain.text.Area().w, plain.text.Area().h};
        const SDL_Point corner = view.ToScreen(
            SDL_Point{image.x + 64 + asteroidWordMargin, image.y + 32 - plain.height / 2});
        drawn.x = corner.x;
        drawn.y = corner.y;
        const std::int32_t boxWidth = std::max(pixels(plain.width), drawn.w);
        const std::int32_t boxHeight = std::max(pixels(plain.height), drawn.h);
        const std::int32_t padding = pixels(asteroidWordPadding);
        const std::int32_t border = pixels(asteroidWordBorder);
        const SDL_Rect background{corner.x - padding, corner.y - padding, boxWidth + 2 * padding,
                                  boxHeight + 2 * padding};
        const SDL_Rect frame{background.x - border, background.y - border,
                             background.w + 2 * border, background.h + 2 * border};
        SDL_SetRenderDrawColor(applicationRenderer, color.r, color.g, color.b, 255);
        SDL_RenderFillRect(applicationRenderer, &frame);
        SDL_SetRenderDrawColor(applicationRenderer, 0, 43, 54, 255);
        SDL_RenderFillRect(applicationRenderer, &background);
        SDL_RenderCopy(applicationRenderer, plain.text.get(), nullptr, &drawn);
    }
}

// A label's texture copied whole, one texel to one pixel, at a corner in the layout: how every
// text was drawn before only its inked boxes were.
void copyWhole(const Raster& label, SDL_Point layoutCorner) {
    const SDL_Point corner = applicationViewport.ToScreen(layoutCorner);
    const SDL_Rect& area = label.Area();
    const SDL_Rect onScreen{corner.x, corner.y, area.w, area.h};
    SDL_RenderCopy(applicationRenderer, label.get(), &area, &onScreen);
}

// The small stars spread over the menu's labels and the big one on the title, where a star and
// a label's ink meet.
void starsOnTheMenuLabels() {
    const auto labels = menuLabels();
    std::size_t i = 0;
    for (Background* layer : {&application.background1, &application.background2}) {
        for (Star& star : layer->stars) {
            const auto& [label, corner] = labels[i % labels.size()];
            star.x = static_cast<float>(corner.x + static_cast<int>(i * 37) % label->Width());
            star.y = static_cast<float>(corner.y + static_cast<int>(i * 11) % label->Height());
            ++i;
        }
    }
    application.background3.stars[0].x = static_cast<float>(ScreenWidth / 2);
    application.background3.stars[0].y = static_cast<float>(128 + menuLogo->Height() / 2);
}

void drawMenu() {
    SDL_SetRenderDrawColor(applicationRenderer, 0, 0, 0, 255);
    SDL_RenderClear(applicationRenderer);
    drawMainMenu();
    application.DrawStars();
}

// The menu as it was drawn before its labels were laid on black: the stars on the black screen,
// then each label's white text (made by blendedMenuScene) blended over them whole.
void drawMenuBlendedOverTheStars() {
    SDL_SetRenderDrawColor(applicationRenderer, 0, 0, 0, 255);
    SDL_RenderClear(applicationRenderer);
    application.DrawStars();
    for (const BlendedLabel& blended : blendedMenuLabels) {
        copyUnscaled(applicationRenderer, blended.texture.get(),
                     applicationViewport.ToScreen(blended.corner));
    }
}

// The game's texts copied whole where the layout puts them: Earth and the score in the
// bottom-right corner, 16 pixels in and 8 up; the overlays centred on the upper third, the final
// score 64 pixels below "GAME OVER"; the typed word at the inner corner of its box.
void drawGameTextsWhole() {
    const std::int32_t scoreHeight = hudScore->Height();
    copyWhole(hudEarth->texture, SDL_Point{ScreenWidth - hudEarth->Width() - 16,
                                           ScreenHeight - hudEarth->Height() - 8 - scoreHeight});
    copyWhole(hudScore->texture,
              SDL_Point{ScreenWidth - hudScore->Width() - 16, ScreenHeight - scoreHeight - 8});
    copyWhole(overlayLevel->texture, SDL_Point{ScreenWidth / 2 - overlayLevel->Width() / 2,
                                               ScreenHeight / 3 - overlayLevel->Height() / 2});
    copyWhole(overlayGameOver->texture,
              SDL_Point{ScreenWidth / 2 - overlayGameOver->Width() / 2,
                        ScreenHeight / 3 - overlayGameOver->Height() / 2});
    copyWhole(overlayScore->texture, SDL_Point{ScreenWidth / 2 - overlayScore->Width() / 2,
                                               ScreenHeight / 3 - overlayScore->Height() / 2 +
                                                   overlayGameOver->Height() + 64});
    copyWhole(currentWordTexture, fillWordBoxWhole());
}

void drawGameTexts() {
    drawLevel(0.0f);
    drawGameOver();
    drawHUD();
    drawCurrentWord();
}

// Whether the cheaper drawings give the old picture on this (accelerated) renderer too.
void compareOnThisRenderer(std::FILE* out) {
    // The busy scene's wave, its first asteroid targeted and a running burst in the middle of
    // the list, so that the rocks and labels after it must wait for it.
    levelTwentyScene(3, 0);
    currentGame->asteroids.front()->Target();
    auto& asteroids = currentGame->asteroids;
    std::rotate(asteroids.begin() + 12, asteroids.end() - 1, asteroids.end());
    const std::vector<PlainText> plainTexts = renderPlainTexts();
    const Difference field = compareDrawings([] { currentGame->Draw(applicationRenderer); },
                                             [&plainTexts] { drawFieldPlainly(plainTexts); });
    const Difference ship = compareDrawings(
        [] { currentPlayer->Draw(applicationRenderer); },
        [] {
            fillEveryBeamSquare();
            applicationViewport.CopyImage(applicationRenderer, currentPlayer->texture.get(),
                                          currentPlayer->rectangle);
        });
    // The busy scene's three live bursts, each on its canvas and each square filled on its own.
    levelTwentyScene(3, 0);
    const Difference bursts = compareDrawings(
        [] {
            for (const auto& asteroid : liveAsteroids) {
                asteroid->explosion->Draw(applicationRenderer);
            }
        },
        [] {
            for (const auto& asteroid : liveAsteroids) {
                ExplosionParticleEffect& burst = *asteroid->explosion;
                for (auto* list :
                     {&burst.orangeParticles, &burst.yellowParticles, &burst.whiteParticles}) {
                    for (Particle& particle : *list) {
                        if (particle.IsAlive()) {
                            particle.Draw(applicationRenderer);
                        }
                    }
                }
            }
        });
    // Every text of a game at once: a word typed, the level announced, the game over.
    keyPressScene();
    levelTimeLeft = levelTimeToShow;
    gameOver = true;
    overlayScore->Update("Your score: 1234", applicationRenderer);
    const Difference texts = compareDrawings(drawGameTexts, drawGameTextsWhole);
    gameOver = false;
    blendedMenuScene();
    starsOnTheMenuLabels();
    const Difference menu = compareDrawings(drawMenu, drawMenuBlendedOverTheStars);
    menuScene();
    const Difference stars = compareDrawings([] { application.DrawStars(); }, fillEveryStar);
    std::fprintf(out,
                 "on this renderer, against the old drawing (pixels that differ, largest channel "
                 "difference):\n  the busy wave's rocks and labels batched %s, the ship by its "
                 "ink and its exhaust by the squares that show %s, 3 live bursts on their canvases "
                 "%s, the game's texts by their ink %s, "
                 "the menu with its labels opaque under the stars %s, the starfield with its "
                 "one-pixel stars as points %s\n",
                 describe(field).c_str(), describe(ship).c_str(), describe(bursts).c_str(),
                 describe(texts).c_str(), describe(menu).c_str(), describe(stars).c_str());
    std::fflush(out);
}

// What is held still so that two halves of a pair differ only by the scene: llvmpipe draws in
// the calling thread (no hand-off to rasterizer threads that the scheduler may place anywhere),
// and the whole process stays on one CPU. Both can be overridden from the environment
// (LP_NUM_THREADS, BENCH_CPU=-1 to leave the affinity alone).
std::string pinForSteadyFigures() {
    setenv("LP_NUM_THREADS", "0", 0);
    const char* cpuText = std::getenv("BENCH_CPU");
    const int cpu = cpuText != nullptr ? std::atoi(cpuText) : 1;
    std::string pinned = std::string("LP_NUM_THREADS=") + std::getenv("LP_NUM_THREADS");
    if (cpu >= 0) {
        cpu_set_t set;
        CPU_ZERO(&set);
        CPU_SET(cpu, &set);
        if (sched_setaffinity(0, sizeof set, &set) == 0) {
            pinned += ", bench on CPU " + std::to_string(cpu);
        } else {
            pinned += ", CPU affinity not set";
        }
    }
    return pinned;
}

}  // namespace
}  // namespace meteorkeys::bench

int main(int argc, char** argv) {
    using namespace meteorkeys::bench;

    std::vector<char*> arguments{argv[0]};
    int startupRuns = 5;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument.rfind("--startup_runs=", 0) == 0) {
            startupRuns = std::atoi(argument.c_str() + 15);
        } else if (argument.rfind("--pairs=", 0) == 0) {
            pairsPerRound = std::max(4, std::atoi(argument.c_str() + 8));
        } else if (argument.rfind("--seconds_per_scene=", 0) == 0) {
            secondsPerScene = std::atof(argument.c_str() + 20);
        } else {
            arguments.push_back(argv[i]);
        }
    }
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data())) {
        return 2;
    }

    if (chdir(METEORKEYS_SOURCE_DIR) != 0) {
        std::fprintf(stderr, "bench: cannot enter %s\n", METEORKEYS_SOURCE_DIR);
        return 1;
    }
    // The game writes a line per typed-word change; the report goes to the real standard output
    // and the game's lines to /dev/null.
    std::fflush(stdout);
    std::cout.flush();
    const int reportDescriptor = dup(STDOUT_FILENO);
    const int devNull = open("/dev/null", O_WRONLY);
    if (reportDescriptor < 0 || devNull < 0 || dup2(devNull, STDOUT_FILENO) < 0) {
        std::fprintf(stderr, "bench: cannot redirect standard output\n");
        return 1;
    }
    std::FILE* out = fdopen(reportDescriptor, "w");
    // The library's own lines go to standard error, which is not redirected.
    const std::string pinned = pinForSteadyFigures();

    std::vector<ProgramFigures> startup;
    const std::string loadBefore = loadAverage();
    {
        std::optional<meteorkeys::Display> display;
        try {
            display.emplace();
        } catch (const meteorkeys::FatalError& error) {
            std::fprintf(stderr, "bench: %s\n", error.what());
            return 1;
        }
        meteorkeys::applicationRenderer = display->renderer();
        meteorkeys::fitToScreen();
        describeRenderer(out, display->renderer());
        std::fprintf(out, "pinned: %s\n", pinned.c_str());
        compareOnThisRenderer(out);

        registerBenchmarks();
        benchmark::ConsoleReporter reporter;
        reporter.SetOutputStream(&std::cerr);
        reporter.SetErrorStream(&std::cerr);
        benchmark::RunSpecifiedBenchmarks(&reporter);
        // Everything that holds a texture lets go while the renderer still exists.
        calibrationTextures.clear();
        largeCalibrationTexture.reset();
        inertAsteroids.clear();
        liveAsteroids.clear();
        movingBurstStates = {};
        meteorkeys::resetAllState();
        meteorkeys::applicationRenderer = nullptr;
    }

    if (startupRuns > 0) {
        const std::vector<StartupCase> cases{
            {"bare program (libraries + window)", METEORKEYS_BARE_BINARY, false},
            {"meteorkeys, in its menu", METEORKEYS_GAME_BINARY, false},
            {"meteorkeys, after starting a game", METEORKEYS_GAME_BINARY, true},
        };
        startup = measureStartup(cases, METEORKEYS_PRESENT_PROBE, startupRuns, 1.0);
    }
    std::fprintf(out, "\nload average (1, 5, 15 min) before the benchmarks: %s, after: %s\n",
                 loadBefore.c_str(), loadAverage().c_str());
    printTable(out, startup);
    std::fflush(out);
    benchmark::Shutdown();
    return 0;
}
