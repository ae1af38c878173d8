#!/usr/bin/env bash
# Builds with sanitizers and runs the tests under them:
#   asan (AddressSanitizer + UndefinedBehaviorSanitizer): the whole test suite;
#   tsan (ThreadSanitizer): the tests whose threads meet, the link, soak and events tests (not
#   the crash-safety test: it runs the Qt app, and Qt's own uninstrumented threads are reported).
#
#   scripts/sanitizers.sh [asan|tsan|all]      (default: all)
#
# Prints how long each build and each run took. JOBS=N sets the parallelism (default: nproc).
set -euo pipefail
cd "$(dirname "$0")/.."
what=${1:-all}
jobs=${JOBS:-$(nproc)}
bash scripts/install-deps.sh

# Qt's offscreen platform under the app tests; LeakSanitizer's suppressions name only what
# system libraries keep for the process's life.
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/scripts/tsan.supp}
if [ -f scripts/lsan.supp ]; then export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp; fi

failed=0
timed() {
    local label=$1
    shift
    local start=$SECONDS status=0
    "$@" || status=$?
    echo "sanitizers: $label took $((SECONDS - start)) s$([ $status -ne 0 ] && echo ", FAILED ($status)")" >&2
    return $status
}

run_preset() {
    local preset=$1
    shift
    # A tsan tree configured by an older script may still force an include that is gone.
    local extra=""
    [ "$preset" = tsan ] && extra="-DCMAKE_CXX_FLAGS="
    timed "$preset build" bash -c "cmake --preset $preset $extra >/dev/null && cmake --build build/$preset -j $jobs" || {
        failed=1
        return
    }
    timed "$preset tests" ctest --test-dir "build/$preset" -j "$jobs" --output-on-failure --timeout 600 "$@" || failed=1
}

case "$what" in
    asan) run_preset asan ;;
    tsan) run_preset tsan -L '^(link|soak|events)$' -E CrashSafety ;;
    all)
        run_preset asan
        run_preset tsan -L '^(link|soak|events)$' -E CrashSafety
        ;;
    *) echo "usage: $0 [asan|tsan|all]" >&2; exit 2 ;;
esac
exit $failed
