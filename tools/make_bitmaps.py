#!/usr/bin/env python3
"""Draws the add-on's bitmaps and writes them as BMP files into addon/res/.

Only the standard library: a small raster of RGB tuples, a few shape primitives and a 5 x 7
capital font, written out as 24-bit (or, for the separator, 8-bit) bottom-up BMP files.
Run from anywhere: python3 tools/make_bitmaps.py [output folder]
"""
import math
import os
import struct
import sys

WHITE = (255, 255, 255)
BLACK = (0, 0, 0)
GREY = (128, 128, 128)
LIGHT = (192, 192, 192)
RED = (220, 30, 30)
DARK_RED = (140, 0, 0)
GREEN = (0, 170, 60)
BLUE = (30, 80, 220)
YELLOW = (250, 200, 0)
ORANGE = (240, 130, 20)
NAVY = (10, 36, 106)
PAPER = (255, 252, 225)

FONT = {
    "A": "01110100011000111111100011000110001", "B": "11110100011000111110100011000111110",
    "C": "01110100011000010000100001000101110", "D": "11110100011000110001100011000111110",
    "E": "11111100001000011110100001000011111", "F": "11111100001000011110100001000010000",
    "G": "01110100011000010111100011000101111", "H": "10001100011000111111100011000110001",
    "I": "01110001000010000100001000010001110", "J": "00111000100001000010000101001001100",
    "K": "10001100101010011000101001001010001", "L": "10000100001000010000100001000011111",
    "M": "10001110111010110101100011000110001", "N": "10001100011100110101100111000110001",
    "O": "01110100011000110001100011000101110", "P": "11110100011000111110100001000010000",
    "Q": "01110100011000110001101011001001101", "R": "11110100011000111110101001001010001",
    "S": "01111100001000001110000010000111110", "T": "11111001000010000100001000010000100",
    "U": "10001100011000110001100011000101110", "V": "10001100011000110001100010101000100",
    "W": "10001100011000110101101011010101010", "X": "10001100010101000100010101000110001",
    "Y": "10001100010101000100001000010000100", "Z": "11111000010001000100010001000011111",
    "0": "01110100011001110101110011000101110", "1": "00100011000010000100001000010001110",
    "2": "01110100010000100010001000100011111", "3": "11111000100010000010000011000101110",
    "4": "00010001100101010010111110001000010", "5": "11111100001111000001000011000101110",
    "6": "00110010001000011110100011000101110", "7": "11111000010001000100010000100001000",
    "8": "01110100011000101110100011000101110", "9": "01110100011000101111000010001001100",
    ".": "00000000000000000000000000110001100", " ": "0" * 35,
    "-": "00000000000000011111000000000000000", "!": "00100001000010000100001000000000100",
}


class Canvas:
    def __init__(self, width, height, background=WHITE):
        self.width, self.height = width, height
        self.pixels = [[background] * width for _ in range(height)]

    def put(self, x, y, color):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.pixels[y][x] = color

    def rect(self, x0, y0, x1, y1, color):
        for y in range(max(0, y0), min(self.height, y1)):
            for x in range(max(0, x0), min(self.width, x1)):
                self.pixels[y][x] = color

    def frame(self, x0, y0, x1, y1, color):
        self.rect(x0, y0, x1, y0 + 1, color)
        self.rect(x0, y1 - 1, x1, y1, color)
        self.rect(x0, y0, x0 + 1, y1, color)
        self.rect(x1 - 1, y0, x1, y1, color)

    def disc(self, cx, cy, r, color):
        for y in range(int(cy - r) - 1, int(cy + r) + 2):
            for x in range(int(cx - r) - 1, int(cx + r) + 2):
                if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= r * r:
                    self.put(x, y, color)

    def line(self, x0, y0, x1, y1, width, color):
        length2 = (x1 - x0) ** 2 + (y1 - y0) ** 2 or 1
        for y in range(int(min(y0, y1) - width) - 1, int(max(y0, y1) + width) + 2):
            for x in range(int(min(x0, x1) - width) - 1, int(max(x0, x1) + width) + 2):
                px, py = x + 0.5, y + 0.5
                t = max(0.0, min(1.0, ((px - x0) * (x1 - x0) + (py - y0) * (y1 - y0)) / length2))
                if math.hypot(px - (x0 + t * (x1 - x0)), py - (y0 + t * (y1 - y0))) <= width / 2:
                    self.put(x, y, color)

    def polygon(self, points, color):
        ys = [p[1] for p in points]
        for y in range(int(min(ys)), int(math.ceil(max(ys)))):
            for x in range(self.width):
                if self._inside(points, x + 0.5, y + 0.5):
                    self.put(x, y, color)

    @staticmethod
    def _inside(points, px, py):
        inside = False
        for i in range(len(points)):
            (ax, ay), (bx, by) = points[i], points[(i + 1) % len(points)]
            if (ay > py) != (by > py) and px < ax + (py - ay) * (bx - ax) / (by - ay):
                inside = not inside
        return inside

    def text(self, x, y, string, color, scale=1):
        for ch in string.upper():
            glyph = FONT.get(ch, FONT[" "])
            for row in range(7):
                for col in range(5):
                    if glyph[row * 5 + col] == "1":
                        self.rect(x + col * scale, y + row * scale, x + (col + 1) * scale, y + (row + 1) * scale, color)
            x += 6 * scale
        return x

    def blit(self, other, x, y):
        for row in range(other.height):
            for col in range(other.width):
                self.put(x + col, y + row, other.pixels[row][col])

    def mapped(self, function):
        out = Canvas(self.width, self.height)
        out.pixels = [[function(p) for p in row] for row in self.pixels]
        return out


def write_bmp(path, canvas, bits=24):
    width, height = canvas.width, canvas.height
    if bits == 8:
        palette = sorted({p for row in canvas.pixels for p in row})
        index = {c: i for i, c in enumerate(palette)}
        stride = (width + 3) & ~3
        table = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in palette)
        rows = [bytes(index[p] for p in row).ljust(stride, b"\0") for row in canvas.pixels]
    else:
        palette, stride, table = [], (width * 3 + 3) & ~3, b""
        rows = [b"".join(struct.pack("<BBB", b, g, r) for (r, g, b) in row).ljust(stride, b"\0") for row in canvas.pixels]
    data = b"".join(reversed(rows))
    offset = 14 + 40 + len(table)
    header = struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, len(data), 2835, 2835, len(palette), 0)
    with open(path, "wb") as out:
        out.write(header + info + table + data)


# Toolbar and tree images, 16 x 16 each on white (the transparent colour).

def page_icon(c, x):
    c.rect(x + 3, 1, x + 13, 15, PAPER)
    c.frame(x + 3, 1, x + 13, 15, GREY)
    for i, colour in enumerate([BLUE, RED, GREEN, BLUE]):
        c.rect(x + 5, 4 + i * 3, x + 11 - (i % 2) * 2, 5 + i * 3, colour)


def console_icon(c, x):
    c.rect(x + 1, 2, x + 15, 14, BLACK)
    c.rect(x + 1, 2, x + 15, 4, NAVY)
    c.line(x + 3.5, 6, x + 6.5, 8.5, 1.4, GREEN)
    c.line(x + 6.5, 8.5, x + 3.5, 11, 1.4, GREEN)
    c.rect(x + 8, 11, x + 12, 12, GREEN)


def tools_icon(c, x):
    c.rect(x + 1, 6, x + 15, 14, ORANGE)
    c.frame(x + 1, 6, x + 15, 14, DARK_RED)
    c.frame(x + 5, 3, x + 11, 7, GREY)
    c.rect(x + 7, 9, x + 9, 11, YELLOW)


def gear_icon(c, x):
    c.disc(x + 8, 8, 6, GREY)
    c.disc(x + 8, 8, 2.5, WHITE)


def clear_icon(c, x):
    console_icon(c, x)
    c.line(x + 9, 7, x + 15, 13, 2, RED)
    c.line(x + 15, 7, x + 9, 13, 2, RED)


def dot_icon(colour):
    return lambda c, x: c.disc(x + 8, 8, 5, colour)


def four_dots(c, x):
    for (cx, cy), colour in zip([(4.5, 4.5), (11.5, 4.5), (4.5, 11.5), (11.5, 11.5)], [RED, GREEN, BLUE, YELLOW]):
        c.disc(x + cx, cy, 3.2, colour)


def strip(icons):
    c = Canvas(16 * len(icons), 16)
    for i, icon in enumerate(icons):
        icon(c, 16 * i)
    return c


def grey(p):
    if p == WHITE:
        return p
    v = (p[0] * 30 + p[1] * 59 + p[2] * 11) // 100
    v = 96 + v // 2
    return (v, v, v)


def brighter(p):
    return p if p == WHITE else tuple(min(255, v + 40) for v in p)


def error_sign(c, x):
    c.disc(x + 7, 9, 6, RED)
    c.line(x + 4.5, 6.5, x + 9.5, 11.5, 1.6, WHITE)
    c.line(x + 9.5, 6.5, x + 4.5, 11.5, 1.6, WHITE)


def tree_images():
    c = Canvas(48, 16)
    for i in range(3):
        error_sign(c, 16 * i)
    for i, minus in enumerate([False, True]):
        x = 16 * i + 10
        c.rect(x, 0, x + 6, 6, WHITE)
        c.frame(x, 0, x + 6, 6, BLACK)
        c.rect(x + 1, 2, x + 5, 3, BLACK)
        if not minus:
            c.rect(x + 2, 1, x + 3, 5, BLACK)
    c.polygon([(42, 10), (47, 13), (42, 16)], BLUE)
    return c


# Console level icons, 31 x 14, the picture in the first 14 columns.

def level_icon(draw):
    c = Canvas(31, 14)
    draw(c)
    return c


def log_picture(c):
    for i in range(4):
        c.rect(1, 2 + i * 3, 10 - (i % 2) * 3, 3 + i * 3, GREY)
    c.line(8, 11, 13, 4, 2, ORANGE)


def debug_picture(c):
    c.disc(6, 8, 4.5, GREEN)
    c.rect(5, 4, 7, 12, (0, 110, 40))
    for y in (5, 8, 11):
        c.rect(0, y, 2, y + 1, BLACK)
        c.rect(10, y, 12, y + 1, BLACK)
    c.line(10, 12, 13, 3, 1.6, ORANGE)


def info_picture(c):
    c.disc(7, 7, 6.5, BLUE)
    c.rect(6, 3, 8, 5, WHITE)
    c.rect(6, 6, 8, 11, WHITE)


def warn_picture(c):
    c.polygon([(7, 0.5), (13.5, 13), (0.5, 13)], YELLOW)
    c.rect(6, 4, 8, 9, BLACK)
    c.rect(6, 10, 8, 12, BLACK)


def error_picture(c):
    points = [(7 + 6.6 * math.cos(math.pi / 8 + i * math.pi / 4), 7 + 6.6 * math.sin(math.pi / 8 + i * math.pi / 4)) for i in range(8)]
    c.polygon(points, RED)
    c.line(4.5, 4.5, 9.5, 9.5, 1.8, WHITE)
    c.line(9.5, 4.5, 4.5, 9.5, 1.8, WHITE)


def assert_picture(c):
    c.disc(7, 7, 5, RED)


def clock_picture(c):
    c.disc(7, 7, 6.5, BLACK)
    c.disc(7, 7, 5.3, WHITE)
    c.line(7, 7, 7, 3, 1.4, BLACK)
    c.line(7, 7, 10, 8, 1.4, BLACK)


def sigma_picture(c):
    c.rect(2, 1, 12, 3, BLACK)
    c.rect(2, 11, 12, 13, BLACK)
    c.line(3, 2, 7.5, 7, 2, BLACK)
    c.line(7.5, 7, 3, 12, 2, BLACK)


def markup_picture(c):
    c.rect(1, 0, 13, 14, PAPER)
    c.frame(1, 0, 13, 14, GREY)
    c.line(6, 4, 3.5, 7, 1.3, BLUE)
    c.line(3.5, 7, 6, 10, 1.3, BLUE)
    c.line(8, 4, 10.5, 7, 1.3, BLUE)
    c.line(10.5, 7, 8, 10, 1.3, BLUE)


def close_frames():
    c = Canvas(42, 14)
    for i, colour in enumerate([(235, 40, 40), (120, 0, 0), (180, 20, 20)]):
        c.rect(14 * i, 0, 14 * i + 14, 14, colour)
        c.line(14 * i + 3.5, 3.5, 14 * i + 10.5, 10.5, 2, WHITE)
        c.line(14 * i + 10.5, 3.5, 14 * i + 3.5, 10.5, 2, WHITE)
    return c


def prompt_arrow():
    c = Canvas(16, 16)
    c.polygon([(3, 3), (13, 8), (3, 13), (6, 8)], GREEN)
    return c


def logo():
    c = Canvas(265, 50)
    c.disc(25, 25, 20, NAVY)
    c.disc(25, 25, 12, WHITE)
    c.disc(25, 25, 6, ORANGE)
    c.text(56, 8, "OMBRIX", NAVY, 4)
    c.text(58, 40, "SCRIPT CONSOLE AND ERRORS", GREY, 1)
    return c


def status(colours):
    c = Canvas(40, 39)
    for i, colour in enumerate(colours):
        c.disc(20, 6 + i * 13, 5.5, colour)
        c.frame(13, i * 13, 27, i * 13 + 13, GREY)
    return c


def tools_picture():
    c = Canvas(767, 378, (245, 247, 252))
    c.rect(0, 0, 767, 70, NAVY)
    # Centred in the band: 26 letters of 24 pixels.
    c.text(72, 21, "MORE WEB DEVELOPMENT TOOLS", WHITE, 4)
    cards = [("CONSOLE", console_icon), ("SOURCE", page_icon), ("TOOLS", tools_icon)]
    for i, (title, icon) in enumerate(cards):
        x = 40 + i * 240
        c.rect(x, 100, x + 200, 320, WHITE)
        c.frame(x, 100, x + 200, 320, LIGHT)
        small = Canvas(16, 16)
        icon(small, 0)
        for row in range(16):
            for col in range(16):
                c.rect(x + 52 + col * 6, 120 + row * 6, x + 58 + col * 6, 126 + row * 6, small.pixels[row][col])
        c.text(x + 100 - len(title) * 9, 260, title, NAVY, 3)
    c.text(230, 345, "CLICK TO VISIT THE WEB SITE", BLUE, 2)
    return c


def bitmaps():
    main_icons = [page_icon, console_icon, tools_icon, gear_icon, clear_icon,
                  dot_icon(RED), dot_icon(GREEN), dot_icon(BLUE), dot_icon(YELLOW),
                  dot_icon(ORANGE), dot_icon(NAVY), dot_icon(GREY)]
    main = strip(main_icons)
    main_wide = Canvas(194, 16)
    main_wide.blit(main, 0, 0)
    product = strip([four_dots] * 4)
    separator = Canvas(1380, 1, (221, 221, 221))
    return [
        ("product_normal.bmp", product, 24), ("product_hot.bmp", product, 24), ("product_disabled.bmp", product, 24),
        ("toolbar_normal.bmp", main_wide, 24), ("toolbar_hot.bmp", main_wide.mapped(brighter), 24),
        ("toolbar_disabled.bmp", main_wide.mapped(grey), 24),
        ("prompt_arrow.bmp", prompt_arrow(), 24), ("close_button.bmp", close_frames(), 24),
        ("error_tree.bmp", tree_images(), 24), ("separator.bmp", separator, 8),
        ("level_warn.bmp", level_icon(warn_picture), 24), ("level_error.bmp", level_icon(error_picture), 24),
        ("level_info.bmp", level_icon(info_picture), 24), ("level_log.bmp", level_icon(log_picture), 24),
        ("level_debug.bmp", level_icon(debug_picture), 24), ("level_timer.bmp", level_icon(clock_picture), 24),
        ("level_count.bmp", level_icon(sigma_picture), 24), ("level_markup.bmp", level_icon(markup_picture), 24),
        ("level_assert.bmp", level_icon(assert_picture), 24), ("more_tools.bmp", tools_picture(), 24),
        ("status_fine.bmp", status([GREEN, GREEN, GREEN]), 24), ("status_partial.bmp", status([GREEN, YELLOW, RED]), 24),
        ("status_failed.bmp", status([RED, RED, RED]), 24), ("logo.bmp", logo(), 24),
    ]


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "addon", "res")
    os.makedirs(folder, exist_ok=True)
    for name, canvas, bits in bitmaps():
        write_bmp(os.path.join(folder, name), canvas, bits)


if __name__ == "__main__":
    main()
