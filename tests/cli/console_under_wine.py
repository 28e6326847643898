"""korvel-cli.exe on a terminal under Wine, as a player starts it there: Wine
gives the program a console of its own on the terminal (a pseudo-terminal of
this test's own, 80 columns wide), which decodes each write alone. The
accented letters of a Windows-1252 letter must arrive whole, and the list's
rows must fit the console's width.

Usage: console_under_wine.py WINE_RUN KORVEL_CLI_EXE
"""

import fcntl
import os
import pty
import select
import struct
import sys
import tempfile
import termios

COLUMNS = 80


def run_on_terminal(command):
    """Runs `command` on a pseudo-terminal COLUMNS wide; returns its exit
    status and what the terminal received, as text."""
    pid, terminal = pty.fork()
    if pid == 0:
        fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 30, COLUMNS, 0, 0))
        os.environ.pop("COLUMNS", None)
        # Wine hands the terminal the console's text in the locale's
        # character set: a UTF-8 one, as a player's terminal has.
        os.environ["LC_ALL"] = "C.UTF-8"
        os.execv(command[0], command)
    received = b""
    while select.select([terminal], [], [], 120)[0]:
        try:
            data = os.read(terminal, 4096)
        except OSError:  # the program has ended
            break
        if not data:
            break
        received += data
    os.close(terminal)
    _, status = os.waitpid(pid, 0)
    return os.waitstatus_to_exitcode(status), received.decode("utf-8", "replace")


def main():
    wine_run, program = sys.argv[1], sys.argv[2]
    failures = []
    with tempfile.TemporaryDirectory() as mail:
        letters = {
            "0001.msg": (b"J\xfcrgen M\xfcller", b"Caf\xe9 at the harbour, tomorrow at noon"),
            "0002.msg": (b"S\xe9verine of the Western Reaches and the Isles",
                         b"\x93Quotes\x94 from the council of the seven towers"),
        }
        for name, (sender, subject) in letters.items():
            with open(os.path.join(mail, name), "wb") as letter:
                letter.write(b"From: " + sender + b"\r\nTo: Ysolde Marrow\r\nSubject: " + subject +
                             b"\r\nDate: Mon Dec 14, 2026 05:12\r\n" + b"-" * 60 +
                             b"\r\nBody text.\r\n")
        directory = "Z:" + mail.replace("/", "\\")
        # Arguments, exit status, texts the terminal shows. (An error told
        # on the way, on standard error, used to make both streams arrive a
        # byte at a time.)
        cases = [
            (["show", "1"], 0, ["From: Jürgen Müller", "Subject: Café at the harbour"]),
            (["show", "Jürgen.msg", "1"], 1, ["korvel-cli: Jürgen.msg", "From: Jürgen Müller"]),
            (["list"], 0, ["0001  Jürgen Müller", "0002  Séverine", "“Quotes”"]),
        ]
        for arguments, expected, shown in cases:
            status, screen = run_on_terminal([wine_run, program, "--dir", directory] + arguments)
            lines = [line for line in screen.replace("\r", "").split("\n")]
            if status != expected:
                failures.append(f"{arguments}: exit status {status}")
            for text in shown:
                if text not in screen:
                    failures.append(f"{arguments}: {text!r} not on the terminal")
            if "\ufffd" in screen:
                failures.append(f"{arguments}: a character arrived broken")
            for line in lines:
                # The console's own control sequences (the cursor shown and
                # hidden) take no column.
                visible = line.replace("\x1b[?25l", "").replace("\x1b[?25h", "")
                if len(visible) > COLUMNS:
                    failures.append(f"{arguments}: {len(visible)} columns: {visible!r}")
            if failures:
                failures.append(f"{arguments}: the terminal showed {screen!r}")
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
