# Front door: every target installs missing packages first, then builds with CMake.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all deps configure test play play-tall samples check-asan check-tsan clean

all: configure
	cmake --build $(BUILD) -j $(JOBS)

deps:
	@scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null

test: all
	cd $(BUILD) && xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j $(JOBS)

play: all
	$(BUILD)/palomire samples/demo.fli

play-tall: all
	$(BUILD)/palomire samples/tall.flc

samples: all
	scripts/make-samples.sh $(BUILD)

check-asan:
	$(MAKE) test BUILD=build-asan CMAKE_FLAGS="-DPALOMIRE_SANITIZE=address"

check-tsan:
	$(MAKE) all BUILD=build-tsan CMAKE_FLAGS="-DPALOMIRE_SANITIZE=thread"
	cd build-tsan && TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure -j $(JOBS) -R 'Realtime|Thread|Window'

clean:
	rm -rf build build-asan build-tsan
