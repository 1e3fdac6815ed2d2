"""What the end-to-end tests read from a screenshot of the 800 x 600 window."""

# Screenshot rectangles (left, top, right, bottom) of the maze's four quarters.
FLAT, SPHERE, SQUARE, CYLINDER = (0, 0, 400, 300), (400, 0, 800, 300), (400, 300, 800, 600), \
    (0, 300, 400, 600)
QUARTERS = (FLAT, SPHERE, SQUARE, CYLINDER)

# The flare (about 150 pixels across its streaks) and the tumbling cylinder
# stay within this distance of the middle of the window; beyond it every
# coloured pixel is the maze.
FLARE_REACH = 200


def maze_pixels(image, quarter):
    """Coloured pixels of a quarter away from the flare, every other pixel."""
    left, top, right, bottom = quarter
    return sum(1 for x, y, (r, g, b) in image.pixels(left, top, right, bottom, 2)
               if r + g + b > 150 and (x - 400) ** 2 + (y - 300) ** 2 > FLARE_REACH ** 2)


def maze_hidden(image):
    """Whether no quarter shows any maze."""
    return all(maze_pixels(image, quarter) == 0 for quarter in QUARTERS)


def white_pixels(image, left, top, right, bottom, step=2):
    return sum(1 for _, _, (r, g, b) in image.pixels(left, top, right, bottom, step)
               if min(r, g, b) > 200)


def text_column(image):
    """White pixels in the overlay's column of text on the left."""
    return white_pixels(image, 0, 15, 380, 490)


def cylinder_drawn(shot):
    """Whether the blue cylinder in the middle of the scene is on the picture."""
    return sum(1 for _, _, (r, g, b) in shot.pixels(step=4) if b > 150 and r + g < 100) > 50


# The overlay's 1024 x 768 screen on the 800 x 600 window.
OVERLAY_UNIT = 600 / 768


def overlay_row_pixels(shot, font_y):
    """White pixels in the overlay's row at font height `font_y` (the soft
    occlusion line and a flare file's line are at 140), left part of the window."""
    top, bottom = int(600 - (font_y + 16) * OVERLAY_UNIT), int(600 - font_y * OVERLAY_UNIT) + 1
    return sum(1 for _, _, (r, g, b) in shot.pixels(0, top, 300, bottom) if min(r, g, b) > 200)
