#!/usr/bin/env python3
"""Writes the seed corpus of every fuzz target into fuzz/corpus/<target>/.

Run once by hand when a seed is added; the files it writes are committed.
"""
import lzma
import os
import sqlite3
import struct
import subprocess
import tempfile
import zlib

CORPUS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")


def write(target, name, data):
    folder = os.path.join(CORPUS, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as out:
        out.write(data.encode() if isinstance(data, str) else data)


def packed(plain, declared=None, cut=0):
    """A packed file: LE32 size, the five property bytes, the raw stream.

    The stream carries an end marker; `declared` may say less or more than
    the plain size, `cut` drops bytes from the end of the stream."""
    alone = lzma.compress(plain, format=lzma.FORMAT_ALONE,
                          filters=[{"id": lzma.FILTER_LZMA1, "dict_size": 4096}])
    stream = alone[13:]
    if cut:
        stream = stream[:-cut]
    size = len(plain) if declared is None else declared
    return struct.pack("<I", size) + alone[:5] + stream


def unpack_file():
    text = b"".join(b"INSERT INTO pic_new VALUES(%d,'dusk','quay');\n" % i for i in range(40))
    write("unpack_file", "text", packed(text))
    write("unpack_file", "empty", packed(b""))
    write("unpack_file", "declared_short", packed(text, declared=100))
    write("unpack_file", "end_marker_first", packed(b"abc" * 50, declared=100000))
    write("unpack_file", "cut_short", packed(text, cut=20))
    write("unpack_file", "header_only", packed(b"", declared=5)[:9])


def ini_file():
    write("ini_file", "settings",
          "[VIEW]\nslideshow=4000\nzoom = 0x10 \n\n[state]\nnews=12\nname=\"quoted\"\n")
    write("ini_file", "crlf", "[a]\r\nk=v\r\n[B]\r\nK2='x'\r\n; comment\r\n")
    write("ini_file", "repeated", "top=1\n[s]\nk=1\nK=2\n[S]\nk=3\n[t]\nlast=no ending")
    write("ini_file", "odd_lines", "[ spaced ]\n=novalue\n[open\nx=[y]\n[]\n\x1ak=\x1a\n\t[z]junk\n")


def directory_file():
    write("directory_file", "full",
          "[BLOCK]\r\nnum=2\r\nw=120\r\nh=40\r\n"
          "[bk1]\r\ntxt=Scenery\r\ntype=0\r\ndb=scenery.db\r\ndurl=http://h/s.dat\r\n"
          "murl=http://h/s.jpg\r\nimg=s.jpg\r\n"
          "[bk2]\r\ntxt=Films\r\ntype=1\r\ndb=..\\films.db\r\nimg=/etc/x\r\n"
          "[FIRST_PIC]\r\nname=start.jpg\r\ntext=Today\r\nurl=http://h/start.jpg\r\n"
          "[DDF]\r\nurl=http://h/next.txt\r\n"
          "[status]\r\ntext0=one\r\ntext1=two\r\ntext3=gap\r\n"
          "[app]\r\nver=1011\r\nurl=http://h/app\r\nsig=c2ln\r\n"
          "[update]\r\nver=3\r\nurl=http://h/u\r\nname=upd\r\nsig=c2ln\r\n")
    write("directory_file", "bounds", "[BLOCK]\nnum=2147483647\n[bk1000]\ndb=C:x\n[FIRST_PIC]\nname=.\n")
    write("directory_file", "hex_and_negative", "[BLOCK]\nnum=-0x2\nw=0xFFFFFFFF\n[app]\nver=12abc\n")


SCHEMA = ("create table pic_new (ID integer, T1 text, T2 text, T3 text, durl text, "
          "URLT text, KT text, LCLT text)")


def catalogue(name, rows, extra=()):
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "c.db")
        db = sqlite3.connect(path)
        db.execute("pragma page_size=512")
        db.execute(SCHEMA)
        db.executemany("insert into pic_new values (?,?,?,?,?,?,?,?)", rows)
        for sql in extra:
            db.execute(sql)
        db.commit()
        db.execute("vacuum")
        db.close()
        with open(path, "rb") as f:
            write("catalogue", name, f.read())


def catalogues():
    catalogue("empty", [])
    catalogue("rows", [
        (1, "Scenery", "Lakes", "Dawn", "http://h/1s.jpg", "http://h/1.jpg", "k1", ""),
        (2, "Scenery", "Lakes", "Dawn", "", "http://h/2.jpg", "k2", "/cache/2.jpg"),
        (3, "It's", "Rock 'n' roll", None, "http://h/3s.jpg", "http://h/3.mp4", None, None),
        (4, "Scenery", None, None, None, None, None, None),
    ])
    catalogue("indexed", [(i, "Scenery", "Lakes", "Dawn", "d%d" % i, "u%d" % i, "k", None)
                          for i in range(1, 30)],
              extra=["create index pic_t on pic_new (T1, T2)"])


def png(width, height):
    """An 8-bit RGB PNG of a gradient with a sharp edge."""
    rows = b"".join(b"\0" + bytes(v for x in range(width)
                                  for v in (x * 255 // width, y * 255 // height, 200 if x < width // 2 else 30))
                    for y in range(height))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def image_handlers():
    """Small HEIC, AVIF and JPEG XL files from Debian's encoders (heif-enc, cjxl)."""
    with tempfile.TemporaryDirectory() as folder:
        source = os.path.join(folder, "source.png")
        with open(source, "wb") as out:
            out.write(png(24, 16))
        encoders = {
            "heic": ["heif-enc", "-q", "50", source, "-o"],
            "avif": ["heif-enc", "-A", "-q", "50", source, "-o"],
            "jxl": ["cjxl", "--quiet", source],
            "jxl_lossless": ["cjxl", "--quiet", "-d", "0", source],
        }
        for name, command in encoders.items():
            encoded = os.path.join(folder, name)
            subprocess.run(command + [encoded], check=True, stdout=subprocess.DEVNULL)
            with open(encoded, "rb") as f:
                write("image_handlers", name, f.read())


if __name__ == "__main__":
    image_handlers()
    unpack_file()
    ini_file()
    directory_file()
    catalogues()
    write("message_reply", "announcement", "$NEW_MSG_VERSIONabcd42#")
    write("message_reply", "negative", "$NEW_MSG_VERSIONabcd-7#")
    write("message_reply", "news", "$Hello, the new pictures are in.")
    write("message_reply", "news_gbk", b"$\xc4\xe3\xba\xc3\x80\xff")
    write("message_reply", "short", "$")
