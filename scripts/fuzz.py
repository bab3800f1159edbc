#!/usr/bin/env python3
"""Fuzzes a built engine with hostile input and reports what went wrong.

Every case starts the engine in a fresh directory, some with a generated
Vornalith.ini, values.txt and book file, and talks to it line by line: FEN
texts (mutated, random, broken), command streams that mix the console, xboard
and UCI commands, and numbers at and beyond every range. After each line the
engine must answer "isready" (or, after a search, its move) within a time
limit, and at the end it must exit with code 0. A sanitizer report, a crash, a
hang or another exit code is a failure; the input of a failing case is saved.

The cases with files take turns at four kinds: random files; a learning file
whose records hold scores and depths at and beyond the limits, for positions
the search meets; a book whose move lists point into its header, its record
table or past its end, overlap one another, or hold squares off the board; and
directories, FIFOs and links to devices under the names of the data files.

  scripts/fuzz.py --engine build-asan/Vornalith-x64 --cases 40 --seed 1
  scripts/fuzz.py --engine build-asan/Vornalith-x64 --seconds 1800

Exit code 0 when every case passed, 1 otherwise.
"""
import argparse
import os
import queue
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import time

REPLY_TIMEOUT = 60.0  # seconds an answer may take (sanitizer builds are slow)

FENS = [
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "8/P6k/8/8/8/8/p6K/8 w - - 0 1",
    "4k3/8/8/3Pp3/8/8/8/4K3 w - e6 0 1",
    "8/8/8/8/3k4/8/3p4/R3K3 w - - 0 1",
    "2Q1BB1N/1q3n1p/Q2NPqK1/2q5/4nq2/1R4b1/1q2q2k/8 b - - 0 1",
]
NUMBERS = ["0", "1", "-1", "5", "9", "10", "100", "998", "999", "1000", "2147483647", "2147483648",
           "-2147483648", "4294967297", "21474837", "1073741824", "99999999999999999999999", "-99999999999999999999",
           "", "x", "12abc", "+7", "0x10"]
PIECES = "KQRBNPkqrbnp"


def number(rng):
    return rng.choice(NUMBERS) if rng.random() < 0.6 else str(rng.randint(-100, 3000))


def small(rng, hi):
    return str(rng.randint(0, hi)) if rng.random() < 0.85 else number(rng)


def random_fen(rng):
    kind = rng.random()
    if kind < 0.4:  # a known position, mutated
        chars = list(rng.choice(FENS))
        for _ in range(rng.randint(0, 4)):
            i = rng.randrange(len(chars))
            chars[i] = rng.choice(PIECES + "12345678/ -wbKQkqe36")
        return "".join(chars)
    if kind < 0.8:  # a random placement
        ranks = []
        for _ in range(8):
            rank, empty = "", 0
            for _ in range(8):
                if rng.random() < 0.2:
                    if empty:
                        rank += str(empty)
                        empty = 0
                    rank += rng.choice(PIECES)
                else:
                    empty += 1
            ranks.append(rank + (str(empty) if empty else ""))
        if rng.random() < 0.8:  # mostly with both kings
            flat = list("/".join(ranks))
        else:
            flat = list("/".join(ranks))
        text = "".join(flat)
        if "K" not in text and rng.random() < 0.8:
            text = "K" + text[1:] if text[0].isdigit() and text[0] != "1" else text
        return "%s %s %s %s 0 1" % (text, rng.choice("wb"), rng.choice(["-", "KQkq", "Kq", "x"]),
                                     rng.choice(["-", "e3", "e6", "a6", "h3", "z9"]))
    # garbage
    return "".join(rng.choice(PIECES + "0123456789/ -wb\t") for _ in range(rng.randint(0, 120)))


def random_move(rng):
    f = "abcdefgh"
    move = rng.choice(f) + rng.choice("12345678") + rng.choice(f) + rng.choice("12345678")
    return move + (rng.choice(["", "", "q", "n", "x", "Q"]))


# A line and what it starts: None, "search" (answers with a move) or "edit".
def command(rng, uci):
    r = rng.random()
    if r < 0.12:
        return "position fen " + random_fen(rng) + ("" if rng.random() < 0.5 else " moves " + " ".join(
            random_move(rng) for _ in range(rng.randint(0, 6)))), None
    if r < 0.2:
        return "position startpos moves " + " ".join(random_move(rng) for _ in range(rng.randint(0, 12))), None
    if r < 0.26:
        return "loadfen " + random_fen(rng), None
    if r < 0.4:
        limit = rng.choice(["depth " + small(rng, 5), "movetime " + small(rng, 60), "nodes " + small(rng, 20000),
                            "wtime %s btime %s" % (small(rng, 3000), small(rng, 3000)),
                            "wtime %s btime %s winc %s binc %s movestogo %s" % (
                                small(rng, 3000), small(rng, 3000), number(rng), number(rng), number(rng)),
                            "mate " + small(rng, 3), "infinite", "ponder depth 3", "depth 3 searchmoves " + " ".join(
                                random_move(rng) for _ in range(rng.randint(0, 4)))])
        return "go " + limit, "search"
    if r < 0.46:
        return rng.choice(["st " + number(rng), "sd " + small(rng, 4), "level %s %s %s" % (
            number(rng), rng.choice([number(rng), "5:00", "0:" + number(rng)]), number(rng)),
            "time " + number(rng), "otim " + number(rng)]), None
    if r < 0.56:
        name = rng.choice(["Hash", "PawnHash", "MultiPV", "Aggressivity", "Defensivity", "NalimovCache", "OwnBook",
                           "Clear Hash", "NalimovPath", "OpeningsBook"])
        # Sizes stay small or absurd: a size the machine can just give only costs time.
        value = rng.choice([str(rng.randint(0, 8)), "-5", "2147483647", "4294967297", "x"]) if name in (
            "Hash", "PawnHash", "NalimovCache") else number(rng)
        if name == "MultiPV":
            value = small(rng, 4)
        return "setoption name %s value %s" % (name, value), None
    if r < 0.62:
        return random_move(rng), None  # an xboard move (answered unless in force mode: see below)
    if r < 0.66:
        return "edit", "edit"
    if r < 0.72:
        return "perft " + rng.choice(["0", "1", "2", "3", "-1", "4294967297", "x", ""]), None
    if r < 0.9:
        return rng.choice(["new", "force", "undo", "remove", "white", "black", "post", "nopost", "easy", "hard",
                           "brd", "evl", "mvd", "egtbstat", "bkm", "ucinewgame", "isready", "reset", "clean",
                           "reload", "ponderhit", "stop", "xboard", "uci", "debug on", "", "   ", "fritz",
                           "moves", "\t", "position", "position fen", "go", "setoption"]), None
    # Garbage; a line beginning with "q" would end the engine, as it must.
    return "".join(rng.choice("abcdefghijklmnoprstuvwxyz0123456789 .#?-") for _ in range(rng.randint(1, 40))), None


def ini_file(rng):
    keys = ["TranspositionSizeMb", "PawnHashSizeMb", "EGTBCacheSizeMb", "Aggressivity", "Cowardice", "ResignValue",
            "ResignTimes", "UseEGTB", "EGTBPath", "UseBookWeights", "UseBookLearning", "BookLearningMode",
            "VarietyOfPlay", "BookLearningBound", "Pondering", "OpeningsBook", "Unknown"]
    lines = []
    for _ in range(rng.randint(0, 12)):
        key = rng.choice(keys)
        if key.endswith("SizeMb"):
            value = small(rng, 8)
        elif key in ("UseEGTB", "UseBookWeights", "UseBookLearning", "Pondering"):
            value = rng.choice(["on", "off", "true", "maybe", ""])
        elif key == "BookLearningMode":
            value = rng.choice(["kill", "discover", "r", "x"])
        else:
            value = number(rng)
        lines.append(rng.choice(["%s = %s", "%s=%s", "%s %s", "  %s   =%s  "]) % (key, value))
    return "\n".join(lines) + rng.choice(["", "\n"])


def values_file(rng):
    count = rng.choice([3280, 3280, rng.randint(0, 3300)])
    return "\n".join(rng.choice([number(rng), str(rng.randint(-(2 ** 31), 2 ** 31 - 1))]) for _ in range(count))


# Learned values at and beyond what the engine stores.
LEARN_SCORES = [-2 ** 31, -32767, -32701, -32700, -32699, -31000, -30999, -400, 0, 519, 520, 31000, 32767,
                2 ** 31 - 1]
LEARN_DEPTHS = [0, 1, 29, 30, 34, 394, 395, 398, 399, 4000, 2 ** 31, 2 ** 32 - 1]
# Names of the files the engine opens in its working directory.
DATA_FILES = ["Vornalith.ini", "values.txt", "Book.vnl", "book.vnl", "Learn.vn1", "learn.log", "out.epd",
              "in.epd", "kpk.nbw", "kqk.nbw", "kqk.nbb", "kqk.nbw.emd", "krk_nbw.emd", "kpkp.nbw", "KQK.NBW"]
# Book keys of the start position, white to move.
START_BOOK_KEYS = (0xDEEA69CD, 0x9B8639E0)
FIRST_MOVES = ["a2a3", "a2a4", "b2b3", "b2b4", "c2c3", "c2c4", "d2d3", "d2d4", "e2e3", "e2e4", "f2f3", "f2f4",
               "g2g3", "g2g4", "h2h3", "h2h4", "b1a3", "b1c3", "g1f3", "g1h3"]
# Black's mirror images of the first moves.
REPLIES = [m[0] + str(9 - int(m[1])) + m[2] + str(9 - int(m[3])) for m in FIRST_MOVES]


def harvest_learning_keys(engine_path):
    """The learning keys (nhash1, nhash2) of the positions two plies after the start, as "bkm" prints them."""
    work = tempfile.mkdtemp(prefix="vornalith-fuzz-keys-")
    try:
        lines = []
        for w in FIRST_MOVES:
            for r in REPLIES:
                lines += ["position startpos moves %s %s" % (w, r), "bkm"]
        out = subprocess.run([engine_path], cwd=work, input="\n".join(lines + ["quit"]) + "\n", text=True,
                             capture_output=True, timeout=600).stdout
        keys = []
        for line in out.splitlines():
            if line.startswith("Current nhash1 = "):
                parts = line.replace(",", "").split()
                keys.append((int(parts[3]) & 0xFFFFFFFF, int(parts[6]) & 0xFFFFFFFF))
        return keys
    finally:
        shutil.rmtree(work, ignore_errors=True)


def learning_file(rng, keys):
    """A learning file whose records, chained per bucket, hold values at and beyond the limits."""
    heads = [0] * 65536
    records = bytearray()
    start = 23 + 4 * 65536
    tails = {}
    # Most records share one score, so that the search meets it wherever it looks.
    main_score = rng.choice(LEARN_SCORES)
    for nhash1, nhash2 in rng.sample(keys, len(keys)):
        offset = start + len(records)
        score = main_score if rng.random() < 0.8 else rng.choice(LEARN_SCORES)
        records += struct.pack("<IiIIII", rng.choice(LEARN_DEPTHS), score, rng.randrange(2 ** 32), nhash1, nhash2, 0)
        bucket = nhash1 & 0xFFFF
        if bucket in tails:
            struct.pack_into("<I", records, tails[bucket] - start + 20, offset)
        else:
            heads[bucket] = offset
        tails[bucket] = offset
    return b"Vornalith learning file" + struct.pack("<65536I", *heads) + bytes(records)


def signed(word):
    return word - (1 << 32) if word >= 1 << 31 else word


def hostile_book(rng):
    """A book holding the start position whose move list lies where it must not, or holds squares off the board."""
    count = rng.choice([1, 2, 3])
    table_end = 36 + 12 * count
    entries = bytes(rng.choice([rng.randrange(256), 12, 28, 64, 200]) for _ in range(4 * rng.randint(0, 8)))
    lists = bytes([len(entries) // 4]) + entries
    offset = rng.choice([rng.randrange(36), rng.randrange(36, table_end), table_end + len(lists) - rng.randrange(1, 3),
                         rng.randrange(table_end, 2 ** 32), table_end])
    keys = [START_BOOK_KEYS] + [(rng.randrange(2 ** 32), rng.randrange(2 ** 32)) for _ in range(count - 1)]
    keys.sort(key=lambda k: (signed(k[0]), signed(k[1])))
    records = b"".join(struct.pack("<III", a, b, offset if (a, b) == START_BOOK_KEYS else table_end) for a, b in keys)
    return b"~Vornalith openings book" + struct.pack("<III", 1, 0, count) + records + lists


def square(name):
    return "abcdefgh".index(name[0]) + 8 * (int(name[1]) - 1)


def overlapping_book(rng):
    """A book holding the start position whose move lists, laid one over another, overlap in part, lie one inside
    another, share an offset or touch, and may run past the end of the file; either version."""
    count = rng.choice([2, 3, 4])
    version = rng.choice([0, 1])
    table_end = 36 + 12 * count
    keys = [START_BOOK_KEYS] + [(rng.randrange(2 ** 32), rng.randrange(2 ** 32)) for _ in range(count - 1)]
    keys.sort(key=lambda k: (signed(k[0]), signed(k[1])))
    area = bytearray()
    offsets = []
    at = table_end
    for _ in keys:
        moves = rng.sample(FIRST_MOVES, rng.randint(0, 4))
        entries = b"".join(bytes([square(m[:2]), square(m[2:]), rng.choice([0, 3, 254, 255]),
                                  rng.choice([0, 1, 255])][:3 + version]) for m in moves)
        data = bytes([len(moves)]) + entries
        start = at - table_end
        area[len(area):] = bytes(max(0, start + len(data) - len(area)))
        area[start:start + len(data)] = data  # over the lists before it
        offsets.append(at)
        at += rng.randint(0, len(data))  # the next list starts at, inside or right behind this one
    rng.shuffle(offsets)
    records = b"".join(struct.pack("<III", a, b, offset) for (a, b), offset in zip(keys, offsets))
    del area[len(area) - rng.choice([0, 0, 1, 3]):]  # the last lists may now run past the end
    return b"~Vornalith openings book" + struct.pack("<III", version, 0, count) + records + bytes(area)


def make_odd_file(rng, path):
    """A directory, a FIFO, a link to a device or a dangling link under the name."""
    kind = rng.choice(["dir", "fifo", "zero", "urandom", "dangling"])
    try:
        if kind == "dir":
            os.mkdir(path)
        elif kind == "fifo":
            os.mkfifo(path)
        elif kind == "dangling":
            os.symlink("no-such-file", path)
        else:
            os.symlink("/dev/" + kind, path)
    except OSError:
        pass


def case_variant(rng, name):
    """The name with the case of its letters changed at random."""
    return "".join(c.upper() if rng.random() < 0.5 else c.lower() for c in name)


def long_name(rng):
    """A path around the longest name the system opens (4095 bytes), or far beyond it, ending in a data file's
    name or in one that a cut would turn into it."""
    base = rng.choice(["Book.vnl", "Book.vnlX", "in.epd", "in.epdX", "Learn.vn1"])
    length = rng.choice([4094, 4095, 4096, 4097, 5000, 60000])
    path = "./" * ((length - len(base)) // 2)
    return path + "/" * (length - len(base) - len(path)) + base


class Engine:
    def __init__(self, path, cwd):
        self.proc = subprocess.Popen([path], cwd=cwd, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, bufsize=0)
        self.lines = queue.Queue()
        self.stderr = []
        threading.Thread(target=self._read, args=(self.proc.stdout, self.lines), daemon=True).start()
        threading.Thread(target=self._drain, daemon=True).start()

    @staticmethod
    def _read(stream, q):
        for raw in iter(stream.readline, b""):
            q.put(raw.decode("latin-1").rstrip("\n"))
        q.put(None)

    def _drain(self):
        for raw in iter(self.proc.stderr.readline, b""):
            self.stderr.append(raw.decode("latin-1"))

    def send(self, line):
        try:
            self.proc.stdin.write((line + "\n").encode("latin-1"))
            return True
        except (BrokenPipeError, OSError):
            return False

    def wait_for(self, prefixes, timeout=REPLY_TIMEOUT):
        """True when a line starting with one of prefixes arrived in time."""
        deadline = time.time() + timeout
        while True:
            left = deadline - time.time()
            if left <= 0:
                return False
            try:
                line = self.lines.get(timeout=left)
            except queue.Empty:
                return False
            if line is None:
                return False
            if any(line.startswith(p) for p in prefixes):
                return True


FILE_KINDS = ["random", "learning", "book", "odd"]


def write_files(rng, work, kind, learn_keys):
    """Writes the files of a case; returns the groups of lines that use them, each with how long it may run
    before it is stopped (None: the usual short while)."""
    def put(name, data):
        open(os.path.join(work, name), "wb" if isinstance(data, bytes) else "w").write(data)

    if kind == "random":
        if rng.random() < 0.8:
            put("Vornalith.ini", ini_file(rng))
        if rng.random() < 0.8:
            put("values.txt", values_file(rng))
        if rng.random() < 0.5:
            put("Book.vnl", bytes(rng.randrange(256) for _ in range(rng.choice([0, 10, 40, 200, 4000]))))
        return []
    if kind == "learning":
        put("Vornalith.ini", "UseLearningData = on\nLearning = %s\nLogLearningIntoFile = on\n" % rng.choice(
            ["on", "off"]))
        put("Learn.vn1", learning_file(rng, learn_keys))
        # Deep enough for the search to consult the learning file two plies on.
        return [(["position startpos", "go depth 9"], REPLY_TIMEOUT)]
    if kind == "book":
        put("Book.vnl", rng.choice([hostile_book, overlapping_book])(rng))
        return [(["bkm"], None), (["position startpos", "go depth 2"], REPLY_TIMEOUT), (["bkm"], None),
                (["ucinewgame"], None), (["new"], None), (["position startpos", "go depth 2"], REPLY_TIMEOUT)]
    # Odd files under the names the engine reads and writes, or under names that differ from them in case,
    # beside regular files of other spellings; with lines that reach them all, and names too long to open.
    put("Vornalith.ini", "EGTBPath = .\nLearning = on\nLogLearningIntoFile = on\n")
    for name in rng.sample(DATA_FILES, rng.randint(1, 5)):
        if name != "Vornalith.ini" or rng.random() < 0.3:
            odd = name if rng.random() < 0.5 else case_variant(rng, name)
            if os.path.lexists(os.path.join(work, odd)):
                os.remove(os.path.join(work, odd))
            make_odd_file(rng, os.path.join(work, odd))
    if rng.random() < 0.5:
        regular = case_variant(rng, "Book.vnl")
        if not os.path.lexists(os.path.join(work, regular)):
            put(regular, hostile_book(rng))
    return [(["setoption name OpeningsBook value " + rng.choice(["book.vnl", ".\\Book.vnl", "in.epd"])], None),
            (["setoption name OpeningsBook value " + long_name(rng)], None),
            (["epdevl " + rng.choice(["in.epd", "out.epd", "values.txt", "kqk.nbw", long_name(rng)])], None),
            (["setoption name NalimovPath value ."], None), (["egtbstat"], None),
            (["position startpos", "go depth 3"], REPLY_TIMEOUT)]


def run_case(engine_path, rng, kind, learn_keys=()):
    work = tempfile.mkdtemp(prefix="vornalith-fuzz-")
    transcript = []
    try:
        uses = write_files(rng, work, kind, learn_keys) if kind in FILE_KINDS else []
        e = Engine(engine_path, work)
        # The searches that use the files are UCI searches.
        uci = rng.random() < 0.5 or any(wait is not None for _, wait in uses)
        # Groups of lines; "isready" follows each group.
        script = [["uci"]] if uci else [rng.choice([["xboard", "force"], ["xboard", "new"], ["force"], []])]
        # The lines that use the files come first.
        waits = {}
        for group, wait in uses:
            script.append(group)
            waits[len(script) - 1] = wait
        for _ in range(rng.randint(5, 40)):
            line, starts = command(rng, uci)
            group = [line]
            if starts == "edit":
                for _ in range(rng.randint(0, 10)):
                    group.append(rng.choice(["#", "c", rng.choice("krbnpxKRBNPX") + random_move(rng)[:2], "zz"]))
                group.append(".")
            script.append(group)
        ok = True
        failure = ""
        for index, group in enumerate(script):
            line = " / ".join(group)
            for part in group:
                transcript.append(part)
                if not e.send(part):
                    ok = False
            if not ok:
                failure = "engine gone before: " + line
                break
            # A search (or an xboard move that the engine answers): stop it
            # after a moment, then wait for the engine.
            if waits.get(index) is not None:
                e.wait_for(["bestmove", "move "], timeout=waits[index])
            else:
                time.sleep(rng.choice([0, 0.01, 0.05]))
            e.send("stop")
            e.send("?")
            transcript += ["stop", "?"]
            if not e.send("isready"):
                ok, failure = False, "engine gone after: " + line
                break
            transcript.append("isready")
            if not e.wait_for(["readyok"]):
                ok, failure = False, "no readyok after: " + line
                break
        e.send("quit")
        transcript.append("quit")
        try:
            code = e.proc.wait(timeout=REPLY_TIMEOUT)
        except subprocess.TimeoutExpired:
            e.proc.kill()
            code = e.proc.wait()
            if ok:
                ok, failure = False, "did not exit after quit"
        time.sleep(0.05)
        report = "".join(e.stderr)
        if ok and ("runtime error" in report or "Sanitizer" in report):
            ok, failure = False, "sanitizer report"
        if ok and code != 0:
            ok, failure = False, "exit code %d" % code
        return ok, failure, transcript, report
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--engine", required=True)
    parser.add_argument("--cases", type=int, default=0, help="number of cases (0: until --seconds pass)")
    parser.add_argument("--seconds", type=float, default=60.0)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--failures", default="", help="directory for the inputs of failing cases")
    args = parser.parse_args()
    args.engine = os.path.abspath(args.engine)
    rng = random.Random(args.seed)
    start = time.time()
    learn_keys = harvest_learning_keys(args.engine)
    if not learn_keys:
        print("fuzz: the engine printed no learning keys")
        return 1
    counts = {"commands": 0, "files": 0}
    failed = 0
    case = 0
    while (args.cases and case < args.cases) or (not args.cases and time.time() - start < args.seconds):
        kind = FILE_KINDS[(case // 3) % len(FILE_KINDS)] if case % 3 == 2 else "commands"
        ok, failure, transcript, report = run_case(args.engine, random.Random(rng.random()), kind, learn_keys)
        counts["commands" if kind == "commands" else "files"] += 1
        case += 1
        if not ok:
            failed += 1
            print("case %d (%s) FAILED: %s" % (case, kind, failure))
            print("  last input lines: " + " | ".join(transcript[-6:]))
            if report:
                print("  " + report[:2000].replace("\n", "\n  "))
            if args.failures:
                os.makedirs(args.failures, exist_ok=True)
                open(os.path.join(args.failures, "case%d.txt" % case), "w").write("\n".join(transcript) + "\n")
    print("fuzz: %d cases (%d command streams, %d with generated files), %d failed, %.0f s" % (
        case, counts["commands"], counts["files"], failed, time.time() - start))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
