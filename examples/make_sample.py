#!/usr/bin/env python3
"""Writes sample-mail.txt, an ISO-2022-JP mail with a folded, encoded Subject.

Run from this folder; the mail is committed, this script shows how it was made.
"""
import base64

SUBJECT_PARTS = ["週末の読書会について", "（場所の変更）"]
BODY = """皆さん、こんにちは。

今週土曜日の読書会は、駅前の図書館ではなく
公民館の二階、第三会議室で開きます。
時間は午後二時からで、変わりません。

課題の本は「風の歌」の第一章から第三章までです。
お茶とお菓子を用意しておきます。

山川
"""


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
text = "\n".join(lines) + "\n" + BODY
with open("sample-mail.txt", "wb") as out:
    out.write(text.encode("iso2022_jp"))
