# Sourced by the scripts that run the Windows programs under wine. Gives them a
# wine prefix of the project's own (made on first use), a display (a private
# Xvfb when there is none), and one wine server kept running for the whole
# session, so that every test program starts warm. wine_session_end stops both.
# shellcheck shell=bash

wine_session_begin() {
  export WINEPREFIX="$PWD/build/wine-prefix"
  # wine makes host file names through the locale's character set: a machine
  # without a UTF-8 locale would fail on every Cyrillic name.
  export LC_ALL=C.UTF-8
  export WINEDEBUG=-all
  # No Mono or Gecko installers: the programs need neither.
  export WINEDLLOVERRIDES="mscoree,mshtml="
  WINE_SESSION_XVFB=""
  if [ -z "${DISPLAY:-}" ]; then
    local display_file
    display_file=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
    WINE_SESSION_XVFB=$!
    for _ in $(seq 100); do
      [ -s "$display_file" ] && break
      sleep 0.1
    done
    export DISPLAY=":$(head -n 1 "$display_file")"
    rm -f "$display_file"
  fi
  mkdir -p "$WINEPREFIX"
  echo "-- wine prefix $WINEPREFIX, display $DISPLAY"
  # The server that stays comes first: one started by a program would exit a
  # few seconds after its last client, and a test program that met it on its
  # way out would fail.
  wineserver --persistent &
  WINE_SESSION_SERVER=$!
  sleep 0.5
  wineboot --init >/dev/null 2>&1 || true
  trap wine_session_end EXIT
}

wine_session_end() {
  wineserver --kill >/dev/null 2>&1 || true
  [ -n "${WINE_SESSION_SERVER:-}" ] && wait "$WINE_SESSION_SERVER" 2>/dev/null || true
  if [ -n "${WINE_SESSION_XVFB:-}" ]; then
    kill "$WINE_SESSION_XVFB" 2>/dev/null || true
    wait "$WINE_SESSION_XVFB" 2>/dev/null || true
  fi
  WINE_SESSION_SERVER=""
  WINE_SESSION_XVFB=""
}
