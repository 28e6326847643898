#!/usr/bin/env bash
# A print scheduler of the Windows tests' own, for the printing test that
# runs under Wine: Debian's CUPS scheduler in a private folder, listening
# only on a socket there, with one queue that prints to /dev/null and keeps
# every document it is sent. Wine's print system finds it through
# CUPS_SERVER. CTest starts it before that test and stops it after:
#
#   print-scheduler.sh start DIR QUEUE   (DIR must not exist yet or be empty)
#   print-scheduler.sh inked DIR         (fails unless every page it was
#                                         sent draws something)
#   print-scheduler.sh stop DIR          (stops it and removes DIR)
set -euo pipefail
cmd="${1:?usage: print-scheduler.sh start DIR QUEUE | inked DIR | stop DIR}"
dir="${2:?}"
case "$cmd" in
start)
    queue="${3:?}"
    rm -rf "$dir"
    mkdir -p "$dir/spool/tmp" "$dir/state" "$dir/cache" "$dir/log"
    dir="$(cd "$dir" && pwd)"
    cat > "$dir/cupsd.conf" <<CONF
Listen $dir/sock
Browsing Off
WebInterface No
LogLevel warn
ErrorPolicy abort-job
PreserveJobHistory Yes
PreserveJobFiles Yes
<Policy default>
<Limit All>
Order Allow,Deny
</Limit>
</Policy>
CONF
    {
        echo "FileDevice Yes"
        echo "ServerRoot $dir"
        for pair in StateDir:state CacheDir:cache RequestRoot:spool TempDir:spool/tmp \
                    Printcap:printcap AccessLog:log/access_log ErrorLog:log/error_log \
                    PageLog:log/page_log; do
            echo "${pair%%:*} $dir/${pair#*:}"
        done
    } > "$dir/cups-files.conf"
    setsid /usr/sbin/cupsd -f -c "$dir/cupsd.conf" -s "$dir/cups-files.conf" \
        > "$dir/log/cupsd.out" 2>&1 < /dev/null &
    echo $! > "$dir/cupsd.pid"
    for _ in $(seq 100); do
        if CUPS_SERVER="$dir/sock" lpstat -r >/dev/null 2>&1; then
            CUPS_SERVER="$dir/sock" lpadmin -p "$queue" -v file:///dev/null -E
            exit 0
        fi
        sleep 0.1
    done
    echo "print-scheduler.sh: cupsd did not start:" >&2
    cat "$dir/log/cupsd.out" >&2
    exit 1
    ;;
stop)
    if [ -f "$dir/cupsd.pid" ]; then
        kill "$(cat "$dir/cupsd.pid")" 2>/dev/null || true
        for _ in $(seq 50); do
            kill -0 "$(cat "$dir/cupsd.pid")" 2>/dev/null || break
            sleep 0.1
        done
        kill -9 "$(cat "$dir/cupsd.pid")" 2>/dev/null || true
    fi
    rm -rf "$dir"
    ;;
inked)
    # Every document the scheduler was sent has something drawn on its
    # pages: a page whose text went missing on the way (a font the printer
    # driver could not embed) prints blank. Ghostscript's bbox device tells
    # the box around all that a page draws: 0 0 0 0 when it draws nothing.
    documents=("$dir"/spool/d*)
    [ -e "${documents[0]}" ] || { echo "print-scheduler.sh: no documents in $dir/spool" >&2; exit 1; }
    for document in "${documents[@]}"; do
        boxes="$(gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=bbox "$document" 2>&1 | grep '^%%BoundingBox:')"
        if [ -z "$boxes" ] || grep -q '^%%BoundingBox: 0 0 0 0$' <<< "$boxes"; then
            echo "print-scheduler.sh: a page of $(basename "$document") is blank" >&2
            exit 1
        fi
        echo "$(basename "$document"): $(tr '\n' ' ' <<< "$boxes")"
    done
    ;;
*)
    echo "usage: print-scheduler.sh start DIR QUEUE | inked DIR | stop DIR" >&2
    exit 2
    ;;
esac
