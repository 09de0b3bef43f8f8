# Shared by ./run-game and ./run-tests: each step prints one line, its output goes to a log under
# build/, and the log is shown in full only when a step fails.
#   source scripts/steps.sh; start_log NAME; step "What is done" command args...
start_log() {
  mkdir -p build
  STEPS_LOG=build/$1.log
  : >"$STEPS_LOG"
}

step() {
  local what=$1
  shift
  echo "$what"
  echo "== $what: $*" >>"$STEPS_LOG"
  if ! "$@" >>"$STEPS_LOG" 2>&1; then
    cat "$STEPS_LOG" >&2
    echo "Failed: $what (the output above is also in $STEPS_LOG)" >&2
    exit 1
  fi
}
