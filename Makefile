# The project's commands. Each installs what is missing first, then configures the preset when needed.
PRESET ?= dev
JOBS ?= $(shell nproc)
BUILD := build/$(PRESET)

.PHONY: all deps configure build run test test-web bench fuzz format lint clean web run-web

all: build

deps:
	@scripts/install-deps

# Areas add themselves when their CMakeLists.txt appears, so a new one must re-run the configure step.
CMAKE_INPUTS := $(shell find . -path ./build -prune -o \( -name CMakeLists.txt -o -name '*.cmake' -o -name CMakePresets.json \) -print)

$(BUILD)/build.ninja: $(CMAKE_INPUTS) | deps
	cmake --preset $(PRESET)
	touch $@

configure: deps $(BUILD)/build.ninja

build: configure
	cmake --build --preset $(PRESET) -j $(JOBS)

run: build
	@if [ -x $(BUILD)/client/app/ringboard ]; then \
		scripts/run-client $(BUILD)/client/app/ringboard $(ARGS); \
	else \
		echo "make run: the ringboard client is not built yet; 'make test' runs what exists."; \
	fi

# The browser tests run when the page is built (make web, or make test-web); without it they are skipped. The
# page's libraries are built from Debian's sources, which has not yet been timed inside CI's budget.
test: build
	ctest --preset $(PRESET) -j $(JOBS)

test-web: build web
	RB_REQUIRE_WEB=1 ctest --preset $(PRESET) -j $(JOBS)

# The client for the browser: its libraries once from Debian's sources (scripts/build-web-deps), then the page.
web: deps
	@JOBS=$(JOBS) scripts/build-web-deps
	@if [ ! -f build/web/build.ninja ] || [ -n "$$(find $(CMAKE_INPUTS) -newer build/web/build.ninja)" ]; then \
		cmake --preset web && touch build/web/build.ninja; \
	fi
	cmake --build --preset web -j $(JOBS)

# The development server with its web door on a free loopback port; open the line it prints in a browser.
run-web: build web
	@scripts/run-web $(BUILD)/server/ringboard-server build/web/page

bench: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS)
	scripts/run-benchmarks build/release

fuzz: deps
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS) --target rb_fuzzers
	scripts/run-fuzzers build/fuzz $(or $(FUZZ_SECONDS),60)

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

# clang-tidy (.clang-tidy) over every project source of the dev build, JOBS at a time; generated code is left out.
# It reads the build's compile database and the headers the build generates; after `make test` the build
# step has nothing left to do.
lint: build
	run-clang-tidy -quiet -j $(JOBS) -p $(BUILD) -header-filter='^$(CURDIR)/(platform|client|server|tools|tests|bench|fuzz)/' \
		'^$(CURDIR)/(platform|client|server|tools|tests|bench|fuzz)/'

clean:
	rm -rf build
