#!/usr/bin/env bash
# Fails when a tracked C++ file differs from what .clang-format makes of it, and names the file
# and line. Fix with: git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format -i
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files -z '*.cpp' '*.h' '*.cc' '*.hpp' | xargs -0 clang-format --dry-run -Werror
