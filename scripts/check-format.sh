#!/usr/bin/env bash
# Checks that every C++ file of the project follows .clang-format; lists each file and line that
# does not and exits non-zero. `clang-format -i FILE` puts a file right.
set -euo pipefail
cd "$(dirname "$0")/.."
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  files() { git ls-files -z -- '*.cpp' '*.h'; }
else
  files() { find app bench engine game tests tools \( -name '*.cpp' -o -name '*.h' \) -print0; }
fi
files | xargs -0 -P 4 -n 40 clang-format --dry-run --Werror
