#!/usr/bin/env bash
# Builds the fuzz targets (the "fuzz" preset: clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each over its seed corpus for a while.
#
#   scripts/fuzz.sh [seconds per target] [target ...]
#
# Seconds default to 30; targets default to all (reply layout preferences screen template
# theme locale ws_message obs5_response ws_handshake obs_setup main_screen preview_image). FUZZ_JOBS=N runs N targets at once (default 1). New inputs
# collect in build/fuzz/work/<target>/ (the seeds in fuzz/corpus/<target>/ stay as they are);
# a crashing, leaking or hanging input is copied to build/fuzz/crashes/<target>/ and the script
# exits non-zero. Each target's last lines are in build/fuzz/logs/<target>.log. FUZZ_SEED=N
# makes the mutations repeatable (the test command sets it, so the same commit meets the same
# inputs every time); without it each run explores from a new random seed.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(reply layout preferences screen template theme locale ws_message obs5_response ws_handshake obs_setup main_screen preview_image)
jobs=${FUZZ_JOBS:-1}

bash scripts/install-deps.sh
mkdir -p build
if ! { cmake --preset fuzz && cmake --build build/fuzz -j "$(nproc)"; } > build/fuzz-build.log 2>&1; then
    echo "fuzz: the fuzz targets do not build:" >&2
    grep -E 'error|FAILED' build/fuzz-build.log | head -20 >&2
    exit 1
fi

out=build/fuzz
mkdir -p "$out/logs"
run_one() {
    local t=$1
    local work="$out/work/$t" crashes="$out/crashes/$t" log="$out/logs/$t.log"
    mkdir -p "$work" "$crashes"
    local status=0
    # Leak checks stay on; a single input may take at most 30 s.
    local seed=()
    [ -n "${FUZZ_SEED:-}" ] && seed=(-seed="$FUZZ_SEED")
    "$out/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=30 -print_final_stats=1 "${seed[@]}" \
        -artifact_prefix="$crashes/" "$work" "fuzz/corpus/$t" >"$log" 2>&1 || status=$?
    local cov execs rate
    cov=$(grep -Eo 'cov: [0-9]+' "$log" | tail -1 | cut -d' ' -f2)
    execs=$(grep -Eo 'stat::number_of_executed_units: *[0-9]+' "$log" | grep -Eo '[0-9]+$' || true)
    rate=$(grep -Eo 'stat::average_exec_per_sec: *[0-9]+' "$log" | grep -Eo '[0-9]+$' || true)
    if [ "$status" -ne 0 ]; then
        echo "$t: CRASH (exit $status), inputs in $crashes/, log $log"
        grep -E 'ERROR|SUMMARY|property failed|runtime error' "$log" | head -5 | sed 's/^/    /'
        return 1
    fi
    printf '%-12s ok  %8s s  cov: %-6s execs: %-10s exec/s: %s\n' "$t" "$seconds" "${cov:-?}" "${execs:-?}" "${rate:-?}"
}
export -f run_one
export out seconds FUZZ_SEED

failed=0
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one {}' || failed=1
exit $failed
