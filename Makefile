# The two commands a newcomer needs:
#   make run    installs what is missing, builds, and runs the demo
#   make test   installs what is missing, builds, and runs every test
# (make bench measures frame costs, make soak runs a minute of random input,
# make stress runs the end-to-end tests on a loaded machine and make fuzz
# fuzzes the bitmap, flare-file and lens-file readers (TOML, tables, Zemax); none of them is part
# of make test.)

# xfonts-base: SDL's X11 message boxes need a core X font, and the list is
# installed without recommends. openbox, wmctrl and x11-xkb-utils give the
# end-to-end tests a window manager and keyboard layouts; sway and grim a
# headless Wayland desktop.
PACKAGES := g++ make cmake pkg-config python3 libsdl2-dev libx11-dev libgl-dev libglu1-mesa-dev \
            libgl1-mesa-dri libtomlplusplus-dev libkissfft-dev libsdl2-image-dev libfreetype-dev fonts-dejavu-core libgtest-dev \
            xvfb xfonts-base xdotool x11-apps x11-utils x11-xkb-utils imagemagick \
            openbox wmctrl desktop-file-utils sway grim \
            dpkg-dev lintian appstream man-db groff-base
# What make bench needs on top: the recorder and replayer, and callgrind.
BENCH_PACKAGES := apitrace valgrind heaptrack
# What make fuzz needs on top: clang and its runtime libraries, libFuzzer among them.
FUZZ_PACKAGES := clang-14 libclang-rt-14-dev llvm-14
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
BUILD := build
# The builds of make test turn every compiler warning into an error.
WERROR := -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
# AddressSanitizer and UndefinedBehaviorSanitizer: make test runs the unit
# tests here too, and the hostile-art and soak tests use this build's program.
SANITIZE_BUILD := build-sanitize
BENCH_BUILD := build-bench
FUZZ_BUILD := build-fuzz
FUZZ_SECONDS := 600
FLARE_FUZZ_SECONDS := 300
LENS_FUZZ_SECONDS := 300
TABLE_FUZZ_SECONDS := 120
ZEMAX_FUZZ_SECONDS := 120
JOBS := $(shell nproc)

.PHONY: run test deps build sanitize-build deb soak stress bench fuzz

deps:
	@missing=$$(for p in $(PACKAGES); do dpkg -s $$p >/dev/null 2>&1 || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  echo "Installing:" $$missing; \
	  $(SUDO) apt-get update && \
	  $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $$missing; \
	fi

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(WERROR) \
	  -DGLARESCOPE_SANITIZED_BINARY=$(CURDIR)/$(SANITIZE_BUILD)/glarescope
	cmake --build $(BUILD) -j$(JOBS)

sanitize-build: deps
	cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLARESCOPE_SANITIZE=ON $(WERROR)
	cmake --build $(SANITIZE_BUILD) -j$(JOBS)

# With a display the demo simply runs; without one it runs for a few seconds
# under Xvfb and leaves a screenshot in build/screenshot.png.
run: build
	@if [ -n "$$DISPLAY" ]; then ./$(BUILD)/glarescope; \
	else exec python3 tools/snapshot.py --output $(BUILD)/screenshot.png; fi

# The Debian package: a Release build installed under /usr, packaged by CPack
# with its dependencies computed by dpkg-shlibdeps.
DEB_BUILD := build-deb
deb: deps
	cmake -S . -B $(DEB_BUILD) -DCMAKE_BUILD_TYPE=Release -DGLARESCOPE_TESTS=OFF \
	  -DCMAKE_INSTALL_PREFIX=/usr
	cmake --build $(DEB_BUILD) -j$(JOBS)
	cd $(DEB_BUILD) && cpack -G DEB
	@ls $(DEB_BUILD)/glarescope_*.deb

test: build sanitize-build deb
	LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp \
	  ctest --test-dir $(SANITIZE_BUILD) -L unit --output-on-failure -j$(JOBS)
	ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS)

# A minute of random keys, F1 switches, minimising and resizing, in the
# sanitizer build. GLARESCOPE_SOAK_SEED=<n> replays the seed a run printed.
# The seed is printed at the end, pass or fail.
soak: build sanitize-build
	@rm -f $(BUILD)/soak-seed
	@GLARESCOPE_SOAK_SECONDS=60 GLARESCOPE_SOAK_SEED_FILE=$(CURDIR)/$(BUILD)/soak-seed \
	  ctest --test-dir $(BUILD) -R e2e_test_soak --output-on-failure; status=$$?; \
	  cat $(BUILD)/soak-seed 2>/dev/null; exit $$status

# The end-to-end tests STRESS_RUNS times over while STRESS_LOOPS busy loops
# (one per CPU by default) load the machine; prints each run and the total.
STRESS_RUNS := 10
STRESS_LOOPS := $(JOBS)
stress: build sanitize-build deb
	python3 tools/stress.py --build $(BUILD) --runs $(STRESS_RUNS) --loops $(STRESS_LOOPS)

# Frame costs in a Release build of its own, printed as a table and written
# into docs/DEVELOPING.md's Performance section. Takes about half an hour;
# BENCH_ARGS passes options to bench/run_bench.py (e.g. --runs 3, or
# --report-only to write the last run's table again).
BENCH_ARGS :=
bench: PACKAGES += $(BENCH_PACKAGES)
bench: deps
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DGLARESCOPE_TESTS=OFF
	cmake --build $(BENCH_BUILD) -j$(JOBS)
	PYTHONPATH=$(CURDIR)/tools python3 bench/run_bench.py --build $(BENCH_BUILD) $(BENCH_ARGS)

# Fuzzes the bitmap reader for FUZZ_SECONDS (ten minutes by default), then the
# flare-file reader for FLARE_FUZZ_SECONDS (five), then the lens-file reader
# and the ghosts of what it reads for LENS_FUZZ_SECONDS (five), then the
# lens-table and Zemax-file readers for TABLE_FUZZ_SECONDS and
# ZEMAX_FUZZ_SECONDS (two each), in a clang build of its own with ASan and
# UBSan. New inputs go to build-fuzz/corpus, build-fuzz/flare-corpus,
# build-fuzz/lens-corpus, build-fuzz/table-corpus and build-fuzz/zemax-corpus,
# seeded from tests/fuzz/seeds (bitmaps), flares/ (flare files), lenses/ (lens
# files), tests/fuzz/table_seeds and tests/fuzz/zemax_seeds and the crash files
# so far; a new crash file lands in tests/fuzz/crashes, tests/fuzz/flare_crashes,
# tests/fuzz/lens_crashes, tests/fuzz/table_crashes or tests/fuzz/zemax_crashes,
# where make test replays it from then on. Bitmap inputs are at most 4 KiB, which decode to at most
# about 2 MiB, so a single allocation above 64 MiB counts as a fault too; flare
# and lens inputs at most 64 KiB, as the program reads. Stops at the first fault.
FUZZ_ENV := ASAN_OPTIONS=symbolize=1 ASAN_SYMBOLIZER_PATH=$$(command -v llvm-symbolizer-14) \
	LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp
fuzz: PACKAGES += $(FUZZ_PACKAGES)
fuzz: deps
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLARESCOPE_FUZZ=ON \
	  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14
	cmake --build $(FUZZ_BUILD) -j$(JOBS) --target bitmap_fuzzer flare_fuzzer lens_fuzzer \
	  lens_table_fuzzer lens_zmx_fuzzer
	mkdir -p $(FUZZ_BUILD)/corpus $(FUZZ_BUILD)/flare-corpus $(FUZZ_BUILD)/lens-corpus \
	  $(FUZZ_BUILD)/table-corpus $(FUZZ_BUILD)/zemax-corpus
	$(FUZZ_ENV) ./$(FUZZ_BUILD)/tests/fuzz/bitmap_fuzzer -max_total_time=$(FUZZ_SECONDS) \
	  -max_len=4096 -rss_limit_mb=1024 -malloc_limit_mb=64 -timeout=30 -print_final_stats=1 \
	  -artifact_prefix=tests/fuzz/crashes/ $(FUZZ_BUILD)/corpus tests/fuzz/seeds tests/fuzz/crashes
	$(FUZZ_ENV) ./$(FUZZ_BUILD)/tests/fuzz/flare_fuzzer -max_total_time=$(FLARE_FUZZ_SECONDS) \
	  -max_len=65536 -rss_limit_mb=1024 -timeout=30 -print_final_stats=1 \
	  -artifact_prefix=tests/fuzz/flare_crashes/ $(FUZZ_BUILD)/flare-corpus flares \
	  tests/fuzz/flare_crashes
	$(FUZZ_ENV) ./$(FUZZ_BUILD)/tests/fuzz/lens_fuzzer -max_total_time=$(LENS_FUZZ_SECONDS) \
	  -max_len=65536 -rss_limit_mb=1024 -timeout=30 -print_final_stats=1 \
	  -artifact_prefix=tests/fuzz/lens_crashes/ $(FUZZ_BUILD)/lens-corpus lenses \
	  tests/fuzz/lens_crashes
	$(FUZZ_ENV) ./$(FUZZ_BUILD)/tests/fuzz/lens_table_fuzzer -max_total_time=$(TABLE_FUZZ_SECONDS) \
	  -max_len=65536 -rss_limit_mb=1024 -timeout=30 -print_final_stats=1 \
	  -artifact_prefix=tests/fuzz/table_crashes/ $(FUZZ_BUILD)/table-corpus \
	  tests/fuzz/table_seeds tests/fuzz/table_crashes
	$(FUZZ_ENV) ./$(FUZZ_BUILD)/tests/fuzz/lens_zmx_fuzzer -max_total_time=$(ZEMAX_FUZZ_SECONDS) \
	  -max_len=65536 -rss_limit_mb=1024 -timeout=30 -print_final_stats=1 \
	  -artifact_prefix=tests/fuzz/zemax_crashes/ $(FUZZ_BUILD)/zemax-corpus \
	  tests/fuzz/zemax_seeds tests/fuzz/zemax_crashes
