"""Sheets for looking at the pictures: every picture with its name, and a mock table."""

from PIL import Image, ImageDraw, ImageFont

from .pictures import MARK_TOPS, SANS_BOLD, SEAT_TOPS, font, tile_positions

LABEL = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf"


def contact_sheet(images):
    """Every picture with its name and size, small ones also enlarged four times,
    packed in rows."""
    pad, width = 12, 1400
    fnt = ImageFont.truetype(LABEL, 12)
    cells = []
    for name, img in images.items():
        img = img.convert("RGBA")
        scale = 4 if img.width <= 64 else (2 if img.width <= 250 else 1)
        big = img.resize((img.width * scale, img.height * scale), Image.NEAREST) if scale > 1 else None
        cw = img.width + (big.width + 10 if big else 0)
        ch = max(img.height, big.height if big else 0) + 18
        cells.append((name.split("/")[-1], img, big, cw, ch))
    rows, row, x = [], [], pad
    for cell in cells:
        if row and x + cell[3] > width - pad:
            rows.append(row)
            row, x = [], pad
        row.append(cell)
        x += cell[3] + 2 * pad
    rows.append(row)
    height = pad + sum(max(c[4] for c in r) + pad for r in rows)
    sheet = Image.new("RGBA", (width, height), (84, 80, 76, 255))
    d = ImageDraw.Draw(sheet)
    y = pad
    for r in rows:
        x = pad
        for name, img, big, cw, ch in r:
            d.text((x, y), f"{name} {img.width}x{img.height}", font=fnt, fill=(255, 255, 255))
            sheet.alpha_composite(img, (x, y + 18))
            if big:
                sheet.alpha_composite(big, (x + img.width + 10, y + 18))
            x += cw + 2 * pad
        y += max(c[4] for c in r) + pad
    return sheet


def table(images):
    """The pictures where the board panel places them, with sample text."""
    board = images["images/board_background.jpg"].convert("RGBA")
    bold = font(SANS_BOLD, 13)
    small = font(SANS_BOLD, 11)
    d = ImageDraw.Draw(board)
    names = ["You", "Vodu", "Max", "<Waiting>", "<Waiting>", "<Waiting>"]
    marks = [2, 1, 0, 0, 0, 0]
    d.text((118, 29), "Round Score", font=small, fill=(0, 0, 0))
    for n in range(6):
        top = SEAT_TOPS[n]
        d.text((37, top), names[n], font=bold, fill=(0, 0, 0))
        d.text((143, top), str([12, 7, 0, 0, 0, 0][n]), font=bold, fill=(0, 0, 0))
        d.text((10, MARK_TOPS[n]), "Marks:", font=small, fill=(0, 0, 0))
        for p in range(marks[n]):
            glyph = images["images/mark1.png" if p + 1 >= 3 - 1 else "images/mark0.png"]
            board.alpha_composite(glyph.convert("RGBA"), (41 + 11 * p, MARK_TOPS[n]))
    board.alpha_composite(images["images/eyes.png"].convert("RGBA"), (11, SEAT_TOPS[2] - 1))
    board.alpha_composite(images["images/turn.png"].convert("RGBA"), (22, SEAT_TOPS[0]))

    panel = images["images/dicepanel.png"].convert("RGBA")
    panel.alpha_composite(images["images/dice4.png"].convert("RGBA"), (156, 22))
    panel.alpha_composite(images["images/dice6.png"].convert("RGBA"), (229, 41))
    panel.alpha_composite(images["images/button_roll.png"].convert("RGBA"), (384, 70))
    pd = ImageDraw.Draw(panel)
    pd.text((12 + 240, 90 + 8), "YOUR TURN.", font=bold, fill=(0, 0, 0), anchor="mm")
    board.alpha_composite(panel, (186, 8))

    board.alpha_composite(images["images/tiles_board.jpg"].convert("RGBA"), (187, 128))
    frames = [0, 4, 0, 2, 4, 0, 0, 1, 0]
    for n, left in enumerate(tile_positions(), start=1):
        strip = images[f"images/tile{n}.png"].convert("RGBA")
        k = frames[n - 1]
        board.alpha_composite(strip.crop((48 * k, 0, 48 * k + 48, 91)), (left, 128))
    d.text((188, 248), "Marks needed to win: 3", font=bold, fill=(0, 0, 0))
    d.text((688, 248), "Rounds Played: 2", font=bold, fill=(0, 0, 0), anchor="ra")
    board.alpha_composite(images["images/brand.png"].convert("RGBA"), (408, 269))
    d.rectangle((27, 301, 27 + 667 - 1, 301 + 175 - 1), fill=(255, 255, 255), outline=(120, 100, 80))
    d.text((32, 305), "You are Connected.", font=font(SANS_BOLD, 12), fill=(0, 0, 255))
    d.rectangle((27, 478, 27 + 667 - 1, 478 + 22 - 1), fill=(255, 255, 255), outline=(120, 100, 80))
    for n in range(10):
        board.alpha_composite(images[f"images/phrase{n + 1}.png"].convert("RGBA"), (1, 301 + 20 * n))
    return board
