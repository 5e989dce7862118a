# Front door: every target installs missing packages first, then builds with CMake.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all deps configure test play play-tall play-build samples check-asan check-tsan clean \
	install uninstall deb web bench-web \
	fuzz-build fuzz fuzz-ci fuzz-seeds fuzz-corpus fuzz-coverage bench-build bench bench-all

all: configure
	cmake --build $(BUILD) -j $(JOBS)

deps:
	@scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -DPALOMIRE_TESTS=ON $(CMAKE_FLAGS) >/dev/null

test: all
	cd $(BUILD) && xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j $(JOBS)

# Playing builds the player alone, with only the packages it needs: a build
# tree made here has no test suites (PALOMIRE_TESTS=OFF) until `make test`
# configures it again. The build's progress goes to $(BUILD)/play-build.log.
play: play-build
	$(BUILD)/palomire samples/demo.fli

play-tall: play-build
	$(BUILD)/palomire samples/tall.flc

play-build:
	@scripts/install-deps.sh play
	@[ -f $(BUILD)/CMakeCache.txt ] || \
		cmake -S . -B $(BUILD) -DPALOMIRE_TESTS=OFF $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target palomire >$(BUILD)/play-build.log || \
		{ cat $(BUILD)/play-build.log; exit 1; }

# The web page (Emscripten) in build-web/page: open its index.html, or put the
# folder on any static web server.
web: deps
	JOBS=$(JOBS) scripts/build-web.sh build-web

samples: all
	scripts/make-samples.sh $(BUILD)

# Installing: the commands, man pages, desktop entry, MIME type and icon under
# PREFIX, staged under DESTDIR when it is set. The lists of the files written
# and of the directories made are kept in $(BUILD)/installed-files.txt and
# installed-dirs.txt, which `make uninstall` removes again (cmake/Install.cmake).
PREFIX ?= /usr/local
DESTDIR ?=

install: all
	DESTDIR="$(DESTDIR)" cmake -DBUILD=$(BUILD) -DPREFIX="$(PREFIX)" -P cmake/Install.cmake

# Only CMake and the lists: nothing to build, no packages to install first.
uninstall:
	DESTDIR="$(DESTDIR)" cmake -DMANIFEST=$(BUILD)/installed-files.txt \
		-DDIRS=$(BUILD)/installed-dirs.txt -P cmake/Uninstall.cmake

# The Debian package, $(BUILD)/palomire_VERSION-1_ARCH.deb.
deb: all
	cd $(BUILD) && cpack -G DEB

# System libraries that SDL loads keep one-time allocations to the end: not reported.
# The controls' random verbs run ten times as many sequences here.
check-asan:
	LSAN_OPTIONS="suppressions=$(CURDIR)/tests/lsan.supp print_suppressions=0" \
	PALOMIRE_VERB_SEQUENCES=10000 \
		$(MAKE) test BUILD=build-asan CMAKE_FLAGS="-DPALOMIRE_SANITIZE=address"

# The suites labelled "threaded" (tests/CMakeLists.txt) under ThreadSanitizer,
# the player binaries they start included. Every report, from the test
# processes or their children, lands in build-tsan/tsan-reports and fails the run.
check-tsan:
	$(MAKE) all BUILD=build-tsan CMAKE_FLAGS="-DPALOMIRE_SANITIZE=thread"
	rm -rf build-tsan/tsan-reports && mkdir -p build-tsan/tsan-reports
	cd build-tsan && TSAN_OPTIONS="halt_on_error=1 log_path=$(CURDIR)/build-tsan/tsan-reports/report" \
		xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j $(JOBS) -L threaded
	@if ls build-tsan/tsan-reports/report* >/dev/null 2>&1; then \
		cat build-tsan/tsan-reports/report*; echo "ThreadSanitizer reports above"; exit 1; fi

# Fuzzing (clang, libFuzzer, ASan + UBSan). `make fuzz` runs every target for
# FUZZ_SECONDS each on FUZZ_JOBS processes; `make fuzz-ci` is the short run
# with a fixed seed and a fixed number of runs that CI does.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 600
FUZZ_JOBS ?= $(JOBS)
FUZZ_TARGETS ?=

fuzz-build: deps
	@cmake -S . -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DPALOMIRE_FUZZ=ON \
		-DPALOMIRE_SANITIZE=address >/dev/null
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target palomire_fuzzers

fuzz: fuzz-build
	FUZZ_SECONDS=$(FUZZ_SECONDS) FUZZ_JOBS=$(FUZZ_JOBS) \
		fuzz/run-fuzzers.sh $(FUZZ_BUILD) long $(FUZZ_TARGETS)

fuzz-ci: fuzz-build
	fuzz/run-fuzzers.sh $(FUZZ_BUILD) ci $(FUZZ_TARGETS)

# Rewrites the committed seed corpora from fuzz/make_seeds.cpp.
fuzz-seeds: fuzz-build
	rm -rf fuzz/seeds
	$(FUZZ_BUILD)/fuzz/fuzz_make_seeds fuzz/seeds

# Rewrites fuzz/corpus/ from it and the corpus the long runs grew, minimized.
fuzz-corpus: fuzz-build
	fuzz/run-fuzzers.sh $(FUZZ_BUILD) minimize $(FUZZ_TARGETS)

# Coverage of the decoders and the player reached by the corpora.
fuzz-coverage: deps
	@cmake -S . -B build-fuzz-cov -DCMAKE_CXX_COMPILER=clang++ -DPALOMIRE_FUZZ=ON \
		-DCMAKE_CXX_FLAGS="-fprofile-instr-generate -fcoverage-mapping" >/dev/null
	cmake --build build-fuzz-cov -j $(JOBS) --target palomire_fuzzers
	fuzz/run-fuzzers.sh build-fuzz-cov coverage $(FUZZ_TARGETS)

# Benchmarks, in a Release build of their own. `make bench` is the throughput
# against ffmpeg (installed when missing) and the exports (GIF against
# ffmpeg's, WebP sizes, thumbnail times); `make bench-all` adds the decoder
# and copy timings, pacing on the real-time clock, memory and start-up.
BENCH_BUILD ?= build-bench

bench-build: deps
	@cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release >/dev/null
	cmake --build $(BENCH_BUILD) -j $(JOBS)

bench: bench-build
	bench/throughput.sh $(BENCH_BUILD)
	bench/exports.sh $(BENCH_BUILD)

bench-all: bench-build
	$(BENCH_BUILD)/bench/palomire-bench
	bench/throughput.sh $(BENCH_BUILD)
	bench/exports.sh $(BENCH_BUILD)
	bench/timing.sh $(BENCH_BUILD)
	bench/memory.sh $(BENCH_BUILD)
	bench/make_memory.sh $(BENCH_BUILD)
	bench/controls.sh $(BENCH_BUILD)
	$(BENCH_BUILD)/bench/palomire-startup samples/demo.fli
	$(BENCH_BUILD)/bench/palomire-startup samples/tall.flc

# The web player (build-web) beside the native Release build.
bench-web: web bench-build
	node bench/web.js build-web $(BENCH_BUILD)

clean:
	rm -rf build build-asan build-tsan $(FUZZ_BUILD) build-fuzz-cov $(BENCH_BUILD) build-web
