#!/usr/bin/env python3
"""Writes a corpus of delimited files in many dialects, and what each holds.

Usage: gen_dialects.py DIR [COUNT] [SEED]
Writes COUNT files (default 600) into DIR and DIR/expected.tsv, one line per file: its name, its
field delimiter and its record delimiter as the command line names them (a delimiter without a
name quoted, as in ', '). The files look like the ones people have: varied headings, numbers,
dates, names, addresses, quoted fields holding delimiters, quotes and line ends, empty fields,
ragged lines, single columns, files of one line and tables aligned with runs of spaces. Files
named p*.txt are comma, semicolon or tab tables with one fault put in: a title line, a comment,
a total line, blank lines, a field too many or too few, quotes lost, a stray quote, a delimiter
after every last field, or a "sep=" line.
"""
import os
import random
import sys

FIELD_DELIMS = [  # bytes, name, weight
    (",", "comma", 40), (";", "semicolon", 14), ("\t", "tab", 14), ("|", "pipe", 8),
    (" ", "space", 6), (", ", "', '", 4), (":", "colon", 4), ("#", "hash", 3), ("^", "caret", 3),
    ("; ", "'; '", 2),
]
RECORD_DELIMS = [("\r\n", "crlf", 40), ("\n", "lf", 48), ("\r", "cr", 12)]

FIRST = "Anna Ben Carla Dieter Emma Frank Greta Hugo Ines Jonas Maria José Li Wei Olga Pierre".split()
LAST = "Meyer Schulz Wagner O'Brien Becker Smith García Nguyen Kowalski Rossi Dubois Jones".split()
CITY = ["Springfield", "New York", "Rio de Janeiro", "Berlin", "Lyon", "Oslo", "Cape Town", "Kyoto"]
WORDS = ("the of and to a in is it you that he was for on are with as his they be at one have "
         "this from or had by not word but what some we can out other were all there when up use "
         "your how said an each she which do their time if will way about many then them write "
         "would like so these her long make thing see him two has look more day could go come").split()
CATEGORY = ["red", "green", "blue", "A", "B", "C", "open", "closed", "pending", "n/a", "NA"]


def pick(rng, weighted):
    return rng.choices(weighted, weights=[w[-1] for w in weighted])[0]


def sentence(rng, commas):
    words = rng.choices(WORDS, k=rng.randint(3, 14))
    text = " ".join(words).capitalize()
    if commas and rng.random() < 0.5:
        i = rng.randint(1, len(words) - 1)
        text = " ".join(words[:i]) + ", " + " ".join(words[i:])
    return text + rng.choice([".", "", "!", "?"])


# Column kinds: heading choices and a maker of one value.
def column_kinds(rng, decimal_comma):
    def amount():
        v = f"{rng.uniform(-500, 5000):.2f}"
        return v.replace(".", ",") if decimal_comma else v
    return [
        (["id", "ID", "No", "#", "Nr."], lambda: str(rng.randint(1, 99999))),
        (["Name", "Full Name", "name", "Customer"], lambda: f"{rng.choice(FIRST)} {rng.choice(LAST)}"),
        (["Last, First", "Contact"], lambda: f"{rng.choice(LAST)}, {rng.choice(FIRST)}"),
        (["First Name", "first_name", "FIRSTNAME"], lambda: rng.choice(FIRST)),
        (["City", "city", "Town"], lambda: rng.choice(CITY)),
        (["Amount", "Price (EUR)", "total", "Balance"], amount),
        (["Count", "qty", "Quantity"], lambda: str(rng.randint(0, 500))),
        (["Date", "date", "Created"], lambda: rng.choice([
            f"2021-{rng.randint(1, 12):02d}-{rng.randint(1, 28):02d}",
            f"{rng.randint(1, 28):02d}/{rng.randint(1, 12):02d}/2020",
            f"{rng.randint(1, 28)}.{rng.randint(1, 12)}.2019"])),
        (["Timestamp", "updated_at"], lambda: f"2022-0{rng.randint(1, 9)}-1{rng.randint(0, 9)} "
                                              f"{rng.randint(0, 23):02d}:{rng.randint(0, 59):02d}:00"),
        (["Time", "start"], lambda: f"{rng.randint(0, 23):02d}:{rng.randint(0, 59):02d}"),
        (["E-mail", "email"], lambda: f"{rng.choice(FIRST).lower()}.{rng.randint(1, 99)}@example.org"),
        (["URL", "Website"], lambda: f"https://example.com/{rng.choice(WORDS)}/{rng.randint(1, 999)}"),
        (["Phone", "Tel."], lambda: f"+{rng.randint(1, 49)} {rng.randint(10, 99)} {rng.randint(100000, 999999)}"),
        (["Notes", "Comment", "Description"], lambda: sentence(rng, True)),
        (["Active", "flag"], lambda: rng.choice(["yes", "no", "true", "false", "1", "0"])),
        (["Code", "SKU"], lambda: f"{rng.choice('ABCXYZ')}-{rng.randint(10, 999)}"),
        (["Status", "Category", "colour"], lambda: rng.choice(CATEGORY)),
        (["Optional", "Extra", "Fax"], lambda: "" if rng.random() < 0.7 else str(rng.randint(1, 9))),
    ]


def quote_if_needed(value, delim, record, quote_all):
    if quote_all or '"' in value or "\r" in value or "\n" in value or delim.strip(" ") and delim.strip(" ") in value \
            or (delim == " " and " " in value) or record in value:
        return '"' + value.replace('"', '""') + '"'
    return value


def table(rng, delim, record):
    ncols = rng.randint(2, 12)
    space = delim == " "
    kinds = column_kinds(rng, delim.startswith(";") and rng.random() < 0.5)
    if space:  # space-separated files hold numbers and single words
        kinds = [k for k in kinds if k[0][0] in ("id", "Amount", "Count", "Date", "Active", "Code", "Status", "First Name")]
    cols = [rng.choice(kinds) for _ in range(ncols)]
    nrows = rng.choice([rng.randint(1, 10), rng.randint(10, 60), rng.randint(60, 400)])
    quote_all = rng.random() < 0.15
    aligned = space and rng.random() < 0.4  # columns lined up with runs of spaces
    multiline = not aligned and rng.random() < 0.15
    ragged = rng.random() < 0.1
    rows = []
    if rng.random() < 0.85:
        rows.append([rng.choice(k[0]) if not space else rng.choice(k[0]).replace(" ", "_") for k in cols])
    for _ in range(nrows):
        row = [k[1]() for k in cols]
        if multiline and rng.random() < 0.2:
            row[rng.randrange(ncols)] += "\n" + sentence(rng, False)
        if ragged and rng.random() < 0.25:
            row = row[:rng.randint(1, ncols)]
        rows.append(row)
    if aligned:
        widths = [max(len(r[i]) for r in rows if i < len(r)) for i in range(ncols)]
        lines = [" ".join(v.ljust(widths[i]) for i, v in enumerate(r)).rstrip() for r in rows]
        return lines
    return [delim.join(quote_if_needed(v, delim, record, quote_all) for v in r) for r in rows]


def single_column(rng, record):
    kind = rng.choice(["names", "numbers", "words", "sentences"])
    values = {"names": lambda: f"{rng.choice(FIRST)} {rng.choice(LAST)}",
              "numbers": lambda: str(rng.randint(0, 10**6)),
              "words": lambda: rng.choice(WORDS),
              "sentences": lambda: sentence(rng, False)}[kind]
    return [rng.choice(["value", "Name", "item"])] + [values() for _ in range(rng.randint(3, 80))]


def polluted(rng, lines, delim):
    """One of the faults real exports have, put into a clean table's lines."""
    lines = list(lines)
    i = rng.randrange(1, len(lines))
    kind = rng.randrange(10)
    if kind == 0:
        lines.insert(0, "Report generated on 2021-03-04 by admin")
    elif kind == 1:
        lines[:0] = ["# exported from the shop system", ""]
    elif kind == 2:
        lines.append(f"Total: {rng.randint(1, 999)}")
    elif kind == 3:
        for _ in range(3):
            lines.insert(rng.randrange(len(lines)), "")
    elif kind == 4:
        lines[i] += delim + "extra"
    elif kind == 5:
        lines[i] = delim.join(lines[i].split(delim)[:-1])
    elif kind == 6:
        lines[i] = lines[i].replace('"', "")
    elif kind == 7:
        lines[i] = '"' + lines[i]  # a stray quote
    elif kind == 8:
        lines = [x + delim for x in lines]  # a delimiter after the last field
    else:
        lines.insert(0, "sep=" + delim)
    return lines


def main():
    out = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 600
    rng = random.Random(int(sys.argv[3]) if len(sys.argv) > 3 else 7)
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(out, "expected.tsv"), "w") as expected:
        for n in range(count):
            delim, dname, _ = pick(rng, FIELD_DELIMS)
            record, rname, _ = pick(rng, RECORD_DELIMS)
            shape = rng.random()
            prefix = "d"
            if shape < 0.05:
                lines, dname = single_column(rng, record), "comma"  # nothing splits: the fallback
            else:
                lines = table(rng, delim, record)
                if shape < 0.10:
                    lines = lines[:1]  # a file of one line
                elif shape > 0.75 and len(lines) >= 8 and delim in (",", ";", "\t"):
                    lines, prefix = polluted(rng, lines, delim), "p"
            text = record.join(lines)
            if rng.random() < 0.9:
                text += record
            elif len(lines) == 1:
                rname = "crlf"  # no line end at all: the fallback
            name = f"{prefix}{n:04d}.txt"
            with open(os.path.join(out, name), "wb") as f:
                f.write(text.encode("utf-8"))
            expected.write(f"{name}\t{dname}\t{rname}\n")


if __name__ == "__main__":
    main()
