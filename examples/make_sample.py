#!/usr/bin/env python3
"""Writes sample-mail.txt, an ISO-2022-JP mail with a folded, encoded Subject.

Run from this folder; the mail is committed, this script shows how it was made.
The body has a line of the characters that Windows senders add beyond JIS X
0208: NEC special characters (row 13) and an NEC-selected IBM extension
(rows 89-92). Python's iso2022_jp codec refuses them, so that line is built
from the characters' code page 932 codes by running the Shift_JIS arithmetic
backwards.
"""
import base64

SUBJECT_PARTS = ["週末の読書会について", "（場所の変更）"]
BODY = """皆さん、こんにちは。

今週土曜日の読書会は、駅前の図書館ではなく
公民館の二階、第三会議室で開きます。
時間は午後二時からで、変わりません。

課題の本は「風の歌」の第一章から第三章までです。
お茶とお菓子を用意しておきます。
{windows_line}

山川
"""
WINDOWS_LINE = "追伸：①会場の鍵は㈱髙橋商店で借ります。②第Ⅲ会議室の前に集合です。"


def jis_pair(sjis):
    """The JIS row and cell bytes of a two-byte Shift_JIS code."""
    lead, trail = sjis
    row = (lead - (0x81 if lead <= 0x9F else 0xC1)) * 2 + 0x21
    if trail >= 0x9F:
        return bytes([row + 1, trail - 0x7E])
    return bytes([row, trail - (0x1F if trail < 0x7F else 0x20)])


def windows_jis(text):
    """ISO-2022-JP bytes of a line of two-byte characters, via code page 932."""
    pairs = b""
    for char in text:
        pair = jis_pair(char.encode("cp932"))
        try:
            # Where the codec knows the character, both roads must agree.
            assert char.encode("iso2022_jp") == b"\x1b$B" + pair + b"\x1b(B"
        except UnicodeEncodeError:
            pass
        pairs += pair
    return b"\x1b$B" + pairs + b"\x1b(B"


def encoded_word(text):
    raw = text.encode("iso2022_jp")
    return "=?ISO-2022-JP?B?" + base64.b64encode(raw).decode("ascii") + "?="


lines = [
    "From: yamakawa@example.org",
    "To: reading-circle@example.org",
    "Subject: " + encoded_word(SUBJECT_PARTS[0]),
    " " + encoded_word(SUBJECT_PARTS[1]),
    "Date: Sat, 19 Dec 2026 10:00:00 +0900",
    "MIME-Version: 1.0",
    "Content-Type: text/plain; charset=ISO-2022-JP",
    "Content-Transfer-Encoding: 7bit",
    "",
]
head, tail = BODY.split("{windows_line}")
mail = ("\n".join(lines) + "\n" + head).encode("iso2022_jp")
mail += windows_jis(WINDOWS_LINE) + tail.encode("iso2022_jp")
with open("sample-mail.txt", "wb") as out:
    out.write(mail)
