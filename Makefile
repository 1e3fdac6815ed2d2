# The two commands a newcomer needs:
#   make run    installs what is missing, builds, and runs the demo
#   make test   installs what is missing, builds, and runs every test
# (make bench measures frame costs; it is not part of make test.)

PACKAGES := g++ make cmake pkg-config python3 libsdl2-dev libgl-dev libglu1-mesa-dev \
            libgl1-mesa-dri libfreetype-dev fonts-dejavu-core libgtest-dev \
            xvfb xdotool x11-apps x11-utils imagemagick
# What make bench needs on top: the recorder and replayer, and callgrind.
BENCH_PACKAGES := apitrace valgrind
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
BUILD := build
BENCH_BUILD := build-bench
JOBS := $(shell nproc)

.PHONY: run test deps build bench

deps:
	@missing=$$(for p in $(PACKAGES); do dpkg -s $$p >/dev/null 2>&1 || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  echo "Installing:" $$missing; \
	  $(SUDO) apt-get update && \
	  $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $$missing; \
	fi

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j$(JOBS)

# With a display the demo simply runs; without one it runs for a few seconds
# under Xvfb and leaves a screenshot in build/screenshot.png.
run: build
	@if [ -n "$$DISPLAY" ]; then ./$(BUILD)/glarescope; \
	else python3 tools/snapshot.py --output $(BUILD)/screenshot.png; fi

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS)

# Frame costs in a Release build of its own, printed as a table and written
# into README.md's Performance section. Takes about a quarter of an hour.
bench: PACKAGES += $(BENCH_PACKAGES)
bench: deps
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DGLARESCOPE_TESTS=OFF
	cmake --build $(BENCH_BUILD) -j$(JOBS)
	python3 bench/run_bench.py --build $(BENCH_BUILD)
