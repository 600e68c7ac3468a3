#!/usr/bin/env bash
# Starts a private CUPS server for the print tests, with its configuration,
# spool, cache, state and logs under /var/tmp/tabulon-cups, listening on the
# socket /var/tmp/tabulon-cups/cups.sock and on 127.0.0.1:56631 (never on the
# machine's own CUPS). It holds one queue, TabulonPDF: the cups-pdf virtual
# printer, A4, the server's default, accepting jobs, writing its PDF files to
# /var/tmp/tabulon-cups/pdf. Idempotent; run as root. Clients find it with
#   CUPS_SERVER=/var/tmp/tabulon-cups/cups.sock
set -euo pipefail
base=/var/tmp/tabulon-cups
port=${TABULON_CUPS_PORT:-56631}
sock=$base/cups.sock
queue=TabulonPDF
ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd

for tool in cupsd lpadmin lpstat cupsenable cupsaccept; do
  command -v "$tool" >/dev/null || { echo "$tool manque : lancez scripts/setup.sh en root." >&2; exit 1; }
done
[ -r "$ppd" ] || { echo "$ppd manque : installez printer-driver-cups-pdf (scripts/setup.sh)." >&2; exit 1; }

install -d -m 755 "$base" "$base/etc" "$base/etc/ppd" "$base/log" "$base/state" "$base/cache"
install -d -m 710 -g lp "$base/spool"
install -d -m 1770 -g lp "$base/spool/tmp"
# cups-pdf writes as the job's user; the folder is open to everyone, like /tmp.
# Files of earlier runs go after an hour.
install -d -m 1777 "$base/pdf"
find "$base/pdf" -name '*.pdf' -mmin +60 -delete

cat >"$base/etc/cups-files.conf" <<EOF
ServerRoot $base/etc
RequestRoot $base/spool
TempDir $base/spool/tmp
CacheDir $base/cache
StateDir $base/state
ErrorLog $base/log/error_log
AccessLog $base/log/access_log
PageLog $base/log/page_log
User lp
Group lp
SystemGroup root
FileDevice No
EOF

# A test server: loopback and socket only, no browsing, no authentication.
cat >"$base/etc/cupsd.conf" <<EOF
Listen $sock
Listen 127.0.0.1:$port
LogLevel warn
Browsing No
BrowseLocalProtocols none
WebInterface No
DefaultAuthType None
JobRetryLimit 0
MaxJobs 200
PreserveJobHistory Yes
<Location />
  Order allow,deny
  Allow from 127.0.0.1
  Allow from @LOCAL
</Location>
<Policy default>
  JobPrivateAccess all
  JobPrivateValues none
  SubscriptionPrivateAccess all
  SubscriptionPrivateValues none
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF

# cups-pdf reads /etc/cups/cups-pdf-<name>.conf for the device URI
# cups-pdf:/<name>; this name is the test queue's own, the machine's
# cups-pdf.conf is left alone.
cat >/etc/cups/cups-pdf-tabulon.conf <<EOF
Out $base/pdf
AnonDirName $base/pdf
Label 0
TitlePref 1
EOF

export CUPS_SERVER=$sock
running() { LC_ALL=C lpstat -r 2>/dev/null | grep -qx "scheduler is running"; }
if ! running; then
  # A server killed without cleaning up leaves its socket and pid behind.
  rm -f "$sock" "$base/state/cupsd.pid"
  cupsd -c "$base/etc/cupsd.conf" -s "$base/etc/cups-files.conf"
  for _ in $(seq 1 50); do
    running && break
    sleep 0.2
  done
  running || { echo "Le serveur CUPS de test ne démarre pas ; voir $base/log/error_log" >&2; exit 1; }
fi

# Like many office printers it makes no copies itself: the filters repeat
# the pages, so the PDF it writes holds every copy.
sed 's/^\*ModelName:/*cupsManualCopies: True\n*ModelName:/' "$ppd" >"$base/etc/$queue.ppd"
# Its PostScript is made by pdftocairo, which keeps the texts readable in the
# PDF (the default renderer turns the fonts into pictures of letters).
lpadmin -p "$queue" -v cups-pdf:/tabulon -P "$base/etc/$queue.ppd" -o PageSize=A4 \
  -o pdftops-renderer-default=pdftocairo \
  -o printer-is-shared=false 2>/dev/null
# A test may have stopped the queue or made it refuse jobs: start afresh.
cupsenable "$queue"
cupsaccept "$queue"
lpadmin -d "$queue"
echo "CUPS écoute sur $sock et 127.0.0.1:$port ; imprimante $queue (PDF dans $base/pdf)"
