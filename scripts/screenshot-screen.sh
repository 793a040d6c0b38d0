#!/usr/bin/env bash
# Sourced by the screenshot scripts that render the signed-in main window: a screen of
# TESSIL_SCREEN_SIZE (default 1366x768) for the offscreen platform, whose own 800x600 screen
# would clip the window, and the window at that size.
# Usage: screenshot_screen <output folder>   (exports QT_QPA_PLATFORM and TESSIL_SCREEN_SIZE)
#        signed_in_screenshots <build folder> <output folder> <mainwindow_tests filter>
screenshot_screen() {
  local size=${TESSIL_SCREEN_SIZE:-1366x768}
  local screen="$1/offscreen-screen.json"
  printf '{"windowFrameMargins":false,"screens":[{"name":"s1","x":0,"y":0,"width":%d,"height":%d,"logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]}\n' \
    "${size%x*}" "${size#*x}" > "$screen"
  export TESSIL_SCREEN_SIZE="$size" QT_QPA_PLATFORM="offscreen:configfile=$screen"
}

# The signed-in window's tests on that screen; the sign-in needs a MariaDB server: a throwaway
# one when none is set.
signed_in_screenshots() {
  local build="$1" out="$2" filter="$3"
  if [ -z "${TESSIL_MARIADB_USER:-}" ]; then
    eval "$(scripts/mariadb-test-server.sh start)"
    trap 'scripts/mariadb-test-server.sh stop "$TESSIL_MARIADB_DIR"' EXIT
  fi
  screenshot_screen "$out"
  TESSIL_UI_SCREENSHOTS="$out" QT_LOGGING_RULES="tessil.*.debug=false" \
    "$build/mainwindow/mainwindow_tests" --gtest_filter="$filter"
  rm -f "$out/offscreen-screen.json"
}
