# `make run` starts the game and `make test` runs every test; both install what they need first.
BUILD_DIR ?= build
ASAN_BUILD_DIR ?= build-asan
JOBS ?= $(shell nproc)

.PHONY: all run test bench assets package screenshots clean packages test-packages

all: $(BUILD_DIR)/meteorkeys

packages:
	@scripts/install-packages.sh run

test-packages:
	@scripts/install-packages.sh test

$(BUILD_DIR)/CMakeCache.txt: | packages
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo

$(BUILD_DIR)/meteorkeys: packages $(BUILD_DIR)/CMakeCache.txt FORCE
	cmake --build $(BUILD_DIR) -j $(JOBS) --target meteorkeys

# The game reads its assets relative to the working directory: run it from the repository root.
run: $(BUILD_DIR)/meteorkeys
	./$(BUILD_DIR)/meteorkeys

test: test-packages
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMETEORKEYS_WERROR=ON
	cmake --build $(BUILD_DIR) -j $(JOBS)
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)
	cmake -S . -B $(ASAN_BUILD_DIR) -DCMAKE_BUILD_TYPE=Debug -DMETEORKEYS_SANITIZE=ON \
	  -DMETEORKEYS_E2E=OFF -DMETEORKEYS_BENCH=OFF -DMETEORKEYS_WERROR=ON
	cmake --build $(ASAN_BUILD_DIR) -j $(JOBS) --target meteorkeys_tests
	cd $(ASAN_BUILD_DIR) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --output-on-failure -j $(JOBS)

# Frame costs as ratios to a bare clear-and-present loop, on the real renderer under Xvfb.
bench: test-packages
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD_DIR) -j $(JOBS) --target bench
	xvfb-run -a -s "-screen 0 1920x1080x24" ./$(BUILD_DIR)/bench/bench $(BENCH_ARGS)

assets: packages $(BUILD_DIR)/CMakeCache.txt
	cmake --build $(BUILD_DIR) --target make_assets
	./$(BUILD_DIR)/make_assets .

# Builds the Debian package meteorkeys_<version>_<arch>.deb into $(BUILD_DIR); install it
# with `sudo apt install ./$(BUILD_DIR)/meteorkeys_*.deb`. dpkg-shlibdeps finds the dependencies.
package:
	@scripts/install-packages.sh package
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD_DIR) -j $(JOBS)
	cd $(BUILD_DIR) && cpack -G DEB

# Plays the real game under Xvfb and writes its pictures into docs/: the menu, a game in play,
# the game-over screen and a short animation of a word typed until its asteroid bursts. They are
# checked (size, the colours of what each must show) before they replace the committed ones.
# Takes a few minutes; the check is not part of `make test`.
screenshots: test-packages $(BUILD_DIR)/meteorkeys
	bash tests/e2e/make_screenshots.sh ./$(BUILD_DIR)/meteorkeys . docs

clean:
	rm -rf $(BUILD_DIR) $(ASAN_BUILD_DIR)

FORCE:
