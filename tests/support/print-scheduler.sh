#!/usr/bin/env bash
# A print scheduler of a test's own, the one launcher of it for every test:
# Debian's CUPS scheduler (cupsd) in a private folder with its own settings,
# listening only on a socket in that folder (no network port), its queues
# printing to /dev/null and keeping every document they are sent, and every
# job's options, for the test to read. Nothing of the machine's scheduler is
# used or touched (/etc/cups, /var/spool/cups, /run/cups); it runs as root
# and as an ordinary user. The Linux tests' PrintScheduler
# (print_scheduler.cpp) runs it in the foreground for each test case; under
# Wine, CTest starts it in the background before the printing test and stops
# it after (tests/printing/CMakeLists.txt), and Wine's print system finds it
# through CUPS_SERVER.
#
#   print-scheduler.sh run DIR [MAX-JOBS]  writes the settings into DIR (which
#                                          must exist) and becomes the
#                                          scheduler, in the foreground, until
#                                          it is stopped; MAX-JOBS: the active
#                                          jobs a queue may hold (none: any)
#   print-scheduler.sh start DIR QUEUE     the same in the background, in DIR
#                                          made afresh, once it answers, with
#                                          the queue QUEUE
#   print-scheduler.sh inked DIR           fails unless every page it was sent
#                                          draws something
#   print-scheduler.sh stop DIR            stops it and removes DIR
set -euo pipefail
usage="usage: print-scheduler.sh run DIR [MAX-JOBS] | start DIR QUEUE | inked DIR | stop DIR"
cmd="${1:?$usage}"
dir="${2:?$usage}"
case "$cmd" in
run)
    max_jobs="${3:-0}"
    cupsd="$(PATH="$PATH:/usr/sbin:/usr/local/sbin:/sbin" command -v cupsd || true)"
    if [ -z "$cupsd" ]; then
        echo "print-scheduler.sh: cupsd is not installed (tools/deps.sh test installs cups-daemon)" >&2
        exit 127
    fi
    dir="$(cd "$dir" && pwd)"
    mkdir -p "$dir/spool/tmp" "$dir/state" "$dir/cache" "$dir/log"
    # The policy lets any client of the socket administer it, without
    # authentication. No User, Group or SystemGroup is set: run by an
    # ordinary user, cupsd runs everything as that user; run by root, it
    # keeps its default user (lp) for filters and back ends, of which a raw
    # queue printing to a file runs none.
    {
        echo "Listen $dir/sock"
        echo "Browsing Off"
        echo "WebInterface No"
        echo "LogLevel warn"
        echo "MaxLogSize 0"
        echo "ErrorPolicy abort-job"
        echo "PreserveJobHistory Yes"
        echo "PreserveJobFiles Yes"
        if [ "$max_jobs" -gt 0 ]; then echo "MaxJobsPerPrinter $max_jobs"; fi
        echo "<Policy default>"
        echo "<Limit All>"
        echo "Order Allow,Deny"
        echo "</Limit>"
        echo "</Policy>"
    } > "$dir/cupsd.conf"
    # Where it keeps its files: all inside the folder. What it only reads
    # (its data, its programs) stays where Debian put it.
    {
        echo "FileDevice Yes"
        echo "ServerRoot $dir"
        for pair in StateDir:state CacheDir:cache RequestRoot:spool TempDir:spool/tmp \
                    Printcap:printcap AccessLog:log/access_log ErrorLog:log/error_log \
                    PageLog:log/page_log; do
            echo "${pair%%:*} $dir/${pair#*:}"
        done
    } > "$dir/cups-files.conf"
    exec "$cupsd" -f -c "$dir/cupsd.conf" -s "$dir/cups-files.conf"
    ;;
start)
    queue="${3:?$usage}"
    rm -rf "$dir"
    mkdir -p "$dir/log"
    dir="$(cd "$dir" && pwd)"
    # A socket's path holds at most 107 bytes.
    if [ "$(printf %s "$dir/sock" | wc -c)" -gt 107 ]; then
        echo "print-scheduler.sh: $dir is too long a path for the scheduler's socket" >&2
        exit 1
    fi
    setsid "$0" run "$dir" > "$dir/log/cupsd.out" 2>&1 < /dev/null &
    echo $! > "$dir/cupsd.pid"
    # lpstat -r succeeds whether or not a scheduler answers: only its
    # words tell (in the C locale, whatever the caller's language). The
    # scheduler is given 30 seconds, a slow machine's first start included,
    # and the wait ends at once if it stopped.
    for _ in $(seq 300); do
        if [ "$(LC_ALL=C CUPS_SERVER="$dir/sock" lpstat -r 2>/dev/null)" = "scheduler is running" ]; then
            CUPS_SERVER="$dir/sock" lpadmin -p "$queue" -v file:///dev/null -E
            exit 0
        fi
        kill -0 "$(cat "$dir/cupsd.pid")" 2>/dev/null || break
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
    echo "$usage" >&2
    exit 2
    ;;
esac
