#!/usr/bin/env bash
# The private test server leaves the machine's own Firebird server alone: a server on the
# machine's port (3050 unless DEVIR_SYSTEM_FB_PORT says otherwise) keeps running with the same
# process and keeps its password while scripts/fbserver starts and stops a private server, and
# the installed configuration and security database stay byte for byte the same.
#
# When no server listens on that port, a stand-in with a password of its own plays the machine's
# server for the length of the test.
set -euo pipefail
repo="$(cd "$(dirname "$0")/../.." && pwd)"
system_port="${DEVIR_SYSTEM_FB_PORT:-3050}"
work="$(mktemp -d /tmp/devir-fbserver-XXXXXX)"
standin_pid=""

fail() { echo "FAIL: $*" >&2; exit 1; }
answers() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
fingerprint() {
  # Files of the installed server that a private server must never change.
  local f
  for f in /etc/firebird/3.0/*.conf /var/lib/firebird/3.0/system/security3.fdb; do
    [ -r "$f" ] && sha256sum "$f"
  done
  return 0
}
cleanup() {
  DEVIR_FB_ROOT="$work/private" DEVIR_FB_PORT="$private_port" "$repo/scripts/fbserver" stop || true
  if [ -n "$standin_pid" ]; then
    DEVIR_FB_ROOT="$work/standin" DEVIR_FB_PORT="$system_port" "$repo/scripts/fbserver" stop || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# A free port for the private server of this test, apart from the one scripts/test runs.
private_port=$(( ${DEVIR_FB_PORT:-3057} + 11 ))
while answers "$private_port"; do private_port=$((private_port + 1)); done

standin_password="stand-in-$RANDOM$RANDOM"
if ! answers "$system_port"; then
  DEVIR_FB_ROOT="$work/standin" DEVIR_FB_PORT="$system_port" DEVIR_SERVER_PASSWORD="$standin_password" \
    "$repo/scripts/fbserver" start
  standin_pid="$(cat "$work/standin/firebird.pid")"
fi
system_pid_of() {
  # The process listening on the machine's port, from the kernel's socket table.
  local inode
  inode="$(awk -v port="$(printf '%04X' "$system_port")" \
    '$4 == "0A" && toupper(substr($2, index($2, ":") + 1)) == port { print $10; exit }' \
    /proc/net/tcp /proc/net/tcp6)"
  [ -n "$inode" ] || return 0
  { find /proc/[0-9]*/fd -lname "socket:\[$inode\]" 2>/dev/null || true; } | head -1 | cut -d/ -f3
}
before_pid="$(system_pid_of)"
before_files="$(fingerprint)"

DEVIR_FB_ROOT="$work/private" DEVIR_FB_PORT="$private_port" DEVIR_SERVER_PASSWORD="private-pw" \
  "$repo/scripts/fbserver" start
answers "$private_port" || fail "the private server does not answer on $private_port"
DEVIR_FB_ROOT="$work/private" DEVIR_FB_PORT="$private_port" "$repo/scripts/fbserver" stop
answers "$private_port" && fail "the private server still answers after stop"

answers "$system_port" || fail "the server on port $system_port stopped answering"
[ "$(system_pid_of)" = "$before_pid" ] || fail "the server on port $system_port is another process"
[ "$(fingerprint)" = "$before_files" ] || fail "the installed configuration or security database changed"
if [ -n "$standin_pid" ]; then
  kill -0 "$standin_pid" || fail "the stand-in server is gone"
  out="$(printf "CONNECT 'localhost/%s:%s' USER 'SYSDBA' PASSWORD '%s';\nSELECT 'SIGNED-IN' FROM RDB\$DATABASE;\n" \
    "$system_port" "$work/standin/security3.fdb" "$standin_password" | isql-fb -q 2>&1)"
  [[ "$out" == *SIGNED-IN* ]] || fail "the stand-in no longer takes its password: $out"
fi
echo "the server on port $system_port kept running (pid $before_pid) and its files and password"
