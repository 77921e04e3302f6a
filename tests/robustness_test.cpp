// Robustness: the game driven through its real event pump and frame function by a storm of
// random input, by a bot playing for hours, by a tick counter that wraps and by frames minutes
// long, and taken down from every mode without keeping a texture.

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "hud.h"
#include "menu.h"
#include "painter.h"
#include "random.h"
#include "session.h"
#include "state.h"
#include "support.h"
#include "typing.h"

#if defined(__SANITIZE_ADDRESS__)
#define METEORKEYS_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define METEORKEYS_UNDER_ASAN 1
#endif
#endif

namespace meteorkeys::testing {
namespace {

#if defined(METEORKEYS_UNDER_ASAN)
// The sanitizer build runs the same loops several times slower; it gets a shorter run of the
// same mix rather than a different test.
constexpr bool underSanitizer = true;
#else
constexpr bool underSanitizer = false;
#endif

enum class Mode { menu, playing, gameOver };

Mode currentMode() {
    if (mainMenu) {
        return Mode::menu;
    }
    return gameOver ? Mode::gameOver : Mode::playing;
}

const char* nameOf(Mode mode) {
    switch (mode) {
        case Mode::menu:
            return "menu";
        case Mode::playing:
            return "playing";
        case Mode::gameOver:
            return "game over";
    }
    return "?";
}

// Number of events waiting in SDL's queue.
int queuedEvents() {
    return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
}

// The state the program starts its frame loop in, with the clock at `now`.
Application startApplication(std::uint32_t now) {
    Application application = NewApplication();
    createMainMenu();
    application.lastTime = now;
    mainMenu = true;
    applicationRunning = true;
    return application;
}

// What must hold after every frame, whatever the input. Empty when all is well.
std::string brokenInvariant() {
    std::ostringstream problem;
    if (mainMenu && gameOver) {
        problem << "the menu and the game-over screen are both on";
        return problem.str();
    }
    if (!currentWord.empty()) {
        if (!currentAsteroid) {
            problem << "typed word \"" << currentWord << "\" has no target";
            return problem.str();
        }
        const std::string& word = currentAsteroid->Word();
        if (currentWord.size() >= word.size() ||
            word.compare(0, currentWord.size(), currentWord) != 0) {
            problem << "typed word \"" << currentWord
                    << "\" is not a proper prefix of the target \"" << word << "\"";
            return problem.str();
        }
        if (!std::all_of(currentWord.begin(), currentWord.end(),
                         [](char c) { return c >= 'a' && c <= 'z'; })) {
            problem << "typed word \"" << currentWord << "\" holds something other than a to z";
            return problem.str();
        }
    }
    if (currentPlayer) {
        const std::int64_t health = currentPlayer->CurrentHealth();
        if (health < 0 || health > 100) {
            problem << "Earth's health is " << health << "%";
            return problem.str();
        }
        if (gameOver && health != 0) {
            problem << "the game is over with Earth at " << health << "%";
            return problem.str();
        }
    }
    return {};
}

// ---- Input storm ----

// Key codes the pump acts on and a good many it must shrug off.
const std::vector<SDL_Keycode>& otherKeys() {
    static const std::vector<SDL_Keycode> keys = [] {
        std::vector<SDL_Keycode> result{
            SDLK_0,
            SDLK_1,
            SDLK_5,
            SDLK_9,
            SDLK_SPACE,
            SDLK_TAB,
            SDLK_LEFT,
            SDLK_RIGHT,
            SDLK_LSHIFT,
            SDLK_RSHIFT,
            SDLK_LCTRL,
            SDLK_RCTRL,
            SDLK_LALT,
            SDLK_RALT,
            SDLK_LGUI,
            SDLK_CAPSLOCK,
            SDLK_DELETE,
            SDLK_HOME,
            SDLK_END,
            SDLK_PAGEUP,
            SDLK_KP_ENTER,
            SDLK_KP_8,
            SDLK_MINUS,
            SDLK_PERIOD,
            SDLK_UNKNOWN,
            '`',
            'A',
            'Z',
            '{',
            0x7F,
            static_cast<SDL_Keycode>(0x80000000u),
            std::numeric_limits<SDL_Keycode>::max(),
        };
        for (SDL_Keycode key = SDLK_F1; key <= SDLK_F12; ++key) {
            result.push_back(key);
        }
        return result;
    }();
    return keys;
}

// A seeded source of SDL events, shaped so that games really start, get played, get lost
// through long frames and get abandoned with Escape.
//
// So that the test can tell from outside when a game began, a Return never follows an Escape
// in the same batch, and no Return is sent while the game is over (the pump may leave keys
// queued then). A game thus starts only in a frame that began in the menu, and one that starts
// and ends in the same frame leaves an empty wave behind.
class EventStorm {
public:
    explicit EventStorm(std::uint64_t seed) : generator_(seed) {}

    // Pushes one frame's events, chosen for the mode the game is in; returns how many went in.
    std::int64_t pushBatch(Mode mode) {
        escapeSent_ = false;
        typistTarget_.clear();
        typistPosition_ = 0;
        if (!currentWord.empty() && currentAsteroid) {
            typistTarget_ = currentAsteroid->Word();
            typistPosition_ = currentWord.size();
        }
        std::int64_t size = 0;
        switch (mode) {
            case Mode::menu:
                size = below(40);
                break;
            case Mode::playing:
                size = below(200);
                break;
            case Mode::gameOver:
                size = below(8);
                break;
        }
        // Keep SDL's queue well below its limit; in game over it drains slowly on purpose.
        if (queuedEvents() > 20000) {
            size = 0;
        }
        const std::int64_t returnAt = mode == Mode::menu && chance(0.35) ? below(size + 1) : -1;
        const std::int64_t escapeAt = chance(escapeChance(mode)) ? below(size + 1) : -1;
        std::int64_t pushed = 0;
        for (std::int64_t i = 0; i <= size; ++i) {
            if (i == returnAt) {
                pushed += pushReturnOrUp();
            }
            if (i == escapeAt) {
                pushed += push(keyDownEvent(SDLK_ESCAPE, false));
                escapeSent_ = true;
            }
            if (i < size) {
                pushed += pushRandomEvent(mode);
            }
        }
        if (chance(0.003)) {
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            pushed += push(quit);
        }
        return pushed;
    }

    // Mostly ordinary frames, some empty ones, some stalls and now and then a suspended laptop.
    std::uint32_t nextFrameLength() {
        const double pick = uniform();
        if (pick < 0.05) {
            return 0;
        }
        if (pick < 0.87) {
            return static_cast<std::uint32_t>(1 + below(50));
        }
        if (pick < 0.96) {
            return static_cast<std::uint32_t>(50 + below(2000));
        }
        return static_cast<std::uint32_t>(60000 + below(540000));
    }

private:
    static double escapeChance(Mode mode) {
        switch (mode) {
            case Mode::menu:
                return 0.02;
            case Mode::playing:
                return 0.005;
            case Mode::gameOver:
                return 0.12;
        }
        return 0.0;
    }

    std::int64_t below(std::int64_t n) {
        return std::uniform_int_distribution<std::int64_t>(0, n - 1)(generator_);
    }
    double uniform() { return std::uniform_real_distribution<double>(0.0, 1.0)(generator_); }
    bool chance(double p) { return uniform() < p; }

    static std::int64_t push(SDL_Event event) { return SDL_PushEvent(&event) == 1 ? 1 : 0; }

    std::int64_t pushReturnOrUp() {
        return push(keyDownEvent(escapeSent_ ? SDLK_UP : SDLK_RETURN, false));
    }

    SDL_Keycode randomLetter() { return static_cast<SDL_Keycode>('a' + below(26)); }

    // The letter a player chasing one asteroid would press next: the rest of the target's
    // word, then the word of some asteroid of the wave. Changes made by the events of the same
    // batch are not foreseen, so the typist is sometimes wrong, as people are.
    SDL_Keycode typistLetter() {
        if (typistPosition_ >= typistTarget_.size() && currentGame &&
            !currentGame->asteroids.empty()) {
            const auto& asteroids = currentGame->asteroids;
            typistTarget_ = asteroids[pickIndex(asteroids)]->Word();
            typistPosition_ = 0;
        }
        if (typistPosition_ >= typistTarget_.size()) {
            return randomLetter();
        }
        return static_cast<SDL_Keycode>(typistTarget_[typistPosition_++]);
    }

    std::int64_t pushRandomEvent(Mode mode) {
        const double pick = uniform();
        SDL_Event event{};
        if (pick < 0.25) {
            return push(keyDownEvent(typistLetter(), chance(0.1)));
        }
        if (pick < 0.45) {
            return push(keyDownEvent(randomLetter(), chance(0.25)));
        }
        if (pick < 0.57) {
            return push(
                keyUpEvent(chance(0.5) ? randomLetter() : otherKeys()[pickIndex(otherKeys())]));
        }
        if (pick < 0.65) {
            const char letter = static_cast<char>(chance(0.5) ? 'A' + below(26) : 'a' + below(26));
            return pushTextInput(std::string(1, letter)) ? 1 : 0;
        }
        if (pick < 0.72) {
            event.type = SDL_MOUSEMOTION;
            event.motion.x = static_cast<Sint32>(below(ScreenWidth));
            event.motion.y = static_cast<Sint32>(below(ScreenHeight));
            event.motion.xrel = static_cast<Sint32>(below(41) - 20);
            event.motion.yrel = static_cast<Sint32>(below(41) - 20);
            return push(event);
        }
        if (pick < 0.75) {
            event.type = chance(0.5) ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            event.button.button = static_cast<Uint8>(1 + below(3));
            event.button.clicks = 1;
            event.button.x = static_cast<Sint32>(below(ScreenWidth));
            event.button.y = static_cast<Sint32>(below(ScreenHeight));
            return push(event);
        }
        if (pick < 0.76) {
            event.type = SDL_MOUSEWHEEL;
            event.wheel.y = chance(0.5) ? 1 : -1;
            return push(event);
        }
        if (pick < 0.79) {
            static constexpr std::array<Uint8, 8> windowEvents{
                SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED, SDL_WINDOWEVENT_EXPOSED,
                SDL_WINDOWEVENT_MINIMIZED,  SDL_WINDOWEVENT_RESTORED,     SDL_WINDOWEVENT_ENTER,
                SDL_WINDOWEVENT_LEAVE,      SDL_WINDOWEVENT_SIZE_CHANGED};
            event.type = SDL_WINDOWEVENT;
            event.window.event = windowEvents[static_cast<std::size_t>(
                below(static_cast<std::int64_t>(windowEvents.size())))];
            return push(event);
        }
        if (pick < 0.91) {
            return push(keyDownEvent(otherKeys()[pickIndex(otherKeys())], chance(0.2)));
        }
        if (pick < 0.96) {
            // Backspace, sometimes held down so that it auto-repeats.
            std::int64_t pushed = push(keyDownEvent(SDLK_BACKSPACE, false));
            if (chance(0.2)) {
                for (std::int64_t i = below(8); i > 0; --i) {
                    pushed += push(keyDownEvent(SDLK_BACKSPACE, true));
                }
            }
            return pushed;
        }
        if (pick < 0.985) {
            return push(keyDownEvent(chance(0.5) ? SDLK_UP : SDLK_DOWN, chance(0.2)));
        }
        // A stray Return: ignored outside the menu; never while the game is over.
        if (mode == Mode::gameOver) {
            return push(keyDownEvent(SDLK_DOWN, false));
        }
        return pushReturnOrUp();
    }

    template <typename T>
    std::size_t pickIndex(const std::vector<T>& items) {
        return static_cast<std::size_t>(below(static_cast<std::int64_t>(items.size())));
    }

    std::mt19937_64 generator_;
    bool escapeSent_ = false;
    std::string typistTarget_;
    std::size_t typistPosition_ = 0;
};

// Follows the games across frames to check what only holds within one game: the level never
// falls, game over freezes the wave, and no asteroid of an earlier game comes back.
class GameTracker {
public:
    void beforeFrame() {
        modeBefore_ = currentMode();
        frozen_.clear();
        if (modeBefore_ == Mode::gameOver && currentGame) {
            levelBefore_ = currentGame->level;
            for (const auto& asteroid : currentGame->asteroids) {
                frozen_.push_back({asteroid.get(), asteroid->y});
            }
        }
    }

    std::string afterFrame() {
        std::ostringstream problem;
        const Mode mode = currentMode();
        const bool started = modeBefore_ == Mode::menu && mode != Mode::menu;
        if (started) {
            ++gamesStarted;
            for (auto& [pointer, asteroid] : thisGame_) {
                earlierGames_[pointer] = std::move(asteroid);
            }
            thisGame_.clear();
            lastLevel_ = 1;
            if (currentGame->level != 1) {
                problem << "a new game began at level " << currentGame->level;
                return problem.str();
            }
        }
        if (modeBefore_ == Mode::playing && mode == Mode::gameOver) {
            ++gamesLost;
        }
        if (modeBefore_ != Mode::menu && mode == Mode::menu) {
            ++gamesAbandoned;
        }
        if (modeBefore_ == Mode::gameOver) {
            if (mode == Mode::playing) {
                problem << "the game came back to life from game over";
                return problem.str();
            }
            if (currentGame->level != levelBefore_ ||
                currentGame->asteroids.size() != frozen_.size()) {
                problem << "the wave changed during game over";
                return problem.str();
            }
            for (std::size_t i = 0; i < frozen_.size(); ++i) {
                const auto& asteroid = currentGame->asteroids[i];
                if (asteroid.get() != frozen_[i].asteroid || asteroid->y != frozen_[i].y) {
                    problem << "asteroid \"" << asteroid->Word() << "\" moved during game over";
                    return problem.str();
                }
            }
        }
        if (!currentGame) {
            return {};
        }
        if (mode != Mode::menu && !started) {
            if (currentGame->level < lastLevel_) {
                problem << "the level fell from " << lastLevel_ << " to " << currentGame->level
                        << " within one game";
                return problem.str();
            }
            lastLevel_ = currentGame->level;
        }
        maxLevel = std::max(maxLevel, currentGame->level);
        for (const auto& asteroid : currentGame->asteroids) {
            const auto earlier = earlierGames_.find(asteroid.get());
            if (earlier != earlierGames_.end() && !earlier->second.expired()) {
                problem << "asteroid \"" << asteroid->Word()
                        << "\" of an earlier game is in the wave";
                return problem.str();
            }
            const auto [entry, added] = thisGame_.emplace(asteroid.get(), asteroid);
            if (!added && entry->second.expired()) {
                // A new asteroid where a released one used to live.
                entry->second = asteroid;
            }
            if (!asteroid->IsAlive() && asteroid->explosion) {
                destroyed_.emplace(asteroid.get(), asteroid);
            }
        }
        // Forget what has been released, so the maps stay small and freed addresses can be
        // reused without confusing the check.
        std::erase_if(earlierGames_, [](const auto& entry) { return entry.second.expired(); });
        for (auto it = destroyed_.begin(); it != destroyed_.end();) {
            if (it->second.expired()) {
                ++asteroidsDestroyed;
                it = destroyed_.erase(it);
            } else {
                ++it;
            }
        }
        return {};
    }

    std::int64_t gamesStarted = 0;
    std::int64_t gamesLost = 0;
    std::int64_t gamesAbandoned = 0;
    std::int64_t asteroidsDestroyed = 0;
    std::int64_t maxLevel = 0;

private:
    struct Position {
        const Asteroid* asteroid;
        float y;
    };
    Mode modeBefore_ = Mode::menu;
    std::int64_t levelBefore_ = 0;
    std::int64_t lastLevel_ = 1;
    std::vector<Position> frozen_;
    std::unordered_map<const Asteroid*, std::weak_ptr<Asteroid>> thisGame_;
    std::unordered_map<const Asteroid*, std::weak_ptr<Asteroid>> earlierGames_;
    std::unordered_map<const Asteroid*, std::weak_ptr<Asteroid>> destroyed_;
};

using RobustnessTest = GameTest;

TEST_F(RobustnessTest, InputStormKeepsEveryInvariantInEveryMode) {
    constexpr std::uint64_t seed = 0x5EED5702;
    const std::int64_t frames = underSanitizer ? 2000 : 4000;
    seedRandom(seed);
    EventStorm storm(seed);
    GameTracker tracker;

    // Start close to the top of the tick counter so that it wraps early in the run.
    std::uint32_t now = std::numeric_limits<std::uint32_t>::max() - 20000;
    Application application = startApplication(now);
    std::int64_t eventsFed = 0;
    std::int64_t quits = 0;
    std::int64_t longFrames = 0;
    std::array<std::int64_t, 3> framesIn{};
    for (std::int64_t frame = 0; frame < frames; ++frame) {
        SCOPED_TRACE("storm seed " + std::to_string(seed) + ", frame " + std::to_string(frame));
        const Mode mode = currentMode();
        ++framesIn[static_cast<std::size_t>(mode)];
        eventsFed += storm.pushBatch(mode);
        const std::uint32_t length = storm.nextFrameLength();
        longFrames += length >= 60000 ? 1 : 0;
        now += length;
        tracker.beforeFrame();
        application.Frame(now);
        if (const std::string problem = brokenInvariant(); !problem.empty()) {
            FAIL() << problem << " (after a " << length << " ms frame that began in "
                   << nameOf(mode) << " mode)";
        }
        if (const std::string problem = tracker.afterFrame(); !problem.empty()) {
            FAIL() << problem << " (after a " << length << " ms frame that began in "
                   << nameOf(mode) << " mode)";
        }
        if (!applicationRunning) {
            // A quit request ends the program; here it only ends this stretch of the run.
            ++quits;
            applicationRunning = true;
        }
    }
    std::printf(
        "input storm (seed %llu): %lld events over %lld frames (%lld in the menu, %lld "
        "playing, %lld game over, %lld of a minute or more); %lld games started, %lld lost, "
        "%lld left for the menu, %lld quit requests, %lld asteroids typed away, highest "
        "level %lld\n",
        static_cast<unsigned long long>(seed), static_cast<long long>(eventsFed),
        static_cast<long long>(frames), static_cast<long long>(framesIn[0]),
        static_cast<long long>(framesIn[1]), static_cast<long long>(framesIn[2]),
        static_cast<long long>(longFrames), static_cast<long long>(tracker.gamesStarted),
        static_cast<long long>(tracker.gamesLost), static_cast<long long>(tracker.gamesAbandoned),
        static_cast<long long>(quits), static_cast<long long>(tracker.asteroidsDestroyed),
        static_cast<long long>(tracker.maxLevel));
    // The storm is only worth something if it went everywhere it was meant to.
    EXPECT_GT(tracker.gamesStarted, 3);
    EXPECT_GT(tracker.gamesLost, 1);
    EXPECT_GT(tracker.gamesAbandoned, 3);
    EXPECT_GT(quits, 0);
    EXPECT_GT(tracker.asteroidsDestroyed, 0);
    EXPECT_GT(framesIn[2], 0);
}

// ---- Long play ----

std::int64_t residentKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stoll(line.substr(6));
        }
    }
    return -1;
}

// Plays like a person: one key every 150 to 250 ms, aiming at the lowest asteroid, letting
// some through on purpose, slipping now and then, and starting a new game when one is lost.
class Bot {
public:
    explicit Bot(std::uint64_t seed) : generator_(seed) {}

    // Presses at most one key, if it is time to.
    void act(std::uint32_t now) {
        if (static_cast<std::int32_t>(now - nextKeyAt_) < 0) {
            return;
        }
        nextKeyAt_ = now + static_cast<std::uint32_t>(150 + below(101));
        if (mainMenu) {
            // "New Game" stays selected: the bot never moves the selection.
            press(SDLK_RETURN);
            ++gamesStarted;
            return;
        }
        if (gameOver) {
            press(SDLK_ESCAPE);
            return;
        }
        if (!currentWord.empty() && currentAsteroid) {
            const double pick = uniform();
            if (pick < 0.03) {
                press(static_cast<SDL_Keycode>('a' + below(26)));
            } else if (pick < 0.05) {
                press(SDLK_BACKSPACE);
            } else {
                press(static_cast<SDL_Keycode>(currentAsteroid->Word()[currentWord.size()]));
            }
            return;
        }
        const Asteroid* lowest = nullptr;
        for (const auto& asteroid : currentGame->asteroids) {
            if (!asteroid->IsAlive() || asteroid->y < -64.0f || spared(asteroid)) {
                continue;
            }
            if (lowest == nullptr || asteroid->y > lowest->y) {
                lowest = asteroid.get();
            }
        }
        if (lowest != nullptr) {
            press(static_cast<SDL_Keycode>(lowest->Word()[0]));
        }
    }

    std::int64_t gamesStarted = 0;

private:
    // One asteroid in eight is let through; decided once per asteroid.
    bool spared(const std::shared_ptr<Asteroid>& asteroid) {
        const auto [entry, added] = decisions_.emplace(asteroid.get(), Decision{asteroid, false});
        if (added || entry->second.asteroid.expired()) {
            entry->second = Decision{asteroid, below(8) == 0};
        }
        if (decisions_.size() > 256) {
            std::erase_if(decisions_,
                          [](const auto& item) { return item.second.asteroid.expired(); });
        }
        return entry->second.spared;
    }

    static void press(SDL_Keycode key) {
        pushKey(key);
        pushKeyUp(key);
    }

    std::int64_t below(std::int64_t n) {
        return std::uniform_int_distribution<std::int64_t>(0, n - 1)(generator_);
    }
    double uniform() { return std::uniform_real_distribution<double>(0.0, 1.0)(generator_); }

    struct Decision {
        std::weak_ptr<Asteroid> asteroid;
        bool spared;
    };
    std::mt19937_64 generator_;
    std::uint32_t nextKeyAt_ = 0;
    std::unordered_map<const Asteroid*, Decision> decisions_;
};

TEST_F(RobustnessTest, HoursOfPlayKeepTexturesAsteroidsAndMemoryBounded) {
    constexpr std::uint64_t seed = 0xB07;
    constexpr std::uint32_t frameLength = 16;
    // Drawing is what a player sees but not what holds resources: every frame is advanced,
    // and one in 256 (about one every four seconds of game time) is also drawn on the software
    // screen, which is what the rest of the time would go to.
    constexpr std::int64_t drawEvery = 256;
    const double hours = underSanitizer ? 0.5 : 3.0;
    const auto frames = static_cast<std::int64_t>(hours * 3600.0 * 1000.0 / frameLength);
    constexpr std::int64_t checkpointFrames = 10 * 60 * 1000 / frameLength;  // ten minutes
    constexpr std::int64_t warmUpFrames = 3 * checkpointFrames;
    seedRandom(seed);
    Bot bot(seed);

    std::uint32_t now = 1000;
    Application application = startApplication(now);
    std::int64_t fixedTextures = -1;
    std::int64_t peakTextures = 0;
    std::int64_t peakWave = 0;
    std::int64_t peakLevel = 0;
    std::int64_t residentAfterWarmUp = -1;
    std::int64_t peakResidentGrowth = 0;
    // Every asteroid seen in the list, by address, until it is released.
    std::unordered_map<const Asteroid*, std::weak_ptr<Asteroid>> seen;

    for (std::int64_t frame = 0; frame < frames; ++frame) {
        bot.act(now);
        now += frameLength;
        if (frame % drawEvery == 0) {
            application.Frame(now);
        } else {
            application.Advance(now);
        }
        ASSERT_TRUE(applicationRunning) << "the bot only ever chooses \"New Game\"";
        if (const std::string problem = brokenInvariant(); !problem.empty()) {
            FAIL() << problem << " after " << frame << " frames";
        }
        if (!currentGame) {
            continue;
        }
        const Game& game = *currentGame;
        if (fixedTextures < 0) {
            // Right after the first start: menu labels, HUD, overlays, typed-word box, the ship
            // and the asteroid image; no asteroid yet.
            ASSERT_TRUE(game.asteroids.empty());
            fixedTextures = liveTextureCount();
        }

        // Textures: the fixed ones, the final-score label once a game has been lost, one label
        // or burst per asteroid of the wave, a target carried over from an earlier wave, and
        // the pages the labels lie on: the wave's and one kept for the next.
        const std::int64_t textures = liveTextureCount();
        const auto pages =
            static_cast<std::int64_t>(painterFor(applicationRenderer).textPages.pageCount());
        peakTextures = std::max(peakTextures, textures);
        peakWave = std::max(peakWave, game.numberOfAsteroidsToSpawn);
        peakLevel = std::max(peakLevel, game.level);
        ASSERT_LE(pages, 2) << "label pages at level " << game.level;
        ASSERT_LE(textures, fixedTextures + 1 + game.numberOfAsteroidsToSpawn + 1 + pages)
            << "live textures at level " << game.level << " after " << frame << " frames";

        // Asteroids: the list holds at most this wave, and every asteroid that left it is gone
        // unless it is the typed target.
        ASSERT_LE(static_cast<std::int64_t>(game.asteroids.size()), game.numberOfAsteroidsToSpawn);
        std::erase_if(seen, [](const auto& entry) { return entry.second.expired(); });
        for (const auto& asteroid : game.asteroids) {
            seen.emplace(asteroid.get(), asteroid);
        }
        const bool targetOutsideList =
            currentAsteroid && std::find(game.asteroids.begin(), game.asteroids.end(),
                                         currentAsteroid) == game.asteroids.end();
        ASSERT_LE(seen.size(), game.asteroids.size() + (targetOutsideList ? 1 : 0))
            << "asteroids still alive after their wave was gone, at level " << game.level;

        if (!underSanitizer && frame % checkpointFrames == 0) {
            const std::int64_t resident = residentKilobytes();
            if (frame >= warmUpFrames) {
                if (residentAfterWarmUp < 0) {
                    residentAfterWarmUp = resident;
                }
                peakResidentGrowth = std::max(peakResidentGrowth, resident - residentAfterWarmUp);
            }
        }
    }

    std::printf(
        "long play: %.2f hours of game time in %lld frames of %u ms, %lld games, highest "
        "level %lld (waves of up to %lld), peak live textures %lld (%lld fixed), resident "
        "memory growth after the first %lld minutes: %lld kB%s\n",
        hours, static_cast<long long>(frames), frameLength,
        static_cast<long long>(bot.gamesStarted), static_cast<long long>(peakLevel),
        static_cast<long long>(peakWave), static_cast<long long>(peakTextures),
        static_cast<long long>(fixedTextures),
        static_cast<long long>(warmUpFrames * frameLength / 60000),
        static_cast<long long>(peakResidentGrowth),
        underSanitizer ? " (not measured under the sanitizers)" : "");
    // The run must have exercised waves of several sizes and games lost and begun again.
    EXPECT_GE(peakLevel, 5);
    EXPECT_GE(bot.gamesStarted, 2);
    if (!underSanitizer) {
        EXPECT_LT(peakResidentGrowth, 20 * 1024) << "resident memory kept growing, in kB";
    }
}

// ---- Time ----

// Starts a game with Return in a 16 ms frame after tick `now`; the application is left in
// playing mode with `now` at that frame.
Application startPlaying(std::uint32_t& now) {
    Application application = startApplication(now);
    pushKey(SDLK_RETURN);
    now += 16;
    application.Frame(now);
    return application;
}

TEST_F(RobustnessTest, TickCounterWrappingInPlayKeepsTheTrueDelta) {
    // 60 frames of 16 ms before the wrap, the rest after it.
    std::uint32_t now = std::numeric_limits<std::uint32_t>::max() - 60 * 16 + 8;
    Application application = startPlaying(now);
    ASSERT_FALSE(mainMenu);
    // The start frame was the first update; with true 16 ms deltas the first asteroid comes
    // in the 125th.
    for (int update = 2; update <= 125; ++update) {
        ASSERT_TRUE(currentGame->asteroids.empty()) << "asteroid spawned at update " << update - 1;
        now += 16;
        application.Frame(now);
        ASSERT_EQ(application.deltaTime, 16.0f) << "frame delta at update " << update;
    }
    ASSERT_LT(now, 2000u) << "the counter did not wrap";
    ASSERT_EQ(currentGame->asteroids.size(), 1u);
    EXPECT_EQ(currentGame->timeUntilNextAsteroidSpawn, 2000.0f);
    const float y = currentGame->asteroids[0]->y;
    now += 16;
    application.Frame(now);
    EXPECT_FLOAT_EQ(currentGame->asteroids[0]->y, y + 0.1f * 16.0f);
    EXPECT_EQ(brokenInvariant(), "");
}

TEST_F(RobustnessTest, TenMinuteFrameInPlayDropsTheWaveAndPlayGoesOn) {
    std::uint32_t now = 5000;
    Application application = startPlaying(now);
    // Three asteroids on their way down, the first one half typed.
    while (currentGame->asteroids.size() < 3) {
        now += 16;
        application.Frame(now);
    }
    const std::string word = currentGame->asteroids[0]->Word();
    for (std::size_t i = 0; i < 2; ++i) {
        pushKey(static_cast<SDL_Keycode>(word[i]));
    }
    now += 16;
    application.Frame(now);
    ASSERT_EQ(currentWord, word.substr(0, 2));

    now += 10 * 60 * 1000;
    application.Frame(now);

    // The three fall, and so does the one spawned in the long frame: four hits of 5 to 9.
    ASSERT_EQ(application.deltaTime, 600000.0f);
    ASSERT_EQ(currentGame->asteroids.size(), 4u);
    for (const auto& asteroid : currentGame->asteroids) {
        EXPECT_FALSE(asteroid->IsAlive())
            << asteroid->Word() << " still falling at y " << asteroid->y;
    }
    EXPECT_GE(currentPlayer->CurrentHealth(), 100 - 4 * 9);
    EXPECT_LE(currentPlayer->CurrentHealth(), 100 - 4 * 5);
    EXPECT_FALSE(gameOver);
    EXPECT_EQ(brokenInvariant(), "");

    // The overdue countdown brings the last asteroid of the wave in the very next frame, and
    // play goes on: the fallen target can still be typed to the end.
    now += 16;
    application.Frame(now);
    EXPECT_EQ(currentGame->asteroids.size(), 5u);
    EXPECT_EQ(currentGame->asteroidsLeftToSpawn, 0);
    for (std::size_t i = 2; i < word.size(); ++i) {
        pushKey(static_cast<SDL_Keycode>(word[i]));
    }
    now += 16;
    application.Frame(now);
    EXPECT_EQ(currentWord, "");
    EXPECT_GT(playerScore, 0);
    EXPECT_EQ(brokenInvariant(), "");
}

TEST_F(RobustnessTest, TenMinuteFrameInGameOverMovesNothing) {
    std::uint32_t now = 5000;
    Application application = startPlaying(now);
    // Lose a game the ordinary way, at 16 ms a frame, never typing.
    for (int frame = 0; frame < 40000 && !gameOver; ++frame) {
        now += 16;
        application.Advance(now);
    }
    ASSERT_TRUE(gameOver);
    application.Render();

    struct Snapshot {
        std::int64_t level, leftToSpawn, health, score;
        float countdown;
        std::vector<float> asteroidYs;
        std::vector<bool> alive;
        std::vector<float> starYs;
        std::vector<float> beamYs;
        bool operator==(const Snapshot&) const = default;
    };
    const auto snapshot = [&application] {
        Snapshot result{currentGame->level,
                        currentGame->asteroidsLeftToSpawn,
                        currentPlayer->CurrentHealth(),
                        playerScore,
                        currentGame->timeUntilNextAsteroidSpawn,
                        {},
                        {},
                        {},
                        {}};
        for (const auto& asteroid : currentGame->asteroids) {
            result.asteroidYs.push_back(asteroid->y);
            result.alive.push_back(asteroid->IsAlive());
        }
        for (const Background* layer :
             {&application.background1, &application.background2, &application.background3}) {
            for (const Star& star : layer->stars) {
                result.starYs.push_back(star.y);
            }
        }
        for (const Particle& particle : currentPlayer->jetBeam.yellowParticles) {
            result.beamYs.push_back(particle.currentY);
        }
        return result;
    };
    const Snapshot before = snapshot();
    ASSERT_TRUE(std::find(before.alive.begin(), before.alive.end(), true) != before.alive.end())
        << "no asteroid left on screen to watch";

    now += 10 * 60 * 1000;
    application.Frame(now);
    for (int frame = 0; frame < 10; ++frame) {
        now += 16;
        application.Frame(now);
    }

    EXPECT_TRUE(gameOver);
    EXPECT_TRUE(snapshot() == before) << "something moved or changed during game over";
    EXPECT_EQ(brokenInvariant(), "");
}

// ---- Teardown ----

struct TeardownCase {
    const char* mode;
    // Drives the real frame loop from the menu into the mode.
    std::function<void(Application&, std::uint32_t&)> reach;
};

void PrintTo(const TeardownCase& teardownCase, std::ostream* out) { *out << teardownCase.mode; }

void typeWordOf(const Asteroid& asteroid) { pushLetters(asteroid.Word()); }

void playUntilAsteroids(Application& application, std::uint32_t& now, std::size_t count) {
    while (currentGame->asteroids.size() < count) {
        now += 16;
        application.Frame(now);
    }
}

const TeardownCase teardownCases[] = {
    {"menu",
     [](Application& application, std::uint32_t& now) {
         pushKey(SDLK_DOWN);
         application.Frame(now += 16);
     }},
    {"mid-game with live explosions",
     [](Application& application, std::uint32_t& now) {
         pushKey(SDLK_RETURN);
         application.Frame(now += 16);
         playUntilAsteroids(application, now, 3);
         typeWordOf(*currentGame->asteroids[0]);
         typeWordOf(*currentGame->asteroids[1]);
         application.Frame(now += 16);
         ASSERT_TRUE(currentGame->asteroids[0]->explosion.has_value());
         ASSERT_FALSE(currentGame->asteroids[1]->explosion->IsExpired());
         // A third word half typed: the typed-word box and a targeted label are live too.
         pushKey(static_cast<SDL_Keycode>(currentGame->asteroids[2]->Word()[0]));
         application.Frame(now += 16);
         ASSERT_FALSE(currentWord.empty());
     }},
    {"game over",
     [](Application& application, std::uint32_t& now) {
         pushKey(SDLK_RETURN);
         application.Frame(now += 16);
         for (int frame = 0; frame < 100 && !gameOver; ++frame) {
             application.Frame(now += 60000);
         }
         ASSERT_TRUE(gameOver);
     }},
    {"menu after a game",
     [](Application& application, std::uint32_t& now) {
         pushKey(SDLK_RETURN);
         application.Frame(now += 16);
         playUntilAsteroids(application, now, 2);
         typeWordOf(*currentGame->asteroids[0]);
         // A stale target: picked, then typed back to nothing, then the game left.
         pushKey(static_cast<SDL_Keycode>(currentGame->asteroids[1]->Word()[0]));
         pushKey(SDLK_BACKSPACE);
         pushKey(SDLK_ESCAPE);
         application.Frame(now += 16);
         ASSERT_TRUE(mainMenu);
         ASSERT_TRUE(currentAsteroid);
     }},
};

class TeardownTest : public GameTest, public ::testing::WithParamInterface<TeardownCase> {};

TEST_P(TeardownTest, ResettingAllStateReleasesEveryTexture) {
    ASSERT_EQ(liveTextureCount(), 0) << "textures left over before the run";
    std::uint32_t now = 1000;
    {
        Application application = startApplication(now);
        application.Frame(now += 16);
        GetParam().reach(application, now);
        ASSERT_FALSE(HasFatalFailure());
        application.Frame(now += 16);
        EXPECT_GT(liveTextureCount(), 0);
    }
    resetAllState();
    EXPECT_EQ(liveTextureCount(), 0) << "textures still held after a quit from " << GetParam().mode;
}

INSTANTIATE_TEST_SUITE_P(EveryMode, TeardownTest, ::testing::ValuesIn(teardownCases),
                         [](const ::testing::TestParamInfo<TeardownCase>& caseInfo) {
                             std::string name;
                             for (const char c : std::string(caseInfo.param.mode)) {
                                 if (std::isalnum(static_cast<unsigned char>(c)) != 0) {
                                     name += c;
                                 }
                             }
                             return name;
                         });

}  // namespace
}  // namespace meteorkeys::testing
