"""Pictures of the game table: wood, felt, ivory and brass, drawn from fixed seeds."""

import math

import numpy as np
from PIL import Image, ImageDraw, ImageFilter, ImageFont

SS = 4  # supersampling factor for shapes drawn with PIL

FONT_DIR = "/usr/share/fonts/truetype"
SANS_BOLD = f"{FONT_DIR}/liberation/LiberationSans-Bold.ttf"
SERIF_BOLD = f"{FONT_DIR}/liberation/LiberationSerif-Bold.ttf"
SERIF_BOLD_ITALIC = f"{FONT_DIR}/liberation/LiberationSerif-BoldItalic.ttf"

# The palette every picture draws from.
MAPLE_LIGHT = (231, 196, 140)
MAPLE_DARK = (196, 150, 92)
WALNUT_LIGHT = (122, 78, 46)
WALNUT_DARK = (62, 36, 20)
MAHOGANY_LIGHT = (150, 62, 40)
MAHOGANY_DARK = (84, 30, 20)
FELT = (38, 104, 66)
IVORY = (250, 243, 224)
IVORY_SHADE = (222, 208, 176)
PARCHMENT = (246, 234, 204)
BRASS_LIGHT = (252, 224, 140)
BRASS = (214, 164, 70)
BRASS_DARK = (122, 84, 26)
INK = (46, 28, 16)


def font(path, size):
    return ImageFont.truetype(path, int(round(size)))


# ---------------------------------------------------------------- textures


def smooth_noise(rng, w, h, cells_x, cells_y):
    """Value noise in 0..1: a coarse random grid blown up with bicubic smoothing."""
    grid = rng.random((max(2, cells_y) + 1, max(2, cells_x) + 1)).astype(np.float32)
    img = Image.fromarray(grid, mode="F").resize((w, h), Image.BICUBIC)
    return np.clip(np.asarray(img, dtype=np.float32), 0.0, 1.0)


def blur(a, sigma):
    """Gaussian blur of a 2-D float array (edges extended)."""
    r = max(1, int(3 * sigma))
    k = np.exp(-0.5 * (np.arange(-r, r + 1) / sigma) ** 2)
    k /= k.sum()
    p = np.pad(a, r, mode="edge")
    p = np.apply_along_axis(lambda v: np.convolve(v, k, mode="valid"), 0, p)
    p = np.apply_along_axis(lambda v: np.convolve(v, k, mode="valid"), 1, p)
    return p.astype(np.float32)


def mix(a, b, t):
    a = np.asarray(a, dtype=np.float32)
    b = np.asarray(b, dtype=np.float32)
    t = np.asarray(t, dtype=np.float32)[..., None]
    return a * (1.0 - t) + b * t


def wood(w, h, light, dark, seed, vertical=False, ring=14.0, figure=1.0):
    """Planed wood: growth rings bent by slow noise plus fine straight fibres."""
    if vertical:
        return np.transpose(wood(h, w, light, dark, seed, False, ring, figure), (1, 0, 2))
    rng = np.random.default_rng(seed)
    y = np.arange(h, dtype=np.float32)[:, None]
    bend = smooth_noise(rng, w, h, w // 90 + 2, h // 30 + 2) * 22.0 * figure
    bend += smooth_noise(rng, w, h, w // 25 + 2, h // 10 + 2) * 5.0 * figure
    rings = 0.5 + 0.5 * np.sin(2.0 * math.pi * (y + bend) / ring)
    rings = rings**2.2
    fibres = smooth_noise(rng, w, h, w // 70 + 2, h)
    pores = rng.random((h, w)).astype(np.float32)
    pores = (pores > 0.985).astype(np.float32) * smooth_noise(rng, w, h, 3, 3)
    cloud = smooth_noise(rng, w, h, w // 160 + 2, h // 60 + 2)
    t = 0.42 * rings + 0.28 * fibres + 0.2 * cloud + 0.25 * pores
    return mix(light, dark, np.clip(t, 0.0, 1.0))


def felt(w, h, base, seed):
    """Felt: fine fuzz over a gentle mottle."""
    rng = np.random.default_rng(seed)
    fuzz = rng.normal(0.0, 1.0, (h, w)).astype(np.float32)
    fuzz = blur(fuzz, 0.6)
    mottle = smooth_noise(rng, w, h, w // 40 + 2, h // 40 + 2) - 0.5
    shade = 1.0 + 0.09 * fuzz + 0.08 * mottle
    return np.asarray(base, dtype=np.float32)[None, None, :] * shade[..., None]


def vignette(arr, strength=0.25, power=2.0):
    h, w = arr.shape[:2]
    y = (np.arange(h, dtype=np.float32)[:, None] - (h - 1) / 2) / (h / 2)
    x = (np.arange(w, dtype=np.float32)[None, :] - (w - 1) / 2) / (w / 2)
    d = np.clip(np.sqrt(x * x + y * y) / math.sqrt(2), 0, 1) ** power
    return arr * (1.0 - strength * d)[..., None]


def to_image(arr):
    return Image.fromarray(np.clip(arr + 0.5, 0, 255).astype(np.uint8), "RGB")


# ---------------------------------------------------------------- shading helpers


def rounded_mask(w, h, radius, inset=0.0):
    """An antialiased rounded rectangle as an 'L' mask."""
    big = Image.new("L", (w * SS, h * SS), 0)
    d = ImageDraw.Draw(big)
    d.rounded_rectangle(
        (inset * SS, inset * SS, (w - inset) * SS - 1, (h - inset) * SS - 1),
        radius=radius * SS,
        fill=255,
    )
    return big.resize((w, h), Image.LANCZOS)


def bevel(arr, mask, width, light=0.35, dark=0.35):
    """Lights the upper-left inside edge of a mask and darkens the lower-right one."""
    m = np.asarray(mask, dtype=np.float32) / 255.0
    blur = np.asarray(mask.filter(ImageFilter.GaussianBlur(width)), dtype=np.float32) / 255.0
    dy, dx = np.gradient(blur)
    lit = -(dx + dy)  # positive where the edge faces the top-left light
    lit = lit / (np.abs(lit).max() + 1e-6)
    gain = 1.0 + np.where(lit > 0, light * lit, dark * lit) * m
    return arr * gain[..., None]


def inner_shadow(arr, mask, radius, offset=(2, 2), strength=0.55):
    """A shadow cast inside a recess by its upper-left rim."""
    h, w = arr.shape[:2]
    outside = Image.eval(mask, lambda v: 255 - v)
    shifted = Image.new("L", (w, h), 255)
    shifted.paste(outside, offset)
    shade = np.asarray(shifted.filter(ImageFilter.GaussianBlur(radius)), dtype=np.float32) / 255
    m = np.asarray(mask, dtype=np.float32) / 255.0
    return arr * (1.0 - strength * shade * m)[..., None]


def drop_shadow(arr, box, radius, soften, offset=(2, 3), strength=0.45):
    """Darkens the ground under a raised rectangle."""
    h, w = arr.shape[:2]
    sh = Image.new("L", (w, h), 0)
    x0, y0, x1, y1 = box
    ImageDraw.Draw(sh).rounded_rectangle(
        (x0 + offset[0], y0 + offset[1], x1 + offset[0], y1 + offset[1]), radius=radius, fill=255
    )
    s = np.asarray(sh.filter(ImageFilter.GaussianBlur(soften)), dtype=np.float32) / 255.0
    # Only the ground around the box darkens: the box itself covers the rest, and a
    # window that leaves the box out still shows plain wood.
    inside = Image.new("L", (w, h), 0)
    ImageDraw.Draw(inside).rounded_rectangle(box, radius=radius, fill=255)
    s = s * (1.0 - np.asarray(inside, dtype=np.float32) / 255.0)
    return arr * (1.0 - strength * s)[..., None]


def composite(base, top, mask):
    m = np.asarray(mask, dtype=np.float32)[..., None] / 255.0
    return base * (1.0 - m) + top * m


def rgba(arr, mask):
    img = to_image(arr).convert("RGBA")
    img.putalpha(mask)
    return img


def vertical_gradient(w, h, top, bottom, curve=1.0):
    t = (np.arange(h, dtype=np.float32) / max(1, h - 1)) ** curve
    col = mix(top, bottom, t)  # h x 3
    return np.repeat(col[:, None, :], w, axis=1)


def text_layer(w, h, text, fnt, xy, anchor="mm"):
    """Text as an antialiased 'L' mask drawn at SS times the size and reduced."""
    big = Image.new("L", (w * SS, h * SS), 0)
    ImageDraw.Draw(big).text((xy[0] * SS, xy[1] * SS), text, font=fnt, fill=255, anchor=anchor)
    return big.resize((w, h), Image.LANCZOS)


def paint(arr, mask, colour, alpha=1.0):
    m = np.asarray(mask, dtype=np.float32)[..., None] / 255.0 * alpha
    return arr * (1.0 - m) + np.asarray(colour, dtype=np.float32) * m


def shift_mask(mask, dx, dy):
    out = Image.new("L", mask.size, 0)
    out.paste(mask, (dx, dy))
    return out


def engrave(arr, mask, depth=0.45, highlight=0.35):
    """Cuts a mask into a surface: dark inside, a light lip below-right."""
    lip = np.asarray(shift_mask(mask, 1, 1), dtype=np.float32) / 255.0
    inner = np.asarray(mask, dtype=np.float32) / 255.0
    arr = arr * (1.0 + highlight * np.clip(lip - inner, 0, 1))[..., None]
    return arr * (1.0 - depth * inner)[..., None]


# ---------------------------------------------------------------- board art

SEAT_TOPS = [37, 84, 125, 166, 207, 251]
MARK_TOPS = [53, 100, 140, 183, 224, 268]


def board_background():
    w, h = 702, 502
    arr = np.zeros((h, w, 3), np.float32)
    # Planks of honey maple, each cut from its own board.
    seams = [0, 96, 188, 262, 340, 420, h]
    for i in range(len(seams) - 1):
        y0, y1 = seams[i], seams[i + 1]
        plank = wood(w, y1 - y0, MAPLE_LIGHT, MAPLE_DARK, seed=100 + i, ring=17.0 + 3 * (i % 3))
        plank *= 1.0 + 0.035 * ((i * 37) % 5 - 2)
        arr[y0:y1] = plank
        if y0 > 0:
            arr[y0 - 1] *= 0.62
            arr[y0] *= 1.10
    arr = vignette(arr, 0.12, 2.5)

    # The seat rows sit on an inlaid parchment card.
    card = (6, 22, 184, 297)
    arr = drop_shadow(arr, card, 7, 2.5, (1, 2), 0.35)
    cmask = Image.new("L", (w, h), 0)
    ImageDraw.Draw(cmask).rounded_rectangle(card, radius=7, fill=255)
    cmask = cmask.filter(ImageFilter.GaussianBlur(0.5))
    rng = np.random.default_rng(7)
    paper = np.asarray(PARCHMENT, np.float32)[None, None, :] * (
        1.0
        - 0.06 * smooth_noise(rng, w, h, 30, 30)[..., None]
        - 0.025 * rng.random((h, w)).astype(np.float32)[..., None]
    )
    arr = composite(arr, paper, cmask)
    arr = inner_shadow(arr, cmask, 1.5, (1, 1), 0.25)
    # Gentle rules between the seats, under each seat's marks.
    lines = Image.new("L", (w, h), 0)
    ld = ImageDraw.Draw(lines)
    for y in (77, 120, 161, 203, 246):
        ld.line((14, y, 176, y), fill=255)
    arr = engrave(arr, lines, 0.18, 0.5)
    # A thin brass line around the card.
    border = Image.new("L", (w, h), 0)
    ImageDraw.Draw(border).rounded_rectangle(
        (card[0] + 3, card[1] + 3, card[2] - 3, card[3] - 3), radius=5, outline=255
    )
    arr = paint(arr, border, BRASS, 0.55)

    # The dice panel and the tile box are raised above the table.
    arr = drop_shadow(arr, (186, 8, 690, 128), 8, 3.0, (2, 3), 0.45)
    arr = drop_shadow(arr, (187, 128, 689, 247), 6, 3.0, (2, 3), 0.45)
    # A walnut frame around the whole table.
    frame = Image.new("L", (w, h), 255)
    ImageDraw.Draw(frame).rectangle((4, 4, w - 5, h - 5), fill=0)
    walnut = wood(w, h, WALNUT_LIGHT, WALNUT_DARK, seed=150, ring=9.0)
    arr = composite(arr, walnut, frame)
    arr = bevel(arr, Image.eval(frame, lambda v: 255 - v), 1.2, 0.0, 0.6)
    edge = Image.new("L", (w, h), 0)
    ImageDraw.Draw(edge).rectangle((0, 0, w - 1, h - 1), outline=255)
    arr = paint(arr, edge, (30, 16, 8), 0.8)
    return to_image(arr)


def side_wood():
    """Behind every side window: planks of dark walnut, big enough to cover the largest
    window at its first size; the windows scale it to cover them whole. Light text stands
    on it with a WCAG contrast of at least 6, and every darker grain only adds to that."""
    w, h = 720, 640
    arr = np.zeros((h, w, 3), np.float32)
    seams = [0, 104, 200, 312, 410, 520, h]
    for i in range(len(seams) - 1):
        y0, y1 = seams[i], seams[i + 1]
        plank = wood(w, y1 - y0, (112, 72, 42), (58, 34, 18), seed=900 + i, ring=13.0 + 2 * (i % 3))
        plank *= 1.0 + 0.03 * ((i * 41) % 5 - 2)
        arr[y0:y1] = plank
        if y0 > 0:
            arr[y0 - 1] *= 0.6
            arr[y0] *= 1.08
    return to_image(vignette(arr, 0.18, 2.2))


def tile_positions():
    return [194, 249, 304, 359, 414, 469, 524, 579, 635]


def tiles_board():
    w, h = 503, 120
    arr = wood(w, h, WALNUT_LIGHT, WALNUT_DARK, seed=210, ring=10.0)
    # The well the tiles stand in.
    well = Image.new("L", (w, h), 0)
    ImageDraw.Draw(well).rectangle((3, 0, w - 4, 92), fill=255)
    arr = paint(arr, well, (34, 20, 11), 0.85)
    arr = inner_shadow(arr, well, 2.0, (0, 3), 0.6)
    # A lighter rail below carrying the numbers, so a covered tile is still known.
    rail = Image.new("L", (w, h), 0)
    ImageDraw.Draw(rail).rounded_rectangle((2, 94, w - 3, h - 3), radius=4, fill=255)
    mahog = wood(w, h, MAHOGANY_LIGHT, MAHOGANY_DARK, seed=211, ring=12.0)
    arr = composite(arr, mahog, rail)
    arr = bevel(arr, rail, 1.5, 0.45, 0.5)
    fnt = font(SERIF_BOLD, 14 * SS)
    for n, left in enumerate(tile_positions(), start=1):
        x = left - 187 + 24
        plate = Image.new("L", (w, h), 0)
        ImageDraw.Draw(plate).rounded_rectangle((x - 11, 98, x + 11, 114), radius=4, fill=255)
        brass = vertical_gradient(w, h, BRASS_LIGHT, BRASS_DARK, 1.3)
        arr = drop_shadow(arr, (x - 11, 98, x + 11, 114), 4, 1.0, (1, 1), 0.5)
        arr = composite(arr, brass, plate)
        arr = bevel(arr, plate, 0.8, 0.5, 0.45)
        digit = text_layer(w, h, str(n), fnt, (x, 106.5))
        arr = paint(arr, shift_mask(digit, 1, 1), BRASS_LIGHT, 0.7)
        arr = paint(arr, digit, (58, 34, 10), 0.92)
    # The tiles cast a soft shadow onto the rail.
    shade = np.zeros((h, w), np.float32)
    for y in range(93, 100):
        shade[y] = 0.45 * (1 - (y - 93) / 7)
    arr = arr * (1 - shade[..., None])
    edge = Image.new("L", (w, h), 0)
    ImageDraw.Draw(edge).rectangle((0, 0, w - 1, h - 1), outline=255)
    arr = paint(arr, edge, (24, 12, 6), 0.7)
    return to_image(arr)


def tile_strip(n):
    """Five frames of 48 by 91: the number, then a walnut cover sliding down over it."""
    fw, h = 48, 91
    frames = []
    face_mask = rounded_mask(fw, h, 5, inset=1.0)
    ivory = vertical_gradient(fw, h, IVORY, IVORY_SHADE, 1.4)
    rng = np.random.default_rng(300 + n)
    ivory = ivory * (1.0 - 0.03 * smooth_noise(rng, fw, h, 6, 12))[..., None]
    ivory = bevel(ivory, face_mask, 1.6, 0.25, 0.4)
    digit = text_layer(fw, h, str(n), font(SERIF_BOLD, 44 * SS), (fw / 2, h / 2 + 1))
    face = paint(ivory, shift_mask(digit, 1, 1), (255, 255, 255), 0.7)
    face = paint(face, digit, INK)
    # Small brass pins at the top and foot of the face.
    for cy in (8, h - 9):
        pin = Image.new("L", (fw, h), 0)
        ImageDraw.Draw(pin).ellipse((fw / 2 - 2.5, cy - 2.5, fw / 2 + 2.5, cy + 2.5), fill=255)
        face = paint(face, pin, BRASS_DARK)
        hl = Image.new("L", (fw, h), 0)
        ImageDraw.Draw(hl).ellipse((fw / 2 - 1.5, cy - 1.5, fw / 2 + 0.5, cy + 0.5), fill=255)
        face = paint(face, hl, BRASS_LIGHT)
    back = np.zeros((h, fw, 3), np.float32) + np.asarray((34, 20, 11), np.float32)
    face = composite(back, face, face_mask)

    cover_wood = wood(fw, h, MAHOGANY_LIGHT, MAHOGANY_DARK, seed=400 + n, vertical=True, ring=7.0)
    for k in range(5):
        depth = round(h * k / 4)
        arr = face.copy()
        if depth > 0:
            # The cover's shadow falls on the face just under its leading edge.
            for i in range(6):
                y = depth + i
                if y < h:
                    arr[y] *= 1.0 - 0.5 * (1 - i / 6)
            cover = cover_wood[h - depth :].copy()  # the cover's foot leads
            cmask = rounded_mask(fw, depth, 5, inset=1.0)
            lit = bevel(cover, cmask, 1.5, 0.35, 0.55)
            # Grooves across the slat, like a roll-top.
            for gy in range(depth - 1, 0, -10):
                lit[max(0, gy - 1)] *= 0.78
                if gy < depth:
                    lit[gy] *= 1.12
            # A brass pull at the leading edge.
            pull = Image.new("L", (fw, depth), 0)
            pd = ImageDraw.Draw(pull)
            py = depth - 7
            if py > 2:
                pd.rounded_rectangle((fw / 2 - 8, py - 2, fw / 2 + 8, py + 2), radius=2, fill=255)
                lit = paint(lit, shift_mask(pull, 0, 1), (30, 12, 6), 0.6)
                lit = paint(lit, pull, BRASS)
                top = Image.new("L", (fw, depth), 0)
                ImageDraw.Draw(top).line((fw / 2 - 7, py - 1, fw / 2 + 7, py - 1), fill=255)
                lit = paint(lit, top, BRASS_LIGHT, 0.9)
            arr[:depth] = composite(arr[:depth], lit, cmask)
        frames.append(arr)
    return to_image(np.concatenate(frames, axis=1))


def dice_panel():
    w, h = 505, 121
    outer = rounded_mask(w, h, 10)
    arr = wood(w, h, WALNUT_LIGHT, WALNUT_DARK, seed=500, ring=9.0)
    arr = bevel(arr, outer, 2.0, 0.5, 0.5)
    # The felt tray the dice are thrown on.
    tray = Image.new("L", (w, h), 0)
    ImageDraw.Draw(tray).rounded_rectangle((7, 7, w - 8, 86), radius=6, fill=255)
    cloth = vignette(felt(w, h, FELT, 501), 0.35, 1.6)
    arr = composite(arr, cloth, tray)
    arr = inner_shadow(arr, tray, 3.0, (2, 3), 0.6)
    # A parchment strip below for the news of the game.
    strip = Image.new("L", (w, h), 0)
    ImageDraw.Draw(strip).rounded_rectangle((7, 89, w - 8, h - 8), radius=4, fill=255)
    rng = np.random.default_rng(502)
    paper = np.asarray(PARCHMENT, np.float32)[None, None, :] * (
        1.0 - 0.05 * smooth_noise(rng, w, h, 40, 4)[..., None]
    )
    arr = composite(arr, paper, strip)
    arr = inner_shadow(arr, strip, 1.2, (1, 1), 0.35)
    edge = Image.new("L", (w, h), 0)
    ImageDraw.Draw(edge).rounded_rectangle((0, 0, w - 1, h - 1), radius=10, outline=255)
    arr = paint(arr, edge, (24, 12, 6), 0.7)
    return rgba(arr, outer)


# ---------------------------------------------------------------- small pieces

PIPS = {
    0: [],
    1: [(0.5, 0.5)],
    2: [(0.27, 0.27), (0.73, 0.73)],
    3: [(0.27, 0.27), (0.5, 0.5), (0.73, 0.73)],
    4: [(0.27, 0.27), (0.73, 0.27), (0.27, 0.73), (0.73, 0.73)],
    5: [(0.27, 0.27), (0.73, 0.27), (0.5, 0.5), (0.27, 0.73), (0.73, 0.73)],
    6: [(0.27, 0.25), (0.73, 0.25), (0.27, 0.5), (0.73, 0.5), (0.27, 0.75), (0.73, 0.75)],
}


def die(k, size=32):
    body = rounded_mask(size, size, 7 * size / 32, inset=1.0)
    arr = vertical_gradient(size, size, (255, 252, 242), (226, 214, 186), 1.2)
    arr = bevel(arr, body, 2.2 * size / 32, 0.2, 0.6)
    r = (3.3 if k != 1 else 4.4) * size / 32
    for px, py in PIPS[k]:
        cx, cy = 1 + px * (size - 2), 1 + py * (size - 2)
        pip = Image.new("L", (size * SS, size * SS), 0)
        ImageDraw.Draw(pip).ellipse(((cx - r) * SS, (cy - r) * SS, (cx + r) * SS, (cy + r) * SS), fill=255)
        pip = pip.resize((size, size), Image.LANCZOS)
        colour = (176, 28, 28) if k == 1 else (30, 22, 18)
        arr = paint(arr, shift_mask(pip, 1, 1), (255, 255, 255), 0.8)
        arr = paint(arr, pip, colour)
    outline = Image.new("L", (size * SS, size * SS), 0)
    ImageDraw.Draw(outline).rounded_rectangle(
        (SS, SS, (size - 1) * SS - 1, (size - 1) * SS - 1), radius=7 * size / 32 * SS, outline=255, width=SS
    )
    arr = paint(arr, outline.resize((size, size), Image.LANCZOS), (96, 74, 50), 0.85)
    return rgba(arr, body)


def mark(colour, light):
    """A small pawn, the token a seat earns for a won round."""
    w, h = 11, 15
    big = Image.new("L", (w * SS, h * SS), 0)
    d = ImageDraw.Draw(big)
    s = SS
    d.ellipse((2.6 * s, 0.4 * s, 8.4 * s, 6.2 * s), fill=255)  # head
    d.polygon([(3.4 * s, 5.0 * s), (7.6 * s, 5.0 * s), (9.3 * s, 12.4 * s), (1.7 * s, 12.4 * s)], fill=255)
    d.rounded_rectangle((0.3 * s, 11.4 * s, 10.7 * s, 14.6 * s), radius=1.3 * s, fill=255)
    shape = big.resize((w, h), Image.LANCZOS)
    x = np.arange(w, dtype=np.float32)[None, :] / (w - 1)
    y = np.arange(h, dtype=np.float32)[:, None] / (h - 1)
    t = np.clip(0.25 + 0.9 * x - 0.3 * (1 - y), 0, 1)
    arr = mix(light, colour, np.broadcast_to(t, (h, w)))
    shine = Image.new("L", (w * SS, h * SS), 0)
    ImageDraw.Draw(shine).ellipse((3.8 * s, 1.4 * s, 5.6 * s, 3.2 * s), fill=255)
    arr = paint(arr, shine.resize((w, h), Image.LANCZOS), (255, 255, 240), 0.85)
    # A dark rim keeps the pawn clear on light and dark ground alike.
    rim = np.asarray(shape, np.float32) / 255
    core = np.asarray(shape.filter(ImageFilter.MinFilter(3)), np.float32) / 255
    edge = np.clip(rim - core, 0, 1)[..., None]
    arr = arr * (1 - 0.55 * edge) + np.asarray((28, 24, 8), np.float32) * 0.55 * edge
    return rgba(arr, shape)


def eyes():
    """Two eyes glancing to the right, at the table: the seat only watches."""
    w, h = 29, 10
    s = SS
    arr = np.zeros((h, w, 3), np.float32)
    alpha = np.zeros((h, w), np.float32)
    for x0 in (0.5, 15.5):
        box = (x0 * s, 0.5 * s, (x0 + 13) * s, 9.5 * s)
        white = Image.new("L", (w * s, h * s), 0)
        ImageDraw.Draw(white).ellipse(box, fill=255)
        white = white.resize((w, h), Image.LANCZOS)
        eye = vertical_gradient(w, h, (255, 255, 255), (206, 206, 216), 1.0)
        cx = x0 + 8.8
        for r, colour in ((3.6, (86, 60, 30)), (1.9, (10, 8, 6))):
            disc = Image.new("L", (w * s, h * s), 0)
            ImageDraw.Draw(disc).ellipse(((cx - r) * s, (5 - r) * s, (cx + r) * s, (5 + r) * s), fill=255)
            eye = paint(eye, disc.resize((w, h), Image.LANCZOS), colour)
        glint = Image.new("L", (w * s, h * s), 0)
        ImageDraw.Draw(glint).ellipse(((cx - 1.9) * s, 2.4 * s, (cx - 0.5) * s, 3.8 * s), fill=255)
        eye = paint(eye, glint.resize((w, h), Image.LANCZOS), (255, 255, 255))
        ring = Image.new("L", (w * s, h * s), 0)
        ImageDraw.Draw(ring).ellipse(box, outline=255, width=int(1.1 * s))
        # A heavier upper lid line.
        ImageDraw.Draw(ring).arc(box, 195, 345, fill=255, width=int(1.8 * s))
        eye = paint(eye, ring.resize((w, h), Image.LANCZOS), (34, 22, 12))
        m = np.asarray(white, np.float32)[..., None] / 255
        arr = arr * (1 - m) + eye * m
        alpha = np.maximum(alpha, m[..., 0])
    return rgba(arr, Image.fromarray((alpha * 255 + 0.5).astype(np.uint8), "L"))


def turn_marker():
    w = h = 16
    s = SS
    big = Image.new("L", (w * s, h * s), 0)
    pts = [(1.0, 4.5), (8.0, 4.5), (8.0, 1.0), (15.2, 8.0), (8.0, 15.0), (8.0, 11.5), (1.0, 11.5)]
    ImageDraw.Draw(big).polygon([(x * s, y * s) for x, y in pts], fill=255)
    shape = big.resize((w, h), Image.LANCZOS)
    arr = vertical_gradient(w, h, (250, 120, 70), (160, 26, 16), 1.0)
    arr = bevel(arr, shape, 1.0, 0.5, 0.4)
    rim = np.asarray(shape, np.float32) / 255
    core = np.asarray(shape.filter(ImageFilter.MinFilter(3)), np.float32) / 255
    edge = np.clip(rim - core, 0, 1)[..., None]
    arr = arr * (1 - 0.8 * edge) + np.asarray((70, 14, 8), np.float32) * 0.8 * edge
    return rgba(arr, shape)


def brass_button(w, h, label, size=12.5, dark=False):
    body = rounded_mask(w, h, 5, inset=0.5)
    if dark:
        arr = wood(w, h, WALNUT_LIGHT, WALNUT_DARK, seed=600 + w, ring=6.0)
        arr = arr * vertical_gradient(w, h, (1.25,) * 3, (0.85,) * 3, 1.0)
    else:
        arr = vertical_gradient(w, h, BRASS_LIGHT, BRASS, 0.8)
        sheen = np.zeros((h, w), np.float32)
        sheen[: h // 2] = 0.18
        arr = arr * (1 + sheen[..., None])
    arr = bevel(arr, body, 1.2, 0.45, 0.55)
    outline = Image.new("L", (w * SS, h * SS), 0)
    ImageDraw.Draw(outline).rounded_rectangle(
        (SS // 2, SS // 2, w * SS - SS // 2 - 1, h * SS - SS // 2 - 1), radius=5 * SS, outline=255, width=SS
    )
    arr = paint(arr, outline.resize((w, h), Image.LANCZOS), BRASS_DARK if not dark else (20, 10, 4))
    if label is not None:
        text = text_layer(w, h, label, font(SANS_BOLD, size * SS), (w / 2, h / 2 + 0.5))
        if dark:
            arr = paint(arr, shift_mask(text, 1, 1), (0, 0, 0), 0.6)
            arr = paint(arr, text, IVORY)
        else:
            arr = paint(arr, shift_mask(text, 0, 1), (255, 246, 200), 0.8)
            arr = paint(arr, text, INK)
    return arr, body


def button(label):
    arr, body = brass_button(97, 19, label)
    return rgba(arr, body)


def brand():
    w, h = 285, 28
    body = rounded_mask(w, h, 7)
    arr = wood(w, h, WALNUT_LIGHT, WALNUT_DARK, seed=700, ring=8.0)
    arr = bevel(arr, body, 1.6, 0.45, 0.55)
    inlay = Image.new("L", (w * SS, h * SS), 0)
    ImageDraw.Draw(inlay).rounded_rectangle((3 * SS, 3 * SS, (w - 3) * SS, (h - 3) * SS), radius=5 * SS, outline=255, width=SS)
    arr = paint(arr, inlay.resize((w, h), Image.LANCZOS), BRASS, 0.8)
    word = text_layer(w, h, "Pellamy", font(SERIF_BOLD_ITALIC, 21 * SS), (w / 2, h / 2 + 0.5))
    gold = vertical_gradient(w, h, (255, 236, 160), (200, 140, 40), 1.0)
    arr = paint(arr, shift_mask(word, 1, 1), (14, 6, 2), 0.9)
    arr = composite(arr, gold, word)
    # A pair of small dice at each end.
    for cx, k in ((24, 5), (w - 24, 3)):
        d = np.asarray(die(k, 18).convert("RGBA"), np.float32)
        a = d[..., 3:4] / 255
        y0 = (h - 18) // 2
        arr[y0 : y0 + 18, cx - 9 : cx + 9] = arr[y0 : y0 + 18, cx - 9 : cx + 9] * (1 - a) + d[..., :3] * a
    return rgba(arr, body)


def about_banner():
    """The about window's banner: the name in gold on a walnut board with a felt tray."""
    w, h = 320, 96
    body = rounded_mask(w, h, 10)
    arr = wood(w, h, WALNUT_LIGHT, WALNUT_DARK, seed=710, ring=9.0)
    arr = bevel(arr, body, 2.0, 0.45, 0.55)
    tray = rounded_mask(w, h, 7, inset=9)
    arr = composite(arr, vignette(felt(w, h, FELT, 711), 0.45, 1.6), tray)
    arr = inner_shadow(arr, tray, 2.0, (2, 3), 0.6)
    inlay = Image.new("L", (w * SS, h * SS), 0)
    ImageDraw.Draw(inlay).rounded_rectangle((4 * SS, 4 * SS, (w - 4) * SS, (h - 4) * SS), radius=8 * SS, outline=255, width=SS)
    arr = paint(arr, inlay.resize((w, h), Image.LANCZOS), BRASS, 0.85)
    word = text_layer(w, h, "Pellamy", font(SERIF_BOLD_ITALIC, 46 * SS), (w / 2, 41))
    gold = vertical_gradient(w, h, (255, 240, 170), (196, 132, 34), 1.0)
    arr = paint(arr, shift_mask(word, 2, 2), (6, 20, 10), 0.8)
    arr = composite(arr, gold, word)
    motto = text_layer(w, h, "SHUT THE BOX  \u00b7  UP TO SIX PLAYERS", font(SANS_BOLD, 9.5 * SS), (w / 2, 74))
    arr = paint(arr, shift_mask(motto, 1, 1), (0, 0, 0), 0.6)
    arr = paint(arr, motto, IVORY, 0.92)
    img = rgba(arr, body)
    # Two dice thrown onto the felt at each side.
    for k, (x, y, angle) in ((6, (18, 20, 14)), (1, (42, 46, -8)), (4, (w - 50, 18, -12)), (2, (w - 72, 48, 9))):
        d = die(k, 26).rotate(angle, resample=Image.BICUBIC, expand=True)
        shadow = Image.new("RGBA", d.size, (0, 0, 0, 0))
        shadow.putalpha(d.getchannel("A").point(lambda v: v * 0.5).filter(ImageFilter.GaussianBlur(1.4)))
        img.alpha_composite(shadow, (x + 2, y + 3))
        img.alpha_composite(d, (x, y))
    return img


def phrase_button(n):
    w, h = 25, 19
    arr, body = brass_button(w, h, None, dark=True)
    s = SS
    if n < 10:
        bubble = Image.new("L", (w * s, h * s), 0)
        d = ImageDraw.Draw(bubble)
        d.rounded_rectangle((4 * s, 3 * s, 21 * s, 13 * s), radius=4 * s, fill=255)
        d.polygon([(7 * s, 12 * s), (11 * s, 12 * s), (6 * s, 16.5 * s)], fill=255)
        bubble = bubble.resize((w, h), Image.LANCZOS)
        arr = paint(arr, shift_mask(bubble, 1, 1), (0, 0, 0), 0.5)
        arr = paint(arr, bubble, IVORY)
        digit = text_layer(w, h, str(n), font(SANS_BOLD, 10 * s), (12.5, 8.3))
        arr = paint(arr, digit, INK)
    else:
        icon = Image.new("L", (w * s, h * s), 0)
        d = ImageDraw.Draw(icon)
        d.rectangle((5 * s, 7 * s, 8 * s, 12 * s), fill=255)
        d.polygon([(8 * s, 7 * s), (12.5 * s, 3.5 * s), (12.5 * s, 15.5 * s), (8 * s, 12 * s)], fill=255)
        for r in (3.2, 6.0):
            d.arc(((13 - r) * s, (9.5 - r) * s, (13 + r) * s, (9.5 + r) * s), -50, 50, fill=255, width=int(1.3 * s))
        icon = icon.resize((w, h), Image.LANCZOS)
        arr = paint(arr, shift_mask(icon, 1, 1), (0, 0, 0), 0.6)
        arr = paint(arr, icon, BRASS_LIGHT)
    return rgba(arr, body)


def icon(size=64):
    """The program's icon: two dice on a felt tray in a walnut frame, drawn at any size."""
    k = size / 64
    body = rounded_mask(size, size, 12 * k)
    arr = wood(size, size, WALNUT_LIGHT, WALNUT_DARK, seed=800, ring=7.0)
    arr = bevel(arr, body, 2.0 * k, 0.45, 0.55)
    tray = rounded_mask(size, size, 8 * k, inset=5 * k)
    arr = composite(arr, vignette(felt(size, size, FELT, 801), 0.4, 1.4), tray)
    arr = inner_shadow(arr, tray, 1.5 * k, (max(1, round(k)), max(1, round(2 * k))), 0.6)
    img = rgba(arr, body)
    for pips, (x, y, angle) in ((5, (8, 10, 12)), (3, (29, 27, -9))):
        d = die(pips, round(28 * k)).rotate(angle, resample=Image.BICUBIC, expand=True)
        shadow = Image.new("RGBA", d.size, (0, 0, 0, 0))
        shadow.putalpha(
            d.getchannel("A").point(lambda v: v * 0.45).filter(ImageFilter.GaussianBlur(1.2 * k))
        )
        img.alpha_composite(shadow, (round((x + 2) * k), round((y + 3) * k)))
        img.alpha_composite(d, (round(x * k), round(y * k)))
    return img


ICON_SIZES = (16, 32, 48, 64, 128, 256)


def icon_svg():
    """The icon as a scalable picture, drawn to the same plan as icon()."""
    def die_svg(pips, x, y, angle):
        size = 28
        r = (4.4 if pips == 1 else 3.3) * size / 32
        dots = "".join(
            f'<circle cx="{1 + px * (size - 2):.2f}" cy="{1 + py * (size - 2):.2f}" r="{r:.2f}" '
            f'fill="#1e1612"/>'
            for px, py in PIPS[pips]
        )
        return (
            f'<g transform="translate({x + size / 2} {y + size / 2}) rotate({-angle}) '
            f'translate({-size / 2} {-size / 2})">'
            f'<rect x="2" y="3" width="{size - 2}" height="{size - 2}" rx="6" fill="#000" '
            f'opacity="0.35"/>'
            f'<rect x="1" y="1" width="{size - 2}" height="{size - 2}" rx="6" fill="url(#ivory)" '
            f'stroke="#604a32" stroke-width="1"/>{dots}</g>'
        )

    return (
        '<?xml version="1.0" encoding="UTF-8"?>\n'
        '<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64">\n'
        "<defs>"
        '<linearGradient id="walnut" x1="0" y1="0" x2="1" y2="1">'
        '<stop offset="0" stop-color="#7a4e2e"/><stop offset="1" stop-color="#3e2414"/>'
        "</linearGradient>"
        '<radialGradient id="felt" cx="0.5" cy="0.45" r="0.7">'
        '<stop offset="0" stop-color="#2f8452"/><stop offset="1" stop-color="#1a4a2e"/>'
        "</radialGradient>"
        '<linearGradient id="ivory" x1="0" y1="0" x2="0" y2="1">'
        '<stop offset="0" stop-color="#fffcf2"/><stop offset="1" stop-color="#e2d6ba"/>'
        "</linearGradient>"
        "</defs>\n"
        '<rect width="64" height="64" rx="12" fill="url(#walnut)"/>\n'
        '<rect x="5" y="5" width="54" height="54" rx="8" fill="url(#felt)"/>\n'
        + die_svg(5, 8, 10, 12)
        + "\n"
        + die_svg(3, 29, 27, -9)
        + "\n</svg>\n"
    )


def app_icons():
    """The icon at every size the desktop's icon theme asks for."""
    return {size: icon(size) for size in ICON_SIZES}


def make_all():
    """Every picture as {resource path: PIL image}."""
    out = {}
    out["images/board_background.jpg"] = board_background()
    out["images/tiles_board.jpg"] = tiles_board()
    out["images/dicepanel.png"] = dice_panel()
    for k in range(7):
        out[f"images/dice{k}.png"] = die(k)
    out["images/mark0.png"] = mark((110, 112, 10), (200, 200, 90))
    out["images/mark1.png"] = mark((16, 120, 34), (120, 220, 110))
    for n in range(1, 10):
        out[f"images/tile{n}.png"] = tile_strip(n)
    out["images/eyes.png"] = eyes()
    out["images/turn.png"] = turn_marker()
    out["images/button_roll.png"] = button("Roll Dice")
    out["images/button_start.png"] = button("Start Game")
    out["images/brand.png"] = brand()
    out["images/about_banner.png"] = about_banner()
    for n in range(1, 11):
        out[f"images/phrase{n}.png"] = phrase_button(n)
    out["images/icon.png"] = icon()
    out["images/side_wood.jpg"] = side_wood()
    return out
