# Shared by the whole-process window benchmarks: the program to measure and a private Xvfb.

# The window program of the build folder in ORVA_BUILD_DIR (default build/default), built first.
orva_window_program() {
  local build=${ORVA_BUILD_DIR:-build/default}
  if [ -z "${ORVA_BUILD_DIR:-}" ]; then
    cmake --preset default >/dev/null
  fi
  cmake --build "$build" --target orva >/dev/null
  realpath "$build/app/orva"
}

# Starts Xvfb on a free display at 1240x780 and exports DISPLAY; XVFB_PID names it. Without
# -noreset the server resets (and compiles its keymap again) whenever its last client leaves,
# which would add that reset to every start measured after the first.
start_xvfb() {
  local fifo
  fifo=$(mktemp)
  exec 9<> "$fifo"
  Xvfb -displayfd 9 -screen 0 1240x780x24 -dpi 96 -nolisten tcp -noreset >/dev/null 2>&1 &
  XVFB_PID=$!
  for _ in $(seq 100); do
    [ -s "$fifo" ] && break
    sleep 0.05
  done
  export DISPLAY=":$(head -n1 "$fifo")"
  rm -f "$fifo"
  unset WAYLAND_DISPLAY
}

# Median, minimum and maximum of numbers given one a line.
summarise() {
  sort -n | awk '{ v[NR] = $1 } END {
    if (NR == 0) exit 1
    m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "median %.1f  min %.1f  max %.1f  (n=%d)\n", m, v[1], v[NR], NR }'
}
