# `make run` starts the game and `make test` runs every test; both install what they need first.
BUILD_DIR ?= build
ASAN_BUILD_DIR ?= build-asan
JOBS ?= $(shell nproc)
# Extra arguments for the first configure of $(BUILD_DIR), e.g. -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON.
CMAKE_ARGS ?=
# The build's own make (under cmake --build) inherits this: no "Entering directory" noise.
MAKEFLAGS += --no-print-directory

CONFIGURE = cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo
# Written after a configure that succeeded with the run packages in place. While it stands,
# `make` and `make run` neither look at packages nor configure again: `cmake --build` itself
# regenerates the build system when a CMakeLists.txt changes.
CONFIGURED = $(BUILD_DIR)/meteorkeys.configured

.PHONY: all game run test test-on-debian bench bench-budget bench-play mutants coverage assets package screenshots clean \
	packages test-packages desktops

all: game

packages:
	@scripts/install-packages.sh run

test-packages:
	@scripts/install-packages.sh test

# Only what the game needs: a machine with the run packages alone builds it. A directory that
# `make test` configured keeps its tests; building the game target does not need them.
$(CONFIGURED):
	@scripts/install-packages.sh run
	$(CONFIGURE) -DMETEORKEYS_TESTS=OFF -DMETEORKEYS_BENCH=OFF $(CMAKE_ARGS)
	touch $@

game: $(CONFIGURED)
	cmake --build $(BUILD_DIR) -j $(JOBS) --target meteorkeys

# The game reads its assets relative to the working directory: run it from the repository root.
run: game
	$(BUILD_DIR)/meteorkeys

# The test options are named every time: the directory may have been configured by `make`,
# which leaves them off. A missing test package stops the configure, it never skips tests.
test: test-packages
	$(CONFIGURE) -DMETEORKEYS_TESTS=ON -DMETEORKEYS_E2E=ON -DMETEORKEYS_BENCH=ON -DMETEORKEYS_WERROR=ON
	touch $(CONFIGURED)
	cmake --build $(BUILD_DIR) -j $(JOBS)
	# Under a session bus of the run's own, which ends with it: SDL talks to the session bus, and
	# without one libdbus starts a bus for each X server the game meets, which outlives the tests.
	cd $(BUILD_DIR) && dbus-run-session -- ctest --output-on-failure -j $(JOBS)
	cmake -S . -B $(ASAN_BUILD_DIR) -DCMAKE_BUILD_TYPE=Debug -DMETEORKEYS_SANITIZE=ON \
	  -DMETEORKEYS_TESTS=ON -DMETEORKEYS_E2E=OFF -DMETEORKEYS_BENCH=OFF -DMETEORKEYS_WERROR=ON
	cmake --build $(ASAN_BUILD_DIR) -j $(JOBS) --target meteorkeys_tests
	cd $(ASAN_BUILD_DIR) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --output-on-failure -j $(JOBS)

# `make test` on another Debian release, in a minimal chroot of it built with debootstrap, on a
# clean clone of the last commit (scripts/test-on-debian.sh; as root, and slow): for example
# `make test-on-debian RELEASE=trixie DEBIAN_ARGS=--sdl2-compat` or `RELEASE=testing`.
RELEASE ?= trixie
DEBIAN_ARGS ?=
test-on-debian:
	scripts/test-on-debian.sh $(RELEASE) $(DEBIAN_ARGS)

# Frame costs as ratios to a bare clear-and-present loop, on the real renderer under Xvfb: every
# scene on a 1920 x 1080 screen, then the frame scenes on each screen of BENCH_SCREENS, each
# against the bare loop on that screen.
# 3840 x 2160 is what a scale-2 laptop draws.
BENCH_SCREENS ?= 1366x768 2560x1440 3840x2160
BENCH_SCREEN_SCENES ?= ^(frame: (menu|level 1|level 20, 3 (live|moving) \+ 20 inert explosions|level 20, no explosions|level 20, \+ 3 (live|moving) explosions|key press|explosion created|startGame, first|startGame, later)|part: starfield only)/
bench: test-packages
	$(CONFIGURE) -DMETEORKEYS_BENCH=ON
	touch $(CONFIGURED)
	cmake --build $(BUILD_DIR) -j $(JOBS) --target bench
	# Xvfb on the first CPU; the bench moves itself to the second (see bench/README.md). A session
	# bus of its own, as for the tests.
	taskset -c 0 dbus-run-session -- xvfb-run -a -s "-screen 0 1920x1080x24" \
	  $(BUILD_DIR)/bench/bench $(BENCH_ARGS)
	for screen in $(BENCH_SCREENS); do \
	  taskset -c 0 dbus-run-session -- xvfb-run -a -s "-screen 0 $${screen}x24" $(BUILD_DIR)/bench/bench \
	    --startup_runs=0 '--benchmark_filter=$(BENCH_SCREEN_SCENES)' $(BENCH_ARGS) || exit 1; \
	done

# The frame budget of the weakest machine the game is made for, a 3840 x 2160 screen drawn by
# llvmpipe on two cores: the budget scenes on BENCH_CPUS with their X server, llvmpipe with two
# threads, in BENCH_ROUNDS rounds (bench/budget.sh). BENCH_AGAINST=REV builds the bench of that
# revision beside this one, in build-against/, and takes the two in turns.
BENCH_CPUS ?= 0,1
BENCH_ROUNDS ?= 3
BENCH_AGAINST ?=
bench-budget: test-packages
	$(CONFIGURE) -DMETEORKEYS_BENCH=ON
	touch $(CONFIGURED)
	cmake --build $(BUILD_DIR) -j $(JOBS) --target bench
	@if [ -n "$(BENCH_AGAINST)" ]; then \
	  rm -rf build-against/src && mkdir -p build-against/src && \
	  git archive "$(BENCH_AGAINST)" | tar -x -C build-against/src && \
	  cmake -S build-against/src -B build-against/build -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DMETEORKEYS_TESTS=OFF -DMETEORKEYS_BENCH=ON >/dev/null && \
	  cmake --build build-against/build -j $(JOBS) --target bench >/dev/null && \
	  bench/budget.sh $(BENCH_CPUS) $(BENCH_ROUNDS) "$(BENCH_AGAINST)=build-against/build/bench/bench" \
	    "this=$(BUILD_DIR)/bench/bench"; \
	else \
	  bench/budget.sh $(BENCH_CPUS) $(BENCH_ROUNDS) "this=$(BUILD_DIR)/bench/bench"; \
	fi

# The slowest frames of a game played in real time by a typist (bench/play.cpp), on the budget's
# machine: 3840 x 2160 on BENCH_CPUS, llvmpipe with two threads, PLAY_SECONDS of play.
PLAY_SECONDS ?= 60
bench-play: test-packages
	$(CONFIGURE) -DMETEORKEYS_BENCH=ON
	touch $(CONFIGURED)
	cmake --build $(BUILD_DIR) -j $(JOBS) --target play
	bench/play.sh $(BENCH_CPUS) $(PLAY_SECONDS) $(BUILD_DIR)/bench/play

# The game on the Wayland desktops players run (tests/e2e/desktops.sh) on a large output at the
# scales laptops use, each with the game as it starts by itself and as an X11 client through
# Xwayland: a line of figures per run (video driver, renderer size, share of the text that
# differs from the game under openbox, the letter and Escape that reached it). `make test` runs
# scale 1 on 1280 x 720 and one fractional scale on 1920 x 1080; these take 7 to 10 minutes.
# KWin also runs the game as it starts by itself with no decoration plugin, and a nested mutter
# (43 to 48) skips 1.25 and 1.5: its window shows a fractional output's points.
DESKTOP_SIZE ?= 3840x2160
DESKTOP_SCALES ?= 1 1.25 1.5 2
# default, x11 and wayland (as SDL_VIDEODRIVER asks).
DESKTOP_CLIENTS ?= default x11
desktops: test-packages
	$(CONFIGURE) -DMETEORKEYS_TESTS=ON -DMETEORKEYS_E2E=ON
	touch $(CONFIGURED)
	cmake --build $(BUILD_DIR) -j $(JOBS)
	failed=""; for compositor in sway kwin mutter; do \
	  runs=""; \
	  for scale in $(DESKTOP_SCALES); do \
	    for client in $(DESKTOP_CLIENTS); do runs="$$runs $$scale/$$client/$(DESKTOP_SIZE)"; done; \
	    [ "$$compositor" != kwin ] || runs="$$runs $$scale/default/$(DESKTOP_SIZE)/none"; \
	  done; \
	  METEORKEYS_WORDS=$(CURDIR)/$(BUILD_DIR)/meteorkeys_words \
	  METEORKEYS_READ_SCREEN=$(CURDIR)/$(BUILD_DIR)/tests/meteorkeys_read_screen \
	  METEORKEYS_OUTPUT_PROBE=$(CURDIR)/$(BUILD_DIR)/tests/libmeteorkeys_output_probe.so \
	  METEORKEYS_KEY_PROBE=$(CURDIR)/$(BUILD_DIR)/tests/libmeteorkeys_key_probe.so \
	    bash tests/e2e/desktops.sh $(BUILD_DIR)/meteorkeys . $$compositor $$runs || \
	    failed="$$failed $$compositor"; \
	done; \
	if [ -n "$$failed" ]; then echo "FAIL: the desktop runs on$$failed"; exit 1; fi

assets: $(CONFIGURED)
	cmake --build $(BUILD_DIR) --target make_assets
	$(BUILD_DIR)/make_assets .

# Builds the Debian package meteorkeys_<version>_<arch>.deb into $(BUILD_DIR) and has lintian
# check it; install it with `sudo apt install ./$(BUILD_DIR)/meteorkeys_*.deb`.
# dpkg-shlibdeps finds the dependencies. The package is the same byte for byte wherever and
# whenever it is built (packaging/CMakeLists.txt): the umask is set because the modes of the
# archive's members come from it.
package: game
	@scripts/install-packages.sh package
	cmake --build $(BUILD_DIR) -j $(JOBS)
	cd $(BUILD_DIR) && umask 022 && cpack -G DEB
	# lintian leaves a file of its index of ELF files in TMPDIR (mldbm-elf-*, Debian 12's 2.116
	# does): it gets a directory of its own, removed after it.
	scratch=$$(mktemp -d) && status=0 && \
	  TMPDIR=$$scratch lintian --info --fail-on error,warning \
	    "$$(ls -t $(BUILD_DIR)/meteorkeys_*.deb | head -n 1)" || status=$$?; \
	  rm -rf "$$scratch"; exit $$status

# Plays the real game under Xvfb and writes its pictures into docs/: the menu, a game in play,
# the game-over screen and a short animation of a word typed until its asteroid bursts. They are
# checked (size, the colours of what each must show) before they replace the committed ones.
# Takes a few minutes; the check is not part of `make test`.
# Breaks the game's sources one listed change at a time (scripts/mutants.txt) in a scratch copy and
# reports every change that no unit test notices. Slow: not part of `make test`.
mutants:
	@scripts/install-packages.sh quality
	python3 scripts/mutants.py --jobs $(JOBS) $(MUTANT_ARGS)

# Line and branch coverage of src/ by the unit tests, into build-coverage/.
coverage:
	@scripts/install-packages.sh quality
	scripts/coverage.sh build-coverage

screenshots: test-packages game
	cmake --build $(BUILD_DIR) -j $(JOBS) --target meteorkeys_words
	METEORKEYS_WORDS=$(CURDIR)/$(BUILD_DIR)/meteorkeys_words \
	  dbus-run-session -- bash tests/e2e/make_screenshots.sh $(BUILD_DIR)/meteorkeys . docs

clean:
	rm -rf $(BUILD_DIR) $(ASAN_BUILD_DIR)
