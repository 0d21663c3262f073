# Cat poses in the scenes' line style: white shapes inside black outlines, every line thin and outlined
# (no filled-black eyes, noses or ears), so a small cat is no darker than the objects around it.
# Each pose is drawn in a local frame, feet (or the surface it lies on) at y=0, up is negative y, about
# 100 units across. `lw` is the outline width in local units (the scene divides by the cat's scale so
# every cat's outline has the same width on the picture), `detail` 0..1 drops the finest marks of small
# cats (whiskers, inner ears, stripes), `stripes` adds tabby marks that echo the scene's textures.

# The coat the next cat wears, set by the scene before it draws one: `fill` for body, tail and paws,
# `head` for the head, `mask` a white face (eyes, muzzle) on a patterned head, so the face stays clear
# while the fur takes on the wall, the fabric or the boughs behind the cat.
COAT = {'fill': '#fff', 'head': '#fff', 'mask': False}


def _f(d, lw, fill=None):
    return f'<path d="{d}" fill="{fill or COAT["fill"]}" stroke-width="{lw:.3f}"/>'


def _mask(cx, cy, rx, ry):
    if not COAT['mask']:
        return []
    return [f'<ellipse cx="{cx:.2f}" cy="{cy:.2f}" rx="{rx:.2f}" ry="{ry:.2f}" fill="#fff" stroke="none"/>']

def _s(d, lw):
    return f'<path d="{d}" fill="none" stroke-width="{lw:.3f}"/>'


def head(cx, cy, r, lw, detail, closed=False, look=0.0, stripes=False):
    """A round head with two ears; the face in thin lines."""
    e = [_f(f'M {cx-r} {cy} C {cx-r} {cy-r*0.7} {cx-r*0.9} {cy-r*0.9} {cx-r*0.85} {cy-r*1.1} '
            f'L {cx-r*0.7} {cy-r*1.7} L {cx-r*0.25} {cy-r*1.05} C {cx-r*0.1} {cy-r*1.1} {cx+r*0.1} {cy-r*1.1} {cx+r*0.25} {cy-r*1.05} '
            f'L {cx+r*0.7} {cy-r*1.7} L {cx+r*0.85} {cy-r*1.1} C {cx+r*0.9} {cy-r*0.9} {cx+r} {cy-r*0.7} {cx+r} {cy} '
            f'C {cx+r} {cy+r*0.6} {cx+r*0.5} {cy+r*0.95} {cx} {cy+r*0.95} C {cx-r*0.5} {cy+r*0.95} {cx-r} {cy+r*0.6} {cx-r} {cy} Z', lw, COAT['head'])]
    e += _mask(cx, cy + r * 0.14, r * 0.74, r * 0.6)
    d = lw * 0.6
    if detail > 0.3:
        e.append(_s(f'M {cx-r*0.66} {cy-r*1.15} L {cx-r*0.63} {cy-r*1.42} L {cx-r*0.42} {cy-r*1.1} '
                    f'M {cx+r*0.66} {cy-r*1.15} L {cx+r*0.63} {cy-r*1.42} L {cx+r*0.42} {cy-r*1.1}', d))
    ex, ey = r * 0.38, cy - r * 0.08
    lx = look * r * 0.15
    if closed:
        e.append(_s(f'M {cx-ex-r*0.2} {ey} q {r*0.2} {r*0.16} {r*0.4} 0 M {cx+ex-r*0.2} {ey} q {r*0.2} {r*0.16} {r*0.4} 0', d))
    else:
        # almond eyes, a slit pupil as a line
        for sx in (-1, 1):
            x = cx + sx * ex + lx
            e.append(f'<path d="M {x-r*0.2} {ey} Q {x} {ey-r*0.2} {x+r*0.2} {ey} Q {x} {ey+r*0.2} {x-r*0.2} {ey} Z" fill="#fff" stroke-width="{d:.3f}"/>')
            e.append(_s(f'M {x} {ey-r*0.12} L {x} {ey+r*0.12}', d * 1.3))
    ny = cy + r * 0.3
    e.append(f'<path d="M {cx-r*0.11+lx} {ny} L {cx+r*0.11+lx} {ny} L {cx+lx} {ny+r*0.11} Z" fill="#fff" stroke-width="{d:.3f}"/>')
    e.append(_s(f'M {cx+lx} {ny+r*0.11} q {-r*0.05} {r*0.15} {-r*0.22} {r*0.09} M {cx+lx} {ny+r*0.11} q {r*0.05} {r*0.15} {r*0.22} {r*0.09}', d))
    if detail > 0.5:
        w = r * 0.75
        e.append(_s(f'M {cx-r*0.4} {ny} l {-w} {-r*0.12} M {cx-r*0.4} {ny+r*0.12} l {-w} {r*0.1} '
                    f'M {cx+r*0.4} {ny} l {w} {-r*0.12} M {cx+r*0.4} {ny+r*0.12} l {w} {r*0.1}', d * 0.8))
    if stripes and detail > 0.3:
        e.append(_s(f'M {cx-r*0.2} {cy-r*0.95} l {r*0.05} {r*0.3} M {cx} {cy-r*1.0} l 0 {r*0.34} M {cx+r*0.2} {cy-r*0.95} l {-r*0.05} {r*0.3}', d))
    return e


def _stripes(pts, lw):
    return [_s(' '.join(f'M {x0} {y0} Q {cx} {cy} {x1} {y1}' for x0, y0, cx, cy, x1, y1 in pts), lw * 0.6)]


def sitting(lw, detail, stripes=False, closed=False):
    e = [_f('M 24 -3 C 50 -2 56 -26 44 -42 C 41 -45 36 -42 38 -38 C 46 -24 40 -10 22 -10 Z', lw),
         _f('M -28 0 C -36 -26 -28 -50 -12 -58 L 12 -58 C 28 -50 36 -26 28 0 Z', lw),
         _s('M -9 0 L -9 -22 M 9 0 L 9 -22 M -14 0 c 0 -4 5 -4 5 0 M 9 0 c 0 -4 5 -4 5 0', lw * 0.7)]
    if stripes:
        e += _stripes([(-26, -20, -20, -24, -14, -22), (-24, -32, -18, -36, -12, -34), (26, -20, 20, -24, 14, -22), (24, -32, 18, -36, 12, -34)], lw)
    return e + head(0, -70, 20, lw, detail, closed, stripes=stripes)


def from_behind(lw, detail, stripes=False, closed=False):
    e = [_f('M 20 -4 C 40 -2 56 -4 64 -14 C 66 -18 61 -21 58 -17 C 50 -9 36 -10 20 -11 Z', lw),
         _f('M -28 0 C -36 -26 -28 -50 -12 -58 L 12 -58 C 28 -50 36 -26 28 0 Z', lw),
         _s('M -8 -4 C -12 -20 -10 -34 -4 -46', lw * 0.6),
         _f('M -20 -70 C -20 -77 -18 -79 -17 -81 L -14 -104 L -5 -91 C -2 -92 2 -92 5 -91 L 14 -104 L 17 -81 C 18 -79 20 -77 20 -70 C 20 -58 10 -51 0 -51 C -10 -51 -20 -58 -20 -70 Z', lw, COAT['head'])]
    if detail > 0.3:
        e.append(_s('M -13 -84 L -13 -97 L -7 -89 M 13 -84 L 13 -97 L 7 -89', lw * 0.6))
    if stripes:
        e += _stripes([(-22, -22, 0, -28, 22, -22), (-20, -36, 0, -42, 20, -36), (-14, -70, 0, -75, 14, -70)], lw)
    return e


def loaf(lw, detail, stripes=False, closed=True):
    e = [_f('M 38 -4 C 56 -4 64 -10 62 -20 C 61 -24 56 -23 56 -19 C 56 -12 48 -11 36 -11 Z', lw),
         _f('M -40 0 C -46 -22 -30 -38 -6 -38 L 18 -38 C 40 -38 48 -18 44 0 Z', lw),
         _s('M -20 0 c 0 -4 6 -4 8 0 M -6 0 c 0 -4 6 -4 8 0', lw * 0.7)]
    if stripes:
        e += _stripes([(0, -36, 4, -26, 2, -16), (12, -37, 16, -27, 14, -17), (24, -36, 28, -26, 26, -16)], lw)
    return e + head(-30, -42, 17, lw, detail, closed, stripes=stripes)


def curled(lw, detail, stripes=False, closed=True):
    """A round sleeping ball, head on the tail: the shape of a cushion, a bun or a ball of wool."""
    e = [_f('M -44 0 C -50 -36 -20 -56 6 -56 C 34 -56 52 -36 48 -12 C 46 0 36 4 0 4 C -30 4 -42 4 -44 0 Z', lw),
         _s('M -20 -48 C 6 -58 40 -44 42 -18', lw * 0.6),
         _f('M -46 2 C -30 14 26 14 46 -4 C 50 -8 46 -12 42 -9 C 22 4 -18 4 -36 -6 Z', lw)]
    if stripes:
        e += _stripes([(-6, -52, 0, -42, -4, -30), (8, -54, 14, -44, 10, -32), (22, -50, 28, -40, 24, -28)], lw)
    e += [_f('M -44 -4 C -46 -18 -40 -26 -36 -28 L -36 -40 L -26 -31 C -22 -32 -18 -32 -14 -31 L -6 -40 L -5 -28 C 0 -24 0 -12 -6 -5 C -12 2 -36 3 -44 -4 Z', lw, COAT['head'])] + _mask(-25, -14, 13, 9) + [
          _s('M -35 -17 q 3 3 7 0 M -21 -17 q 3 3 7 0', lw * 0.6),
          f'<path d="M -27 -11 L -23 -11 L -25 -9 Z" fill="#fff" stroke-width="{lw*0.6:.3f}"/>']
    if detail > 0.5:
        e.append(_s('M -33 -10 l -12 -1 M -17 -10 l 12 -1', lw * 0.45))
    return e


def sleeping(lw, detail, stripes=False, closed=True):
    """Long and low, the tail trailing like a rope or a scarf."""
    e = [_f('M 40 -6 C 70 -4 92 -2 104 -10 C 108 -13 104 -18 100 -15 C 90 -9 70 -11 42 -13 Z', lw),
         _f('M -48 0 C -50 -24 -30 -34 0 -34 C 30 -34 48 -26 48 -10 C 48 -2 40 0 30 0 Z', lw),
         _s('M -24 0 c 0 -4 6 -4 8 0 M 22 0 c 0 -4 6 -4 8 0', lw * 0.7)]
    if stripes:
        e += _stripes([(-6, -33, -2, -24, -4, -14), (8, -33, 12, -24, 10, -14), (22, -31, 26, -22, 24, -12)], lw)
    return e + head(-44, -20, 16, lw, detail, closed, look=-0.5, stripes=stripes)


def hanging(lw, detail, stripes=False, closed=True):
    """Lying along a ledge (y=0 its top), the tail hanging down over the edge like a rope."""
    e = [_f('M 38 -2 C 46 5 48 15 44 25 C 42 31 48 34 52 32 C 54 31 52 29 50 28 C 54 18 54 7 46 -4 Z', lw),
         _f('M -46 0 C -48 -22 -30 -30 0 -30 C 30 -30 48 -22 48 -8 C 48 -2 44 0 36 0 Z', lw),
         _s('M -36 0 l -4 8 M -30 0 l -4 8 M 26 0 l -2 8', lw * 0.7)]
    if stripes:
        e += _stripes([(-4, -30, 0, -20, -2, -10), (10, -29, 14, -20, 12, -10), (44, 8, 50, 10, 50, 13), (44, 18, 50, 20, 50, 23)], lw)
    return e + head(-42, -18, 16, lw, detail, closed, stripes=stripes)


def peeking(lw, detail, stripes=False, closed=False):
    """A head and two paws over an edge (y=0)."""
    e = [_f('M -30 1 C -30 -8 -16 -8 -16 1 Z', lw), _f('M 16 1 C 16 -8 30 -8 30 1 Z', lw),
         _s('M -25 -3 l 0 3 M -21 -3 l 0 3 M 21 -3 l 0 3 M 25 -3 l 0 3', lw * 0.6)]
    return head(0, -26, 24, lw, detail, closed, stripes=stripes) + e


def head_only(lw, detail, stripes=False, closed=False):
    return head(0, -24, 24, lw, detail, closed, stripes=stripes)


def walking(lw, detail, stripes=False, closed=False):
    e = [_f('M 40 -40 C 52 -52 56 -70 50 -82 C 48 -85 43 -83 45 -79 C 50 -68 46 -54 36 -46 Z', lw),
         _f('M -36 -30 C -36 -48 -20 -52 0 -52 C 20 -52 42 -50 44 -34 C 46 -22 40 -16 36 -14 L 38 0 L 30 0 L 28 -14 L -20 -14 L -24 0 L -32 0 L -30 -16 C -34 -20 -36 -24 -36 -30 Z', lw),
         _s('M 20 -14 L 18 0 M -12 -14 L -10 0', lw * 0.7)]
    if stripes:
        e += _stripes([(-6, -51, -2, -40, -4, -28), (8, -52, 12, -41, 10, -29), (22, -51, 26, -40, 24, -28)], lw)
    return e + head(-38, -52, 15, lw, detail, closed, look=-0.5, stripes=stripes)


# name: (drawing, width, height) of the local frame's box, for placement
POSES = {
    'sitting': (sitting, 90, 106), 'behind': (from_behind, 94, 104), 'loaf': (loaf, 110, 72),
    'curled': (curled, 96, 60), 'sleeping': (sleeping, 156, 54), 'hanging': (hanging, 100, 80),
    'peeking': (peeking, 60, 68), 'head': (head_only, 56, 65), 'walking': (walking, 96, 86),
}
# the box's left edge and top relative to the anchor (x=0 at the anchor, y=0 the feet)
OFFSETS = {'sitting': (-36, -106), 'behind': (-30, -104), 'loaf': (-48, -72), 'curled': (-48, -56),
           'sleeping': (-60, -54), 'hanging': (-48, -46), 'peeking': (-30, -68), 'head': (-28, -65),
           'walking': (-54, -86)}
