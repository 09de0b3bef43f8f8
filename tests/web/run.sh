#!/usr/bin/env bash
# The browser checks: the built page (build/web/truckyard.html) played in Debian's Chromium,
# headless, through puppeteer-core: every scenario inside the page, taps and a drag at three
# screen sizes, settings kept across visits, the sound and a clean console. Installs Chromium and
# Node when missing, and the pinned puppeteer-core from the npm registry into tests/web/node_modules.
# Usage: tests/web/run.sh [--page DIR] [--jobs N] [--only WORD] [--no-figures]
#   (TRUCKYARD_WEB_PAGE=DIR and TRUCKYARD_WEB_JOBS=N do the same as the options)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)

if ! command -v node >/dev/null || [[ ! -x ${TRUCKYARD_CHROMIUM:-/usr/bin/chromium} ]]; then
    "$repo/scripts/ensure-deps.sh" --with-browser
fi
if ! command -v npm >/dev/null; then
    sudo_cmd=()
    [[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends npm
fi

# Puppeteer's own browser download cannot work here, and Debian's Chromium is the one to test.
export PUPPETEER_SKIP_DOWNLOAD=1
if [[ ! -f "$here/node_modules/.package-lock.json" || "$here/package-lock.json" -nt "$here/node_modules/.package-lock.json" ]]; then
    (cd "$here" && npm ci --no-audit --no-fund --loglevel=error)
fi
exec node "$here/rig.mjs" "$@"
