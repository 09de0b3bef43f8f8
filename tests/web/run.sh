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

# Node and Debian's Chromium, from the package archive when missing (npm only where Node came
# without it).
need=()
command -v node >/dev/null || need+=(nodejs)
[[ -x ${TRUCKYARD_CHROMIUM:-/usr/bin/chromium} ]] || need+=(chromium)
if [[ ${#need[@]} -gt 0 ]] || ! command -v npm >/dev/null; then
    sudo_cmd=()
    [[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
    export DEBIAN_FRONTEND=noninteractive
    "${sudo_cmd[@]}" apt-get update -qq
    [[ ${#need[@]} -eq 0 ]] || "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${need[@]}"
    command -v npm >/dev/null || "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends npm
fi

# Puppeteer's own browser download cannot work here, and Debian's Chromium is the one to test.
export PUPPETEER_SKIP_DOWNLOAD=1
if [[ ! -f "$here/node_modules/.package-lock.json" || "$here/package-lock.json" -nt "$here/node_modules/.package-lock.json" ]]; then
    (cd "$here" && npm ci --no-audit --no-fund --loglevel=error)
fi
exec node "$here/rig.mjs" "$@"
