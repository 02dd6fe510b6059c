#!/usr/bin/env python3
"""Writes language.txt, the program's language table, from language_source.txt.

The source holds one block per key:

    [ID_FILE_OPEN]
    EN: &Open..._tCtrl+O
    FR: &Ouvrir..._tCtrl+O

A language is named by its column header or by a short name (EN, FR, ZH_CN...).
A language left out of a block takes the English text, so no cell of the
table is empty. Texts keep the table's own escapes: backslash-n for a line
break, "_t" for a tab. The output is UTF-8 with a byte-order mark, one row per
key, cells separated by one tab, no line break after the last row.

    python3 make_language.py           # writes language.txt
    python3 make_language.py --check   # fails when language.txt is stale
"""
import os
import sys

LANGUAGES = [
    "ENGLISH", "CHINESE_TRADITIONAL", "CHINESE_SIMPLIFIED", "JAPANESE", "FRENCH", "SPANISH",
    "GERMAN", "ITALIAN", "PORTUGUESE_BRAZILIAN", "DUTCH", "NORWEGIAN", "SWEDISH", "DANISH",
    "RUSSIAN", "POLISH", "ARABIAN",
]
# Short names the source may use for the columns.
ALIASES = {
    "EN": "ENGLISH", "ZH_TW": "CHINESE_TRADITIONAL", "ZH_CN": "CHINESE_SIMPLIFIED",
    "JA": "JAPANESE", "FR": "FRENCH", "ES": "SPANISH", "DE": "GERMAN", "IT": "ITALIAN",
    "PT_BR": "PORTUGUESE_BRAZILIAN", "NL": "DUTCH", "NO": "NORWEGIAN", "SV": "SWEDISH",
    "DA": "DANISH", "RU": "RUSSIAN", "PL": "POLISH", "AR": "ARABIAN",
}
HERE = os.path.dirname(os.path.abspath(__file__))


def fail(line_no, why):
    sys.exit("language_source.txt:%d: %s" % (line_no, why))


def parse(path):
    rows = []
    keys = set()
    current = None
    with open(path, encoding="utf-8") as f:
        for no, raw in enumerate(f, 1):
            line = raw.rstrip("\n")
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            if line.startswith("[") and line.endswith("]"):
                key = line[1:-1].strip()
                if not key or any(c.isspace() for c in key):
                    fail(no, "bad key %r" % key)
                if key.upper() in keys:
                    fail(no, "key %s given twice" % key)
                keys.add(key.upper())
                current = (key, {}, no)
                rows.append(current)
                continue
            if current is None or ":" not in line:
                fail(no, "expected [KEY] or LANGUAGE: text")
            lang, text = line.split(":", 1)
            lang, text = lang.strip(), text.strip()
            lang = ALIASES.get(lang, lang)
            if lang not in LANGUAGES:
                fail(no, "unknown language %s" % lang)
            if lang in current[1]:
                fail(no, "%s given twice" % lang)
            if not text or "\t" in text or "\r" in text:
                fail(no, "a text must be non-empty and hold no tab (write _t)")
            current[1][lang] = text
    for key, texts, no in rows:
        if "ENGLISH" not in texts:
            fail(no, "%s has no English text" % key)
    return rows


def render(rows):
    lines = ["\t".join(["ID"] + LANGUAGES)]
    for key, texts, _ in rows:
        lines.append("\t".join([key] + [texts.get(l, texts["ENGLISH"]) for l in LANGUAGES]))
    return "\ufeff" + "\n".join(lines)


def main():
    text = render(parse(os.path.join(HERE, "language_source.txt"))).encode("utf-8")
    target = os.path.join(HERE, "language.txt")
    if "--check" in sys.argv[1:]:
        with open(target, "rb") as f:
            if f.read() != text:
                sys.exit("language.txt is stale: run make_language.py")
        return
    with open(target, "wb") as f:
        f.write(text)


if __name__ == "__main__":
    main()
