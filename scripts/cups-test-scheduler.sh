#!/usr/bin/env bash
# A private CUPS scheduler for the tests: its own configuration, spool and
# log folders under the build folder, listening only on its own Unix socket,
# with two file-backed queues. It never reads or touches the system's
# scheduler or its configuration.
#
#   cups-test-scheduler.sh start <build folder>   prints the variables to export
#   cups-test-scheduler.sh stop  <build folder>
#
# Queues:
#   PlennixPDF  takes PDF, applies copies, writes <folder>/out/pdf-queue.pdf
#   PlennixPS   PostScript with the trays Auto, Upper and Lower, writes
#               <folder>/out/ps-queue.ps
set -euo pipefail

ACTION="${1:-}"
BUILD="${2:-}"
if [ -z "$ACTION" ] || [ -z "$BUILD" ]; then
  echo "usage: $0 start|stop <build folder>" >&2
  exit 2
fi
SCRIPTS="$(cd "$(dirname "$0")" && pwd)"
mkdir -p "$BUILD"
BUILD="$(cd "$BUILD" && pwd)"
DIR="$BUILD/cups-test"
# A Unix socket path is limited to 107 bytes; a deep build folder puts the
# socket in a private folder under /tmp, remembered beside the configuration.
LINK="$DIR/socket-folder"

socket_folder() {
  if [ -f "$LINK" ]; then
    cat "$LINK"
  else
    echo "$DIR"
  fi
}

stop_scheduler() {
  if [ -f "$DIR/cupsd.pid" ]; then
    local pid
    pid="$(cat "$DIR/cupsd.pid")"
    # Only the process this script started: its command line names our
    # configuration file.
    if [ -r "/proc/$pid/cmdline" ] && tr '\0' ' ' <"/proc/$pid/cmdline" | grep -q -- "$DIR/etc/cupsd.conf"; then
      kill "$pid" 2>/dev/null || true
      for _ in $(seq 1 50); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
      done
      kill -9 "$pid" 2>/dev/null || true
    fi
    rm -f "$DIR/cupsd.pid"
  fi
  local sock
  sock="$(socket_folder)"
  if [ "$sock" != "$DIR" ] && [ -d "$sock" ]; then
    rm -rf "$sock"
  fi
  rm -f "$LINK"
}

if [ "$ACTION" = "stop" ]; then
  stop_scheduler
  exit 0
fi
if [ "$ACTION" != "start" ]; then
  echo "unknown action: $ACTION" >&2
  exit 2
fi

stop_scheduler
rm -rf "$DIR"
mkdir -p "$DIR"/{etc/ppd,spool/tmp,cache,state,tmp,log,out}
# Filters run as the unprivileged user lp: it must reach the spool and the
# queues' descriptions, and the scheduler checks the permissions it expects.
chmod 0755 "$DIR" "$DIR"/etc "$DIR"/etc/ppd "$DIR"/cache "$DIR"/state "$DIR"/log "$DIR"/out
chmod 1777 "$DIR"/tmp
chmod 0710 "$DIR"/spool
chmod 1770 "$DIR"/spool/tmp
if [ "$(id -u)" -eq 0 ]; then
  chgrp lp "$DIR"/spool "$DIR"/spool/tmp
fi

SOCKDIR="$DIR"
if [ ${#DIR} -gt 90 ]; then
  SOCKDIR="$(mktemp -d /tmp/plennix-cups.XXXXXX)"
  chmod 0755 "$SOCKDIR"
  echo "$SOCKDIR" >"$LINK"
fi
SOCKET="$SOCKDIR/cups.sock"

RUN_USER="lp"
RUN_GROUP="lp"
if [ "$(id -u)" -ne 0 ]; then
  RUN_USER="$(id -un)"
  RUN_GROUP="$(id -gn)"
fi

cat >"$DIR/etc/cups-files.conf" <<EOF
ServerRoot $DIR/etc
RequestRoot $DIR/spool
CacheDir $DIR/cache
StateDir $DIR/state
TempDir $DIR/tmp
ErrorLog $DIR/log/error_log
AccessLog $DIR/log/access_log
PageLog $DIR/log/page_log
Printcap $DIR/state/printcap
FileDevice Yes
User $RUN_USER
Group $RUN_GROUP
SystemGroup root
Sandboxing relaxed
ConfigFilePerm 0644
LogFilePerm 0644
EOF

cat >"$DIR/etc/cupsd.conf" <<EOF
Listen $SOCKET
Browsing No
BrowseLocalProtocols none
WebInterface No
DefaultShared No
LogLevel info
MaxLogSize 0
PreserveJobHistory Yes
PreserveJobFiles No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Location /admin>
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF

cp "$SCRIPTS/cups/plennix-pdf.ppd" "$DIR/etc/ppd/PlennixPDF.ppd"
cp "$SCRIPTS/cups/plennix-ps.ppd" "$DIR/etc/ppd/PlennixPS.ppd"
chmod 0644 "$DIR"/etc/ppd/*.ppd
: >"$DIR/out/pdf-queue.pdf"
: >"$DIR/out/ps-queue.ps"

cat >"$DIR/etc/printers.conf" <<EOF
<DefaultPrinter PlennixPDF>
PrinterId 1
Info Plennix test PDF queue
MakeModel Plennix Test PDF
DeviceURI file://$DIR/out/pdf-queue.pdf
State Idle
Accepting Yes
Shared No
</DefaultPrinter>
<Printer PlennixPS>
PrinterId 2
Info Plennix test PostScript queue with trays
MakeModel Plennix Test PostScript
DeviceURI file://$DIR/out/ps-queue.ps
State Idle
Accepting Yes
Shared No
</Printer>
EOF
chmod 0600 "$DIR/etc/printers.conf"

# No environment of ours leaks into the filters, and none of the user's
# client settings reach the scheduler.
env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin /usr/sbin/cupsd -f \
  -c "$DIR/etc/cupsd.conf" -s "$DIR/etc/cups-files.conf" \
  >"$DIR/log/cupsd.out" 2>&1 &
echo $! >"$DIR/cupsd.pid"

# Until it answers, or it has ended; the bound (a minute) only keeps a hang
# out, as a busy machine may take seconds to start it.
for _ in $(seq 1 600); do
  if [ -S "$SOCKET" ] && CUPS_SERVER="$SOCKET" lpstat -r >/dev/null 2>&1; then
    break
  fi
  if ! kill -0 "$(cat "$DIR/cupsd.pid")" 2>/dev/null; then
    echo "cups-test-scheduler: cupsd exited; see $DIR/log" >&2
    cat "$DIR/log/cupsd.out" "$DIR/log/error_log" >&2 2>/dev/null || true
    exit 1
  fi
  sleep 0.1
done
if ! CUPS_SERVER="$SOCKET" lpstat -r >/dev/null 2>&1; then
  echo "cups-test-scheduler: cupsd did not answer on $SOCKET" >&2
  stop_scheduler
  exit 1
fi

# Clients read their settings (client.conf, the system lpoptions) from the
# private folder too, so that a machine's own printing settings stay out.
echo "export CUPS_SERVER=$SOCKET"
echo "export CUPS_SERVERROOT=$DIR/etc"
echo "export PLENNIX_TEST_CUPS_DIR=$DIR"
