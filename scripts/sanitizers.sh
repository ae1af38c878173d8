#!/usr/bin/env bash
# Builds with sanitizers and runs the tests under them:
#   asan (AddressSanitizer + UndefinedBehaviorSanitizer): the whole test suite, under a
#     comma-decimal locale (LC_ALL=de_DE.UTF-8, which scripts/install-deps.sh generates);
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

# The suite runs once under a locale whose decimal mark is a comma, as a German user's machine
# has it: Qt sets the C locale from LC_ALL, and a number written or read through the C
# library then changes. That run is the asan run rather than a third full run of the suite, to
# stay inside CI's time on 2 cores; the debug run keeps the environment's own locale.
comma_locale=de_DE.UTF-8
locale -a 2>/dev/null | grep -qiE '^de_DE\.utf-?8$' ||
    echo "sanitizers: $comma_locale is not installed; the comma-locale tests will skip" >&2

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
    local locale=()
    [ "$preset" = asan ] && locale=(env "LC_ALL=$comma_locale")
    timed "$preset tests${locale:+ under $comma_locale}" "${locale[@]}" ctest --test-dir "build/$preset" -j "$jobs" --output-on-failure --timeout 600 "$@" || failed=1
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
