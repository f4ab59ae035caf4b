#!/usr/bin/env bash
# Starts the CUPS scheduler (when not running) and adds the PDF queue the print tests use.
# PDFs land in /var/spool/cups-pdf/<user>.
set -euo pipefail
conf=/etc/cups/cups-pdf.conf
if [ -f "$conf" ] && ! grep -q '^Out /var/spool/cups-pdf/\${USER}' "$conf"; then
  sed -i 's|^#\?Out .*|Out /var/spool/cups-pdf/${USER}|' "$conf"
  grep -q '^Out ' "$conf" || echo 'Out /var/spool/cups-pdf/${USER}' >>"$conf"
fi
if ! lpstat -r 2>/dev/null | grep -q 'is running'; then
  cupsd
  for _ in $(seq 1 50); do
    lpstat -r 2>/dev/null | grep -q 'is running' && break
    sleep 0.1
  done
fi
if ! lpstat -p PDF >/dev/null 2>&1; then
  lpadmin -p PDF -E -v cups-pdf:/ -m lsb/usr/cups-pdf/CUPS-PDF_opt.ppd -o printer-is-shared=false
  lpadmin -p PDF -o TitlePref=1
fi
cupsenable PDF 2>/dev/null || true
cupsaccept PDF 2>/dev/null || true
