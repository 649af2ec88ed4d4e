#!/usr/bin/env bash
# An installation inside network namespaces: the system (the CLI) in one
# namespace, simulated units in two others, all joined by veth pairs to a bridge
# that lives in a fourth namespace. Discovery uses the real multicast group; then
# IP set-up, node-ID changes, table downloads, table checks, a firmware
# upgrade and the replacement of a failed unit by a factory-fresh one, all as an
# installer would run them.
#
#   netns_install.sh CLI DEVSIM
#
# Needs root and `ip netns`; otherwise it exits 77 (skipped). Every link is
# created inside a namespace of this run (never in the host's), no namespace has
# a default route, and the bridge namespace has no address at all, so nothing
# can leave. Addresses come from 198.18.0.0/15, the range set aside for test
# networks. Everything is bounded in time; the namespaces and the simulators are
# removed on every exit path.
set -uo pipefail

SKIP=77
CLI=${1:?usage: netns_install.sh CLI DEVSIM}
SIM=${2:?usage: netns_install.sh CLI DEVSIM}

skip() { echo "SKIPPED: $*"; exit $SKIP; }
[ "$(id -u)" -eq 0 ] || skip "the namespace installation test needs root"
command -v ip >/dev/null || skip "the namespace installation test needs 'ip' (iproute2)"
ip netns list >/dev/null 2>&1 || skip "'ip netns' is not available here"
command -v perl >/dev/null || skip "the namespace installation test needs perl"

TAG="kvnsb$$r$RANDOM"
NS_BR="$TAG-br" NS_SYS="$TAG-sys" NS_U1="$TAG-u1" NS_U2="$TAG-u2" NS_U3="$TAG-u3"
ALL_NS=("$NS_BR" "$NS_SYS" "$NS_U1" "$NS_U2" "$NS_U3")
NET=198.18.7
SYS_IP=$NET.250
U1_IPS=("$NET.1" "$NET.2" "$NET.201")         # CS_01, CS_02, GU_201
U2_IPS=("$NET.3" "$NET.4" "$NET.5" "$NET.103") # Unit_003..005, and .103 for a re-addressed unit
U3_IPS=("$NET.150" "$NET.6")                  # a factory-fresh unit, and the address it is given
WORK=$(mktemp -d /tmp/kv-netns.XXXXXX)
SIM_PIDS=()
WATCHDOG=
FAILS=0
OUR_LINKS="br0 p0 p1 p2 p3"
# Links of ours that the host's namespace already had (none, normally): none may appear there.
host_links() { local l; for l in $OUR_LINKS; do ip link show "$l" >/dev/null 2>&1 && echo "$l"; done; }
HOST_LINKS_BEFORE=$(host_links)

cleanup() {
  local pid
  kill "$WATCHDOG" 2>/dev/null
  for pid in "${SIM_PIDS[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${SIM_PIDS[@]}"; do wait "$pid" 2>/dev/null; done
  local ns
  for ns in "${ALL_NS[@]}"; do ip netns del "$ns" 2>/dev/null; done
  if [ "${KEEP_WORK:-0}" = 1 ]; then echo "work folder kept: $WORK"; else rm -rf "$WORK"; fi
}
trap cleanup EXIT
trap 'echo "interrupted or out of time"; exit 1' INT TERM
# The whole run is bounded: past the limit the script ends itself (and cleans up).
# (One-second sleeps, so that nothing outlives the run by more than a second.)
(
  for ((t = 0; t < ${NETNS_TEST_LIMIT:-240}; t++)); do sleep 1; done
  kill -TERM $$
) >/dev/null 2>&1 &
WATCHDOG=$!

# Namespaces left by an earlier run that was killed (its process is gone).
for ns in $(ip netns list | awk '{print $1}' | grep -E '^kvnsb[0-9]+r[0-9]+-' || true); do
  pid=${ns#kvnsb}; pid=${pid%%r*}
  kill -0 "$pid" 2>/dev/null || ip netns del "$ns" 2>/dev/null
done

fail() { echo "FAIL: $*"; FAILS=$((FAILS + 1)); }
pass() { echo "ok: $*"; }
die() { echo "FAIL: $*"; exit 1; }

# --- the network --------------------------------------------------------------
for ns in "${ALL_NS[@]}"; do
  ip netns add "$ns" 2>/dev/null || skip "cannot create network namespace $ns"
  ip -n "$ns" link set lo up
done
ip -n "$NS_BR" link add br0 type bridge || die "cannot create the bridge"
# The bridge forwards the group to every port without waiting for a querier.
ip -n "$NS_BR" link set br0 type bridge mcast_snooping 0
ip -n "$NS_BR" link set br0 up
i=0
for ns in "$NS_SYS" "$NS_U1" "$NS_U2" "$NS_U3"; do
  # Both ends are made inside namespaces: no link ever exists in the host's.
  ip -n "$NS_BR" link add "p$i" type veth peer name eth0 netns "$ns" || die "cannot create veth pair for $ns"
  ip -n "$NS_BR" link set "p$i" master br0 up
  ip -n "$ns" link set eth0 up
  i=$((i + 1))
done
ip -n "$NS_SYS" addr add "$SYS_IP/24" dev eth0
for a in "${U1_IPS[@]}"; do ip -n "$NS_U1" addr add "$a/24" dev eth0; done
for a in "${U2_IPS[@]}"; do ip -n "$NS_U2" addr add "$a/24" dev eth0; done
for a in "${U3_IPS[@]}"; do ip -n "$NS_U3" addr add "$a/24" dev eth0; done

# Nothing may leave: the only routes are the namespaces' own subnet on their own link.
for ns in "${ALL_NS[@]}"; do
  routes=$(ip -n "$ns" -4 route show table all | grep -v ' table local ' || true)
  bad=$(echo "$routes" | grep -v -E "^($NET\.0/24 dev eth0 |$|multicast )" || true)
  [ -z "$bad" ] || die "unexpected route in $ns: $bad"
  [ -z "$(ip -n "$ns" -4 route show default)" ] || die "$ns has a default route"
done
[ -z "$(ip -n "$NS_BR" -4 addr show | grep inet | grep -v ' lo$\| 127\.')" ] || die "the bridge namespace has an address"
for ns in "$NS_SYS" "$NS_U1" "$NS_U2" "$NS_U3"; do
  ip -n "$ns" -4 route show | grep -q "^$NET\.0/24 dev eth0 " || die "$ns lacks its subnet route"
done
[ "$(host_links)" = "$HOST_LINKS_BEFORE" ] || die "a link of this test appeared in the host's namespace"
pass "namespaces, veth pairs and bridge set up; routes only on $NET.0/24"

# --- the project and the simulated units ---------------------------------------
PROJECT=$WORK/install.pf
"$CLI" new "$PROJECT" --segment "$NET" --gu 1 --cs 2 --dsim 3 >/dev/null || die "cannot create the project"

# Each unit namespace simulates only its own units: keep just those IP nodes.
subset() {  # OUT IP...
  local out=$1; shift
  KEEP="$*" perl -0777 -pe '
    my %keep = map { $_ => 1 } split / /, $ENV{KEEP};
    s{\s*<IPNode\b[^>]*?\bIP="([^"]*)".*?</IPNode>}{$keep{$1} ? $& : ""}gse;
  ' "$PROJECT" >"$out"
}
subset "$WORK/u1.pf" "${U1_IPS[@]}"
subset "$WORK/u2.pf" "${U2_IPS[@]}"

start_sim() {  # NS PROJECT NAME
  mkdir -p "$WORK/store-$3"
  ip netns exec "$1" timeout 170 "$SIM" --project "$2" --allow-non-loopback --discovery 0.0.0.0 \
    --store "$WORK/store-$3" --log "$WORK/$3.log" --duration 160 >"$WORK/$3.out" 2>&1 &
  SIM_PIDS+=($!)
}
start_sim "$NS_U1" "$WORK/u1.pf" u1
start_sim "$NS_U2" "$WORK/u2.pf" u2
for n in u1 u2; do
  for _ in $(seq 50); do grep -q simulating "$WORK/$n.out" && break; sleep 0.1; done
  grep -q "simulating 3 unit" "$WORK/$n.out" || die "simulator $n did not start: $(cat "$WORK/$n.out")"
done
pass "simulators started: 3 units in $NS_U1, 3 in $NS_U2"

# Runs the CLI in the system's namespace with a hard time limit; output in $OUT, code in $CODE.
cli() {
  OUT=$(ip netns exec "$NS_SYS" timeout 60 "$CLI" --log "$WORK/translog.txt" "$@" 2>"$WORK/cli.err")
  CODE=$?
}
# Field COL (1-based) of the row whose first field is KEY.
col() { echo "$OUT" | awk -F'\t' -v k="$1" -v c="$2" '$1 == k { print $c; exit }'; }

expect_rows() {  # WHAT STATUS KEY...
  local what=$1 status=$2; shift 2
  local k
  for k in "$@"; do
    [ "$(col "$k" 3)" = "$status" ] || fail "$what: node $k is '$(col "$k" 3)', not '$status' ($(col "$k" 4))"
  done
}

# --- discovery by multicast -------------------------------------------------------
cli discover --seconds 3
[ "$CODE" -eq 0 ] || fail "discover exited $CODE: $(cat "$WORK/cli.err")"
[ "$(echo "$OUT" | grep -c $'\tFound\t')" -eq 6 ] || fail "discover found not 6 units: $OUT"
for k in 1 2 3 4 5 201; do
  [ "$(col "$k" 2)" = "$NET.$k" ] || fail "discover: node $k at '$(col "$k" 2)', not $NET.$k"
done
grep -q "UDP S:236.6.6.1 " "$WORK/translog.txt" || fail "no search pass went to the multicast group"
grep -q "DISC R:$SYS_IP " "$WORK/u1.log" || fail "the units of $NS_U1 received no search pass"
grep -q "DISC R:$SYS_IP " "$WORK/u2.log" || fail "the units of $NS_U2 received no search pass"
[ "$FAILS" -eq 0 ] && pass "multicast discovery found all six units at their own addresses"
SERIAL4=$(col 4 4 | sed -n 's/.*sn=\([^;]*\);.*/\1/p')

# --- IP set-up -------------------------------------------------------------------
cli set-ip --node-id 3 --ip "$NET.103" --mask 255.255.255.0 --gateway "$NET.200"
[ "$CODE" -eq 0 ] && [ "$(col 3 3)" = Updated ] || fail "set-ip of node 3: $OUT $(cat "$WORK/cli.err")"
cli discover --seconds 2
[ "$(col 3 2)" = "$NET.103" ] || fail "node 3 is not found at its new address: $OUT"
# The project's configuration written back to every unit (node 3 returns to .3).
cli set-ip "$PROJECT" --nodes all --seconds 5
[ "$CODE" -eq 0 ] || fail "set-ip from the project exited $CODE: $OUT"
expect_rows "set-ip from the project" Updated 1 2 3 4 5 201
cli discover --seconds 2
[ "$(col 3 2)" = "$NET.3" ] || fail "node 3 did not return to $NET.3: $OUT"
[ "$FAILS" -eq 0 ] && pass "IP set-up of one unit and of the whole project"

# --- node-ID change ----------------------------------------------------------------
cli set-node-id --node-id 4 --new-id 44
[ "$CODE" -eq 0 ] && [ "$(col 44 3)" = Changed ] || fail "set-node-id 4 -> 44: $OUT $(cat "$WORK/cli.err")"
cli discover --seconds 2
[ "$(col 44 2)" = "$NET.4" ] && [ -z "$(col 4 2)" ] || fail "node 44 not listed at $NET.4: $OUT"
[ -n "$SERIAL4" ] || fail "no serial number for node 4"
cli set-node-id --serial "$SERIAL4" --new-id 4
[ "$CODE" -eq 0 ] && [ "$(col 4 3)" = Changed ] || fail "set-node-id by serial back to 4: $OUT $(cat "$WORK/cli.err")"
[ "$FAILS" -eq 0 ] && pass "node-ID change by node ID and by serial number"

# --- table downloads and checks --------------------------------------------------------
cli download "$PROJECT" --table all --nodes all
[ "$CODE" -eq 0 ] || fail "download exited $CODE: $OUT $(tail -5 "$WORK/cli.err")"
expect_rows download Synchronized 1 2 3 4 5 201
for a in "${U1_IPS[@]}"; do [ -n "$(ls "$WORK/store-u1/$a" 2>/dev/null)" ] || fail "nothing stored on $a"; done
for a in "$NET.3" "$NET.4" "$NET.5"; do [ -n "$(ls "$WORK/store-u2/$a" 2>/dev/null)" ] || fail "nothing stored on $a"; done
cli check "$PROJECT" --table all --nodes all
[ "$CODE" -eq 0 ] || fail "check exited $CODE: $OUT"
expect_rows check Synchronized 1 2 3 4 5 201
[ "$FAILS" -eq 0 ] && pass "every table downloaded to all six units and checked current"

# --- firmware upgrade ------------------------------------------------------------------
cli devtype --ip "$NET.3"
DEVTYPE=$(echo "$OUT" | awk -F'\t' '{print $4; exit}')
[ "$CODE" -eq 0 ] && [ -n "$DEVTYPE" ] || fail "devtype of $NET.3: $OUT"
FIRMWARE=$WORK/firmware.zip
DEVTYPE="$DEVTYPE" perl -MIO::Compress::Zip=zip,:constants -e '
  my $ini = "[DEVICE TYPE]\r\n$ENV{DEVTYPE}\r\n[FIREWARE VER]\r\nV9.8.7\r\n";
  my $image = join "", map { chr(($_ * 7) & 255) } 0 .. 300000;
  my $z = IO::Compress::Zip->new($ARGV[0], Name => "upgrade.ini") or die;
  $z->print($ini); $z->newStream(Name => "image.bin"); $z->print($image); $z->close;
' "$FIRMWARE" || die "cannot build the firmware package"
cli upgrade "$PROJECT" --firmware "$FIRMWARE" --nodes 3,4,5 --timeout 30
[ "$CODE" -eq 0 ] || fail "upgrade exited $CODE: $OUT $(tail -5 "$WORK/cli.err")"
expect_rows upgrade Finished 3 4 5
[ "$FAILS" -eq 0 ] && pass "firmware upgraded on three units"

# --- replacing a failed unit --------------------------------------------------------------
# Unit_006 (a DS & IM unit with stored values) has failed: nobody answers at .6.
# A factory-fresh unit is fitted in a namespace of its own and takes its place.
REPLACE_PF=$WORK/replace.pf
"$CLI" new "$REPLACE_PF" --segment "$NET" --gu 1 --cs 2 --dsim 4 >/dev/null || die "cannot create the project"
NET="$NET" perl -0777 -i -pe '
  s{(<IPNode ID="([0-9A-F]+)"[^>]*?)ViewID=""([^>]*?IP="$ENV{NET}\.6")}{$1ViewID="4C537C56FD0452DDADE1E8F33A1C48F4"$3}s
    and $id = $2;
  s{<ValueStores />}{<ValueStores><DeviceValue DeviceID="$id"><Prop><StoreValue ID="1" Value="Lobby"/></Prop><Param><StoreValue ID="100" Value="9"/><StoreValue ID="121" Value="300"/></Param></DeviceValue></ValueStores>};
' "$REPLACE_PF"
grep -q 'StoreValue ID="100"' "$REPLACE_PF" || die "cannot give Unit_006 its stored values"
mkdir -p "$WORK/store-u3"
ip netns exec "$NS_U3" timeout 100 "$SIM" --factory-unit "FAC0006@$NET.150" --allow-non-loopback --discovery 0.0.0.0 \
  --store "$WORK/store-u3" --log "$WORK/u3.log" --duration 90 >"$WORK/u3.out" 2>&1 &
SIM_PIDS+=($!)
for _ in $(seq 50); do grep -q simulating "$WORK/u3.out" && break; sleep 0.1; done
grep -q "simulating 1 unit" "$WORK/u3.out" || die "simulator u3 did not start: $(cat "$WORK/u3.out")"
cli commission "$REPLACE_PF" --node 6 --serial FAC0006 --wait 30
[ "$CODE" -eq 0 ] || fail "commission exited $CODE: $OUT $(tail -5 "$WORK/cli.err")"
for step in node-id ip wait tables params check; do
  [ "$(col "$step" 2)" = Done ] || fail "commission: step $step is '$(col "$step" 2)' ($(col "$step" 3))"
done
[ -n "$(ls "$WORK/store-u3/$NET.6" 2>/dev/null)" ] || fail "no table stored on the new unit at $NET.6"
cli discover --seconds 2
[ "$(col 6 2)" = "$NET.6" ] && [ "$(echo "$OUT" | awk -F'\t' '$1 == 6' | grep -c 'sn=FAC0006;')" -eq 1 ] ||
  fail "the new unit is not found as node 6 at $NET.6: $OUT"
cli check "$REPLACE_PF" --table all --nodes 6
expect_rows "check of the new unit" Synchronized 6
[ "$FAILS" -eq 0 ] && pass "a factory-fresh unit replaced Unit_006: node ID, address, tables and stored values"

[ "$(host_links)" = "$HOST_LINKS_BEFORE" ] || fail "a link of this test appeared in the host's namespace"
if [ "$FAILS" -ne 0 ]; then
  echo "$FAILS check(s) failed; logs in $WORK"
  KEEP_WORK=1
  exit 1
fi
echo "namespace installation: all steps passed"
