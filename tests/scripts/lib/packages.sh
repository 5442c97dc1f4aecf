# Sourced after lib/install.sh by the tests of whole setup and uninstall runs
# on the packages of tests/scripts/reinstall/packages.py: builds them, runs the
# engine and its uninstallers in the test's own prefix.
engine=$win32/src/setup/orvosetup.exe
require_file "$engine"
cp -r "$here/examples/demo/files" "$scratch/files"
echo "What changed in 2.0" >"$scratch/files/changes.txt"
echo "shared one" >"$scratch/files/shared1.txt"
echo "shared two" >"$scratch/files/shared2.txt"
expect_ok python3 "$here/tests/scripts/reinstall/packages.py" "$here/examples/demo/demo.json" \
  "$here/tests/scripts/lib/vendor-functions.pas" "$scratch"
build_setup() { # name...
  local name
  for name in "$@"; do
    build_package "$scratch/$name.json" "$scratch/$name"
    cp "$engine" "$scratch/$name/setup.exe"
  done
}
# Runs setup of package $1 with log $2; a run that ends as planned closes its log.
setup() { # package log switches...
  local pkg=$1 log=$2; shift 2
  rc=0
  rm -f "$log"
  timeout 300 wine "$scratch/$pkg/setup.exe" "$@" "/LOG=$(winpath "$log")" </dev/null >"$log.out" 2>&1 || rc=$?
  require_file "$log"
  log_lines "$log" >"$log.lines"
  [ "$(tail -n 1 "$log.lines")" = "Log closed." ] || fail "$log does not end with \"Log closed.\""
}
# Runs an uninstaller; the exit code lands in $rc. The first phase ends as soon
# as the second has deleted the data files; the second goes on deleting the
# program and ends its log a moment later.
uninstall() { # unins000.exe log switches...
  local exe=$1 log=$2; shift 2
  rc=0
  rm -f "$log"
  # A window nobody answers must not hang the test.
  timeout 300 wine "$exe" "$@" "/LOG=$(winpath "$log")" </dev/null >"$log.out" 2>&1 || rc=$?
  wait_log_closed "$log"
}
wait_log_closed() { # log
  for _ in $(seq 1 150); do grep -q 'Log closed\.' "$1" 2>/dev/null && break; sleep 0.1; done
  require_file "$1"
  log_lines "$1" >"$1.lines"
}
reg_has() { wine reg query "$1" >/dev/null 2>&1; }
# Keeps a file open (tests/uninstall/holdopen) until release_file.
holdopen=$win32/tests/uninstall/holdopen/orvo_holdopen.exe
require_file "$holdopen"
hold_file() { # unix-path
  rm -f "$scratch/hold.held" "$scratch/hold.stop"
  wine "$holdopen" "$(winpath "$1")" "$(winpath "$scratch/hold")" </dev/null >"$scratch/hold.out" 2>&1 &
  hold_pid=$!
  for _ in $(seq 1 100); do if [ -e "$scratch/hold.held" ]; then break; fi; sleep 0.1; done
  require_file "$scratch/hold.held"
}
release_file() {
  touch "$scratch/hold.stop"
  expect_ok wait "$hold_pid"
}
# The pending renames and deletions of the next restart, one name a line.
pending_renames() {
  wine reg query 'HKLM\System\CurrentControlSet\Control\Session Manager' /v PendingFileRenameOperations 2>/dev/null |
    tr -d '\r' || true
}
