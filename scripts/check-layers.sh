#!/usr/bin/env bash
# Names every #include that points up the layers (docs/architecture.md):
#   platform < engine < ui < link < link/diagnostics < appearance < languages < events < panel
#   < screens < prompts < platform/qt < app
# A file under src/<layer> may include its own layer and the layers before it in this list.
# The Qt backend (platform/qt) and the app are known only to the app, the tools and the tests that
# run or render the real app (tests/app, tests/bench, tests/soak, tests/wayland, tests/obs5/keychain,
# the real-OBS test that decodes a real screenshot, and the fuzz target that draws the real main
# screen).
# The build enforces the libraries' declared links; this check also keeps the order itself.
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files -z 'src/*' 'tests/*' 'tools/*' 'fuzz/*' |
    xargs -0 grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]+/' |
    awk '
    BEGIN {
        n = split("platform engine ui link link/diagnostics appearance languages events panel screens prompts platform/qt app", order, " ")
        for (i = 1; i <= n; i++) rank[order[i]] = i
        status = 0
    }
    # The layer of a path below src/, or of an included "<layer>/File.h".
    function layer(path) {
        if (path ~ /^platform\/qt\//) return "platform/qt"
        if (path ~ /^link\/diagnostics\//) return "link/diagnostics"
        sub(/\/.*/, "", path)
        return path
    }
    {
        split($0, part, ":")
        file = part[1]; line = part[2]
        match($0, /"[^"]+"/)
        included = substr($0, RSTART + 1, RLENGTH - 2)
        to = layer(included)
        if (!(to in rank)) next
        if (file ~ /^src\//) {
            from = layer(substr(file, 5))
            if (rank[to] > rank[from]) {
                printf "%s:%s: %s includes %s, a layer above it\n", file, line, from, included
                status = 1
            }
        } else if (file !~ /^(tests\/(app|bench|soak|wayland|obs5\/keychain|obs5\/RealObsTest\.cpp)|tools|fuzz\/MainScreenFuzz\.cpp)/ && (to == "platform/qt" || to == "app")) {
            printf "%s:%s: includes %s; only the app, the tools and the tests of the real app know it\n", file, line, included
            status = 1
        }
    }
    END {
        if (status) print "check-layers: includes that cross a layer the wrong way (see above)"
        exit status
    }' >&2
