#!/usr/bin/env bash
# Starts Xvfb on a free display for tests that need a visible window, or stops it.
#   eval "$(scripts/xvfb.sh start)"   -> exports DISPLAY and ORVO_XVFB_PID
#   scripts/xvfb.sh stop              -> stops the server started above
set -euo pipefail
case "${1:-}" in
  start)
    for n in $(seq 90 140); do
      [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
      Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
      pid=$!
      for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
      if kill -0 "$pid" 2>/dev/null && [ -e "/tmp/.X11-unix/X$n" ]; then
        echo "export DISPLAY=:$n ORVO_XVFB_PID=$pid ORVO_KEEP_DISPLAY=1"
        exit 0
      fi
    done
    echo "xvfb.sh: no free display" >&2; exit 1 ;;
  stop)
    [ -n "${ORVO_XVFB_PID:-}" ] && kill "$ORVO_XVFB_PID" 2>/dev/null || true ;;
  *) echo "usage: xvfb.sh start|stop" >&2; exit 2 ;;
esac
