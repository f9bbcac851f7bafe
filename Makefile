# The two commands a user types are `make demo` and `make test`; each first
# installs the Debian packages the project needs and the machine lacks.

BUILD      ?= build
BENCH_DIR  ?= build-bench
FUZZ_DIR   ?= build-fuzz
JOBS       ?= $(shell nproc)
FUZZ_SECONDS ?= 60
# Each runs FUZZ_SECONDS from its seeds in fuzz/seeds/NAME: the configuration
# decoder and the other readers of outside input in fuzz/CMakeLists.txt.
FUZZ_TARGETS := config url events fakes routes cookies replace policy redpacket barcode outside browse media home peer longpress face device version member lists deeplink picture

PACKAGES := cmake ninja-build g++ pkg-config ccache python3 clang-format clang-tidy \
            libssl-dev libcurl4-openssl-dev libplist-dev nlohmann-json3-dev libicu-dev \
            libglib2.0-dev libsqlite3-dev libgdk-pixbuf-2.0-dev libwebkit2gtk-4.1-dev \
            libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev libzxing-dev \
            xvfb xauth openssl libjs-jquery node-axios \
            libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev fonts-wqy-microhei
FUZZ_PACKAGES := clang libclang-rt-14-dev

SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

# ON turns every compiler warning into an error; CI builds so.
WERROR ?= OFF

# Installs what is missing, with one `apt-get update` first.
define install_missing
	@missing=""; for p in $(1); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "installing:$$missing"; \
	  $(SUDO) apt-get update -qq && \
	  DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq $$missing; \
	fi
endef

.PHONY: deps build test demo bench fuzz lint clean

deps:
	$(call install_missing,$(PACKAGES))

# Configured every time, so a changed WERROR takes effect; cheap when
# nothing else changed.
build: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQVB_WARNINGS_AS_ERRORS=$(WERROR) >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

# Every test runs once: a test that fails under load is a fault to mend, so
# each waits on what it needs, never on time.
test: build
	cd $(BUILD) && xvfb-run -a ctest --output-on-failure -j $(JOBS) --timeout 300

# Serves the demo site on 127.0.0.1 and runs the demo bundle for a few
# seconds with the trace on standard output; its sandbox stays in the build
# tree. The reachability probe looks at this machine, so the launch's own
# requests are sent rather than refused as "no network". Without a display
# the web engine runs under xvfb-run.
DEMO_PORT ?= 8765
DEMO_SECONDS ?= 33
# The native bundle's own site (examples/native).
DEMO_NATIVE_PORT ?= 8766
# The start-up bundle's own site (examples/start).
DEMO_START_PORT ?= 8767
demo: build
	@$(BUILD)/tools/qvb-serve/qvb-serve --face-cloud --answers examples/demo/peers.json $(BUILD)/examples/demo/site $(DEMO_PORT) >/dev/null & server=$$!; \
	trap 'kill $$server 2>/dev/null' EXIT; \
	$$( [ -n "$$DISPLAY" ] || echo xvfb-run -a ) $(BUILD)/app/qvb-app --bundle $(BUILD)/examples/demo \
	  --data $(BUILD)/demo-data --trace --run-for $(DEMO_SECONDS) --fakes examples/demo/media.json \
	  --events examples/demo/events \
	  --setting QVB_REACHABILITY_HOST=127.0.0.1 --setting QVB_FACE_CLOUD_HOST=http://127.0.0.1:$(DEMO_PORT) \
	  --setting QVB_BUILDER_HOST=http://127.0.0.1:$(DEMO_PORT) && \
	$$( [ -n "$$DISPLAY" ] || echo xvfb-run -a ) $(BUILD)/app/qvb-app --bundle $(BUILD)/examples/home \
	  --data $(BUILD)/home-data --trace --run-for $(DEMO_SECONDS) --setting QVB_REACHABILITY_HOST=127.0.0.1 && \
	$$( [ -n "$$DISPLAY" ] || echo xvfb-run -a ) $(BUILD)/app/qvb-app --bundle $(BUILD)/examples/peers \
	  --data $(BUILD)/peers-data --trace --run-for $(DEMO_SECONDS) --fakes examples/peers/fakes.json \
	  --events examples/peers/events --setting QVB_REACHABILITY_HOST=127.0.0.1 \
	  $(foreach host,WECHAT_API QQ_API ONE_KEY_GATEWAY AUTH,--setting QVB_$(host)_HOST=http://127.0.0.1:$(DEMO_PORT))
	@$(BUILD)/tools/qvb-serve/qvb-serve $(BUILD)/examples/native/site $(DEMO_NATIVE_PORT) >/dev/null & server=$$!; \
	trap 'kill $$server 2>/dev/null' EXIT; \
	$$( [ -n "$$DISPLAY" ] || echo xvfb-run -a ) $(BUILD)/app/qvb-app --bundle $(BUILD)/examples/native \
	  --data $(BUILD)/native-data --trace --run-for $(DEMO_SECONDS) --events examples/native/events.txt \
	  --setting QVB_REACHABILITY_HOST=127.0.0.1 --setting QVB_BUILDER_HOST=http://127.0.0.1:$(DEMO_NATIVE_PORT)
	@rm -rf $(BUILD)/start-data; \
	$(BUILD)/tools/qvb-serve/qvb-serve $(BUILD)/examples/start/site $(DEMO_START_PORT) >/dev/null & server=$$!; \
	trap 'kill $$server 2>/dev/null' EXIT; \
	for events in events-first.txt events.txt; do \
	  $$( [ -n "$$DISPLAY" ] || echo xvfb-run -a ) $(BUILD)/app/qvb-app --bundle $(BUILD)/examples/start \
	    --data $(BUILD)/start-data --trace --run-for $(DEMO_SECONDS) --events examples/start/$$events \
	    --setting QVB_REACHABILITY_HOST=127.0.0.1 || exit 1; \
	done

# The configuration look-up, a 1 GiB download beside bare libcurl, a fast
# request's latency and the main loop's longest gap with requests to a stalled host in
# flight (then also an album save and a share picture) beside a quiet one, the
# native home page beside a bare JSON parse, then the app beside the bare engine (bridge round trips, start-up to the first
# load), then its picture paths beside the bare libraries (a long press,
# disk-cached photo pages); without a display under xvfb-run. Fails when a
# ratio misses its goal, after every measure ran.
bench: deps
	cmake -S . -B $(BENCH_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DQVB_BUILD_TESTS=OFF -DQVB_BUILD_BENCH=ON
	cmake --build $(BENCH_DIR) -j $(JOBS)
	@status=0; $(BENCH_DIR)/bench/qvb-bench || status=1; \
	$(BENCH_DIR)/bench/qvb-bench-download || status=1; \
	$(BENCH_DIR)/bench/qvb-bench-responsiveness || status=1; \
	$(BENCH_DIR)/bench/qvb-bench-list || status=1; \
	$(BENCH_DIR)/bench/qvb-bench-home || status=1; \
	$$( [ -n "$$DISPLAY" ] || echo xvfb-run -a ) bench/run-engine-bench.sh $(BENCH_DIR) || status=1; \
	$$( [ -n "$$DISPLAY" ] || echo xvfb-run -a ) bench/run-startup-bench.sh $(BENCH_DIR) || status=1; \
	bench/run-media-bench.sh $(BENCH_DIR) || status=1; \
	exit $$status

fuzz: deps
	$(call install_missing,$(FUZZ_PACKAGES))
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DQVB_BUILD_TESTS=OFF -DQVB_BUILD_FUZZ=ON
	cmake --build $(FUZZ_DIR) -j $(JOBS)
	@for target in $(FUZZ_TARGETS); do \
	  echo "fuzz-$$target for $(FUZZ_SECONDS) s"; \
	  mkdir -p $(FUZZ_DIR)/corpus/$$target && \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/fuzz/lsan.supp \
	  $(FUZZ_DIR)/fuzz/fuzz-$$target $(FUZZ_DIR)/corpus/$$target $(CURDIR)/fuzz/seeds/$$target \
	    -max_total_time=$(FUZZ_SECONDS) || exit 1; \
	done

# The format of every tracked source, the layers of the includes, and
# clang-tidy on the C++ files changed since LINT_BASE (default: the branch
# point from origin/main, else the last commit's parent; nothing to tidy when
# neither exists, as in a clone of one commit).
LINT_BASE ?=
lint: deps
	git ls-files '*.cpp' '*.h' '*.c' | xargs clang-format --dry-run --Werror
	tools/check-layers
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQVB_WARNINGS_AS_ERRORS=$(WERROR) >/dev/null
	@base="$(LINT_BASE)"; head=$$(git rev-parse HEAD); \
	if [ -z "$$base" ]; then base=$$(git merge-base HEAD origin/main 2>/dev/null || true); \
	  [ "$$base" = "$$head" ] && base=""; fi; \
	[ -n "$$base" ] || base=$$(git rev-parse -q --verify HEAD~1 || true); \
	files=$$( [ -n "$$base" ] && git diff --name-only --diff-filter=AM $$base -- \
	  'src/*.cpp' 'platform/*.cpp' 'app/*.cpp' 'tools/*.cpp' ); \
	if [ -n "$$files" ]; then echo "clang-tidy (since $$base):" $$files; \
	  printf '%s\n' $$files | xargs -n 4 -P $(JOBS) clang-tidy -p $(BUILD) --quiet --warnings-as-errors='*'; \
	else echo "clang-tidy: no changed C++ files"; fi

clean:
	rm -rf $(BUILD) $(BENCH_DIR) $(FUZZ_DIR)
