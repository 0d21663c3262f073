# Scene helpers for drafting dense line-art levels: the SVG writer, texture patterns (plain <pattern>
# elements, editable like any other), a library of small objects drawn in one line style, and cat
# placement with the hiding rules (never under another cat, big enough at the closest zoom, partly
# hidden through a clip path that cuts the cat where a thing of the scene stands in front of it).
import sys, os, random, math
sys.path.insert(0, os.path.dirname(__file__))
from cats import POSES, OFFSETS, COAT

W, H = 1600, 1000
INK = '#1a1a1a'
LW = 2.4          # outlines of objects
DW = 1.4          # detail lines
TW = 1.0          # textures
CAT_LW = 1.5      # a cat's outline on the picture, whatever its size: as thin as the objects' details
SAFE_TOP, SAFE_BOTTOM = 70, 950   # a cat's box stays inside these (the HUD's bands at the closest zoom)
MIN_SIDE = 27                     # units; 25 is 48 dp at the closest zoom


def f1(v):
    return f'{v:.1f}'


def quad(p0, c, p1, n=10):
    """Points along a quadratic curve (for outlines a cat is cut along), p0 left out."""
    return [((1 - t) ** 2 * p0[0] + 2 * t * (1 - t) * c[0] + t * t * p1[0],
             (1 - t) ** 2 * p0[1] + 2 * t * (1 - t) * c[1] + t * t * p1[1]) for t in (i / n for i in range(1, n + 1))]


def inside(pt, poly):
    x, y = pt
    k = False
    for i in range(len(poly)):
        (x0, y0), (x1, y1) = poly[i - 1], poly[i]
        if (y0 > y) != (y1 > y) and x < x0 + (y - y0) * (x1 - x0) / (y1 - y0):
            k = not k
    return k


def span(poly, y):
    """The leftmost and rightmost x where a horizontal line at y crosses the polygon (None if it misses)."""
    xs = []
    for i in range(len(poly)):
        (x0, y0), (x1, y1) = poly[i - 1], poly[i]
        if (y0 > y) != (y1 > y):
            xs.append(x0 + (y - y0) * (x1 - x0) / (y1 - y0))
    return (min(xs), max(xs)) if xs else None


def union_outline(polys, y0, y1, n=60):
    """The outline of shapes that overlap into one (a pine's boughs and trunk), row by row."""
    left, right = [], []
    for i in range(n + 1):
        y = y0 + (y1 - y0) * i / n
        sp = [r for r in (span(p, y) for p in polys) if r]
        if sp:
            left.append((min(r[0] for r in sp), y)); right.append((max(r[1] for r in sp), y))
    return left + right[::-1]


class Scene:
    def __init__(self, seed):
        self.bg = []
        self.items = []
        self.defs = []
        self.rng = random.Random(seed)
        self.cat_boxes = []
        self.patterns = set()

    # ---- primitives ----
    def add(self, s):
        self.bg.append(s)

    def _sw(self, w):
        return '' if w == LW else f' stroke-width="{w}"'

    def rect(self, x, y, w, h, rx=0, fill='#fff', sw=LW, extra=''):
        self.add(f'<rect x="{f1(x)}" y="{f1(y)}" width="{f1(w)}" height="{f1(h)}"' + (f' rx="{rx}"' if rx else '') +
                 f' fill="{fill}"{self._sw(sw)} {extra}/>')

    def line(self, *pts, sw=DW):
        d = 'M ' + ' L '.join(f'{f1(x)} {f1(y)}' for x, y in pts)
        self.add(f'<path d="{d}" fill="none"{self._sw(sw)}/>')

    def path(self, d, fill='#fff', sw=LW):
        self.add(f'<path d="{d}" fill="{fill}"{self._sw(sw)}/>')

    def stroke(self, d, sw=DW):
        self.add(f'<path d="{d}" fill="none"{self._sw(sw)}/>')

    def circle(self, cx, cy, r, fill='#fff', sw=LW):
        self.add(f'<circle cx="{f1(cx)}" cy="{f1(cy)}" r="{f1(r)}" fill="{fill}"{self._sw(sw)}/>')

    def ellipse(self, cx, cy, rx, ry, fill='#fff', sw=LW):
        self.add(f'<ellipse cx="{f1(cx)}" cy="{f1(cy)}" rx="{f1(rx)}" ry="{f1(ry)}" fill="{fill}"{self._sw(sw)}/>')

    def texture(self, x, y, w, h, name, rx=0, sw=LW, open_=False):
        """A rectangle filled with one of the line patterns below. `open_`: a wall, a sky or the ground,
        its lines on nothing, so the level's background gradient shows between them."""
        pid = name + '_open' if open_ else name
        self.use_pattern(name, open_)
        self.rect(x, y, w, h, rx=rx, fill=f'url(#{pid})', sw=sw)

    def texture_path(self, d, name, sw=LW):
        self.use_pattern(name)
        self.path(d, fill=f'url(#{name})', sw=sw)

    def use_pattern(self, name, open_=False):
        pid = name + '_open' if open_ else name
        if pid in self.patterns:
            return
        self.patterns.add(pid)
        w, h, body = PATTERNS[name]
        paper = '' if open_ else f'<rect width="{w}" height="{h}" fill="#fff" stroke="none"/>'
        self.defs.append(f'  <pattern id="{pid}" patternUnits="userSpaceOnUse" width="{w}" height="{h}">{paper}'
                         f'<g fill="none" stroke="{INK}" stroke-width="{TW}" stroke-linecap="round">{body}</g></pattern>')

    # ---- cats ----
    def cat(self, cid, pose, x, y, s, flip=False, rot=0, hide=None, stripes=False, closed=None, check=True, coat=None):
        """A cat of `pose` with its feet at (x, y), `s` times its local size. `hide`: the things in front
        of it, each a rectangle (x0, y0, x1, y1) or a list of polygons (its real outline); the cat is cut
        along each (nested clip paths, so overlapping things cut it as their union does). `coat`: the
        name of a texture the cat's fur takes on, laid on the picture's own grid so it runs on from the
        texture behind the cat; `'head'` in front of it keeps the body white (a marked face only)."""
        fn, bw, bh = POSES[pose]
        ox, oy = OFFSETS[pose]
        bx0, bx1 = (x + ox * s, x + (ox + bw) * s) if not flip else (x - (ox + bw) * s, x - ox * s)
        box = (bx0, y + oy * s, bx1, y + (oy + bh) * s)
        lw = CAT_LW / s
        detail = min(1.0, s * 1.6)
        kw = {} if closed is None else {'closed': closed}
        sx = -s if flip else s
        COAT.update(fill='#fff', head='#fff', mask=False)
        if coat:
            name = coat.split(':')[-1]
            pw, ph, pbody = PATTERNS[name]
            # the tile in picture units wherever the cat stands: undo the cat's own translate and scale
            self.defs.append(f'  <pattern id="{cid}_coat" patternUnits="userSpaceOnUse" width="{pw}" height="{ph}" '
                             f'patternTransform="scale({1/sx:.5f} {1/s:.5f}) translate({f1(-x)} {f1(-y)})">'
                             f'<rect width="{pw}" height="{ph}" fill="#fff" stroke="none"/>'
                             f'<g fill="none" stroke="{INK}" stroke-width="{TW}" stroke-linecap="round">{pbody}</g></pattern>')
            fill = f'url(#{cid}_coat)'
            COAT.update(fill='#fff' if coat.startswith('head:') else fill, head=fill, mask=True)
        els = fn(lw, detail, stripes=stripes, **kw)
        COAT.update(fill='#fff', head='#fff', mask=False)
        body = (f'<g transform="translate({f1(x)} {f1(y)}) rotate({rot}) scale({sx:.3f} {s:.3f})">\n      '
                + '\n      '.join(els) + '\n    </g>')
        if hide:
            pad = 40
            outer = f'M {f1(box[0]-pad)} {f1(box[1]-pad)} H {f1(box[2]+pad)} V {f1(box[3]+pad)} H {f1(box[0]-pad)} Z'
            # rectangles that do not overlap one another share one clip (even-odd holes); each outline
            # of polygons gets its own, nested
            rects = [h for h in hide if isinstance(h, tuple)]
            polys = [h for h in hide if not isinstance(h, tuple)]
            clips = []
            if rects:
                clips.append(outer + ''.join(f' M {f1(a)} {f1(b)} H {f1(c)} V {f1(d)} H {f1(a)} Z' for a, b, c, d in rects))
            for pl in polys:
                clips.append(outer + ''.join(' M ' + ' L '.join(f'{f1(px)} {f1(py)}' for px, py in pg) + ' Z' for pg in pl))
            for k, d in enumerate(clips):
                kid = f'{cid}_visible' + (f'{k+1}' if k else '')
                self.defs.append(f'  <clipPath id="{kid}"><path d="{d}" clip-rule="evenodd"/></clipPath>')
            inner = body
            for k in range(len(clips) - 1, 0, -1):
                inner = f'<g clip-path="url(#{cid}_visible{k+1})">\n    {inner}\n  </g>'
            self.items.append(f'  <g id="{cid}" clip-path="url(#{cid}_visible)">\n    {inner}\n  </g>')
        else:
            self.items.append('  ' + body.replace('<g transform', f'<g id="{cid}" transform', 1))
        if check:
            for ob in self.cat_boxes:
                if box[0] < ob[2] and ob[0] < box[2] and box[1] < ob[3] and ob[1] < box[3]:
                    raise SystemExit(f'{cid}: overlaps another cat ({box} / {ob})')
            if box[1] < SAFE_TOP or box[3] > SAFE_BOTTOM or box[0] < 4 or box[2] > W - 4:
                raise SystemExit(f'{cid}: {box} too near the picture edge')
        self.cat_boxes.append(box)
        return box

    def free(self, box, margin=6):
        return all(not (box[0] - margin < ob[2] and ob[0] < box[2] + margin and box[1] - margin < ob[3] and ob[1] < box[3] + margin)
                   for ob in self.cat_boxes)

    def svg(self, level_id, name, color, title):
        return (f'<?xml version="1.0" encoding="UTF-8"?>\n'
                f'<!-- Level {level_id}: {title}. Drafted by tools/level_drafts; hidden cats are the children of the "items" group. -->\n'
                f'<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 {W} {H}" width="{W}" height="{H}"\n'
                f'     data-level-id="{level_id}" data-level-name="{name}" data-items-color="{color}" data-line-width="{CAT_LW}">\n'
                f'<title>{title}</title>\n'
                + (f'<defs>\n' + '\n'.join(self.defs) + '\n</defs>\n' if self.defs else '') +
                f'<g id="background" stroke="{INK}" stroke-width="{LW}" stroke-linejoin="round" stroke-linecap="round">\n'
                + '\n'.join(self.bg) +
                f'\n</g>\n<g id="items" stroke="{INK}" stroke-linejoin="round" stroke-linecap="round">\n'
                + '\n'.join(self.items) + '\n</g>\n</svg>\n')


# ---- texture patterns: (width, height, body) ----
PATTERNS = {
    'dots': (14, 14, '<circle cx="7" cy="7" r="1.6"/><circle cx="0" cy="0" r="1.6"/><circle cx="14" cy="14" r="1.6"/><circle cx="0" cy="14" r="1.6"/><circle cx="14" cy="0" r="1.6"/>'),
    'diamonds': (24, 24, '<path d="M 12 0 L 24 12 L 12 24 L 0 12 Z"/><circle cx="12" cy="12" r="1.5"/>'),
    'stripes': (14, 14, '<path d="M 4 0 V 14 M 9 0 V 14"/>'),
    'sprigs': (40, 40, '<path d="M 10 14 q 4 -6 8 0 q -4 6 -8 0 M 14 14 v 8 M 30 34 q 4 -6 8 0 q -4 6 -8 0 M 34 34 v 6 M 0 34 q 4 -6 8 0"/><circle cx="30" cy="8" r="2"/><circle cx="6" cy="28" r="1.5"/>'),
    'brick': (40, 20, '<path d="M 0 0 H 40 M 0 10 H 40 M 10 0 V 10 M 30 10 V 20"/>'),
    'stone': (60, 34, '<path d="M 0 0 H 60 M 0 17 H 60 M 14 0 V 17 M 44 17 V 34 M 38 0 V 17 M 20 17 V 34"/><path d="M 4 6 l 4 2 M 50 24 l 3 3"/>'),
    'planks': (120, 24, '<path d="M 0 0 H 120 M 30 0 V 24 M 90 0 V 12 M 0 12 H 120 M 60 12 V 24 M 50 5 q 8 2 16 0 M 6 17 q 8 2 16 0"/>'),
    'boards': (30, 200, '<path d="M 0 0 V 200 M 15 80 q 3 10 0 20 M 8 150 q 3 8 0 16"/>'),
    'tiles': (30, 30, '<path d="M 0 0 H 30 V 30 M 15 15 m -3 0 l 3 -3 l 3 3 l -3 3 Z"/>'),
    'checks': (40, 40, '<path d="M 0 0 H 40 M 0 20 H 40 M 0 0 V 40 M 20 0 V 40 M 2 2 L 18 18 M 18 2 L 2 18 M 22 22 L 38 38 M 38 22 L 22 38"/>'),
    'roof': (30, 16, '<path d="M 0 16 Q 7.5 4 15 16 Q 22.5 4 30 16 M -15 8 Q -7.5 -4 0 8 M 15 8 Q 22.5 -4 30 8 M 0 8 Q 7.5 -4 15 8"/>'),
    'waves': (40, 18, '<path d="M 0 9 q 5 -6 10 0 t 10 0 t 10 0 t 10 0 M 10 18 q 5 -5 10 0"/>'),
    'grass': (30, 24, '<path d="M 4 20 l 2 -8 M 8 20 l -1 -9 M 20 10 l 2 -7 M 24 10 l -1 -8 M 14 22 l 1 -5"/>'),
    'leaves': (36, 30, '<path d="M 4 10 q 6 -8 12 0 q -6 8 -12 0 Z M 20 26 q 6 -8 12 0 q -6 8 -12 0 Z M 22 6 q 4 -5 8 0 M 2 24 q 4 -5 8 0"/>'),
    'snow': (50, 50, '<path d="M 10 8 l 4 4 M 14 8 l -4 4 M 35 30 l 4 4 M 39 30 l -4 4 M 12 40 h 3"/><circle cx="28" cy="12" r="1.3"/><circle cx="44" cy="46" r="1.2"/><circle cx="4" cy="28" r="1"/>'),
    'cobbles': (44, 28, '<ellipse cx="11" cy="7" rx="9" ry="5"/><ellipse cx="33" cy="7" rx="9" ry="5"/><ellipse cx="0" cy="21" rx="9" ry="5"/><ellipse cx="22" cy="21" rx="9" ry="5"/><ellipse cx="44" cy="21" rx="9" ry="5"/>'),
    'weave': (20, 20, '<path d="M 0 5 q 5 -4 10 0 t 10 0 M 0 15 q 5 4 10 0 t 10 0 M 5 0 v 20 M 15 0 v 20"/>'),
    'hatch': (12, 12, '<path d="M 0 12 L 12 0 M -6 6 L 6 -6 M 6 18 L 18 6"/>'),
    'scales': (20, 12, '<path d="M 0 12 a 10 10 0 0 1 20 0 M -10 6 a 10 10 0 0 1 20 0 M 10 6 a 10 10 0 0 1 20 0"/>'),
    'clouds': (120, 60, '<path d="M 10 30 q 6 -10 14 -4 q 6 -8 14 0 q 8 0 6 6 M 70 52 q 5 -8 12 -3 q 5 -6 12 0"/><circle cx="100" cy="14" r="1.2"/><circle cx="50" cy="8" r="1"/>'),
    'stars': (70, 70, '<path d="M 12 12 l 3 -6 l 3 6 l -6 -3 h 6 Z M 50 44 l 2 -4 l 2 4 l -4 -2 h 4 Z"/><circle cx="36" cy="22" r="1.2"/><circle cx="60" cy="8" r="1"/><circle cx="22" cy="56" r="1"/>'),
    'rug': (32, 32, '<path d="M 16 2 L 30 16 L 16 30 L 2 16 Z M 16 9 L 23 16 L 16 23 L 9 16 Z"/><circle cx="16" cy="16" r="2"/>'),
}


# ---- objects, each with its base (bottom) at y; `k` scales it ----
def jar(s, x, y, k=1.0):
    w, h = 34 * k, 44 * k
    s.path(f'M {f1(x-w/2)} {f1(y)} L {f1(x-w/2)} {f1(y-h+8*k)} Q {f1(x-w/2)} {f1(y-h+2*k)} {f1(x-w/2+6*k)} {f1(y-h+2*k)} L {f1(x+w/2-6*k)} {f1(y-h+2*k)} Q {f1(x+w/2)} {f1(y-h+2*k)} {f1(x+w/2)} {f1(y-h+8*k)} L {f1(x+w/2)} {f1(y)} Z')
    s.rect(x - w / 2 + 3 * k, y - h - 6 * k, w - 6 * k, 8 * k, rx=2, sw=DW)
    s.rect(x - w / 2 + 5 * k, y - h * 0.65, w - 10 * k, h * 0.35, rx=2, sw=DW)
    s.line((x - w / 2 + 9 * k, y - h * 0.52), (x + w / 2 - 9 * k, y - h * 0.52), sw=TW)
    return w


def bottle(s, x, y, k=1.0):
    w, h = 18 * k, 58 * k
    s.path(f'M {f1(x-w/2)} {f1(y)} L {f1(x-w/2)} {f1(y-h*0.6)} Q {f1(x-w/2)} {f1(y-h*0.72)} {f1(x-3*k)} {f1(y-h*0.8)} L {f1(x-3*k)} {f1(y-h)} L {f1(x+3*k)} {f1(y-h)} L {f1(x+3*k)} {f1(y-h*0.8)} Q {f1(x+w/2)} {f1(y-h*0.72)} {f1(x+w/2)} {f1(y-h*0.6)} L {f1(x+w/2)} {f1(y)} Z')
    s.rect(x - w / 2 + 2 * k, y - h * 0.45, w - 4 * k, h * 0.25, sw=DW)
    return w


def box(s, x, y, k=1.0, w=None, h=None, lid=True):
    w = w or 46 * k; h = h or 34 * k
    s.rect(x - w / 2, y - h, w, h)
    if lid:
        s.rect(x - w / 2 - 2, y - h - 6 * k, w + 4, 7 * k, sw=DW)
    s.line((x - w / 2 + 6 * k, y - h * 0.5), (x + w / 2 - 6 * k, y - h * 0.5), sw=TW)
    s.line((x, y - h), (x, y), sw=TW)
    return w


def book_stack(s, x, y, k=1.0):
    w = 52 * k; n = s.rng.randint(2, 4); yy = y
    for i in range(n):
        bw = w - s.rng.uniform(0, 10) * k; bh = s.rng.uniform(7, 11) * k
        s.rect(x - bw / 2 + s.rng.uniform(-3, 3), yy - bh, bw, bh, rx=1.5, sw=DW)
        yy -= bh
    return w


def books(s, x0, x1, y, hmin=40, hmax=70):
    x = x0
    while x < x1 - 8:
        w = min(s.rng.uniform(9, 18), x1 - x)
        if w < 6:
            break
        h = s.rng.uniform(hmin, hmax)
        if s.rng.random() < 0.15 and x + h * 0.5 < x1:
            s.path(f'M {f1(x)} {f1(y)} L {f1(x+4)} {f1(y-h)} L {f1(x+4+w)} {f1(y-h)} L {f1(x+w)} {f1(y)} Z', sw=DW)
        else:
            s.rect(x, y - h, w, h, rx=1, sw=DW)
            s.line((x + 2, y - h + 7), (x + w - 2, y - h + 7), sw=TW)
            if s.rng.random() < 0.5:
                s.line((x + 2, y - 8), (x + w - 2, y - 8), sw=TW)
        x += w + s.rng.uniform(0, 1.5)


def pot_plant(s, x, y, k=1.0):
    s.path(f'M {f1(x-16*k)} {f1(y-30*k)} L {f1(x+16*k)} {f1(y-30*k)} L {f1(x+12*k)} {f1(y)} L {f1(x-12*k)} {f1(y)} Z')
    s.rect(x - 19 * k, y - 36 * k, 38 * k, 7 * k, rx=2, sw=DW)
    for a in (-60, -30, 0, 30, 60):
        r = math.radians(a - 90)
        ex, ey = x + math.cos(r) * 44 * k, y - 36 * k + math.sin(r) * 44 * k
        s.path(f'M {f1(x)} {f1(y-36*k)} Q {f1(x+(ex-x)*0.2-9*k)} {f1((y-36*k+ey)/2)} {f1(ex)} {f1(ey)} Q {f1(x+(ex-x)*0.6+9*k)} {f1((y-36*k+ey)/2+7*k)} {f1(x)} {f1(y-36*k)} Z', sw=DW)
    return 40 * k


def cup(s, x, y, k=1.0):
    s.path(f'M {f1(x-13*k)} {f1(y-26*k)} L {f1(x+13*k)} {f1(y-26*k)} L {f1(x+10*k)} {f1(y)} L {f1(x-10*k)} {f1(y)} Z', sw=DW)
    s.stroke(f'M {f1(x+12*k)} {f1(y-20*k)} q {f1(10*k)} {f1(2*k)} {f1(-1*k)} {f1(12*k)}', sw=DW)
    s.line((x - 11 * k, y - 18 * k), (x + 11 * k, y - 18 * k), sw=TW)
    return 30 * k


def teapot(s, x, y, k=1.0):
    s.path(f'M {f1(x-24*k)} {f1(y)} C {f1(x-34*k)} {f1(y-34*k)} {f1(x+34*k)} {f1(y-34*k)} {f1(x+24*k)} {f1(y)} Z')
    s.path(f'M {f1(x+24*k)} {f1(y-14*k)} L {f1(x+40*k)} {f1(y-28*k)} L {f1(x+42*k)} {f1(y-24*k)} L {f1(x+26*k)} {f1(y-6*k)} Z', sw=DW)
    s.stroke(f'M {f1(x-24*k)} {f1(y-20*k)} c {f1(-14*k)} {f1(-2*k)} {f1(-14*k)} {f1(16*k)} {f1(-2*k)} {f1(16*k)}', sw=DW)
    s.ellipse(x, y - 27 * k, 8 * k, 4 * k, sw=DW)
    s.circle(x, y - 33 * k, 3 * k, sw=DW)
    s.stroke(f'M {f1(x-18*k)} {f1(y-12*k)} h {f1(36*k)}', sw=TW)
    return 60 * k


def loaf_bread(s, x, y, k=1.0):
    s.path(f'M {f1(x-34*k)} {f1(y)} C {f1(x-42*k)} {f1(y-26*k)} {f1(x-20*k)} {f1(y-36*k)} {f1(x)} {f1(y-36*k)} C {f1(x+20*k)} {f1(y-36*k)} {f1(x+42*k)} {f1(y-26*k)} {f1(x+34*k)} {f1(y)} Z')
    for d in (-16, 0, 16):
        s.stroke(f'M {f1(x+(d-6)*k)} {f1(y-24*k)} q {f1(6*k)} {f1(-8*k)} {f1(12*k)} {f1(-6*k)}', sw=DW)
    return 70 * k


def bun(s, x, y, k=1.0):
    s.path(f'M {f1(x-22*k)} {f1(y)} C {f1(x-26*k)} {f1(y-24*k)} {f1(x+26*k)} {f1(y-24*k)} {f1(x+22*k)} {f1(y)} Z')
    s.stroke(f'M {f1(x-10*k)} {f1(y-12*k)} q {f1(10*k)} {f1(-6*k)} {f1(20*k)} 0', sw=TW)
    s.circle(x - 6 * k, y - 8 * k, 1.2 * k, sw=TW); s.circle(x + 8 * k, y - 6 * k, 1.2 * k, sw=TW)
    return 46 * k


def croissant(s, x, y, k=1.0):
    s.path(f'M {f1(x-30*k)} {f1(y-4*k)} C {f1(x-30*k)} {f1(y-30*k)} {f1(x+30*k)} {f1(y-30*k)} {f1(x+30*k)} {f1(y-4*k)} C {f1(x+20*k)} {f1(y-12*k)} {f1(x-20*k)} {f1(y-12*k)} {f1(x-30*k)} {f1(y-4*k)} Z')
    for d in (-14, 0, 14):
        s.stroke(f'M {f1(x+d*k)} {f1(y-24*k)} q {f1(-3*k)} {f1(6*k)} 0 {f1(11*k)}', sw=DW)
    return 62 * k


def cake(s, x, y, k=1.0):
    s.rect(x - 30 * k, y - 30 * k, 60 * k, 30 * k, sw=LW)
    s.stroke(f'M {f1(x-30*k)} {f1(y-22*k)} q {f1(7.5*k)} {f1(8*k)} {f1(15*k)} 0 t {f1(15*k)} 0 t {f1(15*k)} 0 t {f1(15*k)} 0', sw=DW)
    s.rect(x - 32 * k, y - 2 * k, 64 * k, 4 * k, sw=DW)
    for d in (-14, 0, 14):
        s.circle(x + d * k, y - 34 * k, 4 * k, sw=DW)
    return 64 * k


def cupcake(s, x, y, k=1.0):
    s.path(f'M {f1(x-14*k)} {f1(y-22*k)} L {f1(x+14*k)} {f1(y-22*k)} L {f1(x+10*k)} {f1(y)} L {f1(x-10*k)} {f1(y)} Z', sw=DW)
    for d in (-7, 0, 7):
        s.line((x + d * k, y - 20 * k), (x + d * k * 0.75, y - 2 * k), sw=TW)
    s.path(f'M {f1(x-16*k)} {f1(y-22*k)} C {f1(x-20*k)} {f1(y-36*k)} {f1(x-4*k)} {f1(y-46*k)} {f1(x)} {f1(y-44*k)} C {f1(x+4*k)} {f1(y-46*k)} {f1(x+20*k)} {f1(y-36*k)} {f1(x+16*k)} {f1(y-22*k)} Z', sw=DW)
    s.circle(x, y - 48 * k, 3.5 * k, sw=DW)
    return 34 * k


def apple(s, x, y, k=1.0):
    s.path(f'M {f1(x)} {f1(y-18*k)} C {f1(x-10*k)} {f1(y-24*k)} {f1(x-20*k)} {f1(y-14*k)} {f1(x-16*k)} {f1(y-4*k)} C {f1(x-12*k)} {f1(y+4*k)} {f1(x-4*k)} {f1(y+2*k)} {f1(x)} {f1(y)} C {f1(x+4*k)} {f1(y+2*k)} {f1(x+12*k)} {f1(y+4*k)} {f1(x+16*k)} {f1(y-4*k)} C {f1(x+20*k)} {f1(y-14*k)} {f1(x+10*k)} {f1(y-24*k)} {f1(x)} {f1(y-18*k)} Z', sw=DW)
    s.stroke(f'M {f1(x)} {f1(y-18*k)} l {f1(2*k)} {f1(-7*k)} M {f1(x+1*k)} {f1(y-22*k)} q {f1(6*k)} {f1(-6*k)} {f1(10*k)} {f1(-2*k)}', sw=TW)
    return 34 * k


def pear(s, x, y, k=1.0):
    s.path(f'M {f1(x)} {f1(y-32*k)} C {f1(x-6*k)} {f1(y-32*k)} {f1(x-8*k)} {f1(y-20*k)} {f1(x-12*k)} {f1(y-14*k)} C {f1(x-20*k)} {f1(y-4*k)} {f1(x-10*k)} {f1(y+2*k)} {f1(x)} {f1(y+1*k)} C {f1(x+10*k)} {f1(y+2*k)} {f1(x+20*k)} {f1(y-4*k)} {f1(x+12*k)} {f1(y-14*k)} C {f1(x+8*k)} {f1(y-20*k)} {f1(x+6*k)} {f1(y-32*k)} {f1(x)} {f1(y-32*k)} Z', sw=DW)
    s.line((x, y - 32 * k), (x + 2 * k, y - 38 * k), sw=TW)
    return 28 * k


def fruit_pile(s, x0, x1, y, rows=3, k=0.8):
    """A heap of fruit in a crate: rows of round shapes, each row narrower."""
    fn = s.rng.choice([apple, pear, apple])
    for r in range(rows):
        xs = x0 + 14 * k + r * 12 * k
        while xs < x1 - 14 * k - r * 12 * k:
            fn(s, xs + s.rng.uniform(-2, 2), y - r * 18 * k, k)
            xs += 30 * k


def crate(s, x, y, w=90, h=44):
    s.rect(x - w / 2, y - h, w, h)
    s.line((x - w / 2, y - h / 2), (x + w / 2, y - h / 2), sw=DW)
    for t in (0.25, 0.5, 0.75):
        s.line((x - w / 2 + w * t, y - h), (x - w / 2 + w * t, y), sw=TW)
    return w


def barrel(s, x, y, k=1.0):
    w, h = 44 * k, 60 * k
    s.path(f'M {f1(x-w/2+4*k)} {f1(y)} C {f1(x-w/2-4*k)} {f1(y-h/2)} {f1(x-w/2-4*k)} {f1(y-h/2)} {f1(x-w/2+4*k)} {f1(y-h)} L {f1(x+w/2-4*k)} {f1(y-h)} C {f1(x+w/2+4*k)} {f1(y-h/2)} {f1(x+w/2+4*k)} {f1(y-h/2)} {f1(x+w/2-4*k)} {f1(y)} Z')
    for t in (0.18, 0.82):
        s.line((x - w / 2 - 1, y - h * t), (x + w / 2 + 1, y - h * t), sw=DW)
    for t in (-0.25, 0, 0.25):
        s.stroke(f'M {f1(x+t*w)} {f1(y-h)} q {f1(t*w*0.3)} {f1(h/2)} 0 {f1(h)}', sw=TW)
    return w


def rope_coil(s, x, y, k=1.0):
    for r in (26, 20, 14, 8):
        s.ellipse(x, y - 10 * k, r * k, r * k * 0.42, sw=DW)
    s.stroke(f'M {f1(x+26*k)} {f1(y-10*k)} q {f1(14*k)} {f1(4*k)} {f1(20*k)} {f1(10*k)}', sw=DW)
    return 56 * k


def basket(s, x, y, k=1.0, w=None):
    w = w or 60 * k
    s.use_pattern('weave')
    s.path(f'M {f1(x-w/2)} {f1(y-30*k)} L {f1(x+w/2)} {f1(y-30*k)} L {f1(x+w/2-6*k)} {f1(y)} L {f1(x-w/2+6*k)} {f1(y)} Z', fill='url(#weave)')
    s.rect(x - w / 2 - 3, y - 34 * k, w + 6, 6 * k, rx=3, sw=DW)
    s.stroke(f'M {f1(x-w/2+4)} {f1(y-34*k)} C {f1(x-w/2+4)} {f1(y-70*k)} {f1(x+w/2-4)} {f1(y-70*k)} {f1(x+w/2-4)} {f1(y-34*k)}', sw=DW)
    return w


def yarn(s, x, y, k=1.0):
    r = 14 * k
    s.circle(x, y - r, r, sw=DW)
    for a in (-0.6, 0, 0.6):
        s.stroke(f'M {f1(x-r*0.9)} {f1(y-r+a*r)} q {f1(r*0.9)} {f1(-r*0.6)} {f1(r*1.8)} 0', sw=TW)
    return 2 * r


def cushion(s, x, y, k=1.0):
    w, h = 64 * k, 30 * k
    s.path(f'M {f1(x-w/2)} {f1(y)} Q {f1(x-w/2-6*k)} {f1(y-h/2)} {f1(x-w/2)} {f1(y-h)} Q {f1(x)} {f1(y-h+6*k)} {f1(x+w/2)} {f1(y-h)} Q {f1(x+w/2+6*k)} {f1(y-h/2)} {f1(x+w/2)} {f1(y)} Q {f1(x)} {f1(y-6*k)} {f1(x-w/2)} {f1(y)} Z')
    s.circle(x, y - h / 2, 2.5 * k, sw=DW)
    s.stroke(f'M {f1(x-w/4)} {f1(y-h/2)} h {f1(w/2)}', sw=TW)
    return w


def teddy(s, x, y, k=1.0):
    s.ellipse(x, y - 16 * k, 16 * k, 16 * k, sw=DW)
    s.circle(x - 12 * k, y - 44 * k, 6 * k, sw=DW); s.circle(x + 12 * k, y - 44 * k, 6 * k, sw=DW)
    s.circle(x, y - 36 * k, 13 * k, sw=DW)
    s.ellipse(x, y - 32 * k, 5 * k, 3.5 * k, sw=TW)
    s.circle(x - 5 * k, y - 39 * k, 1.2 * k, sw=TW); s.circle(x + 5 * k, y - 39 * k, 1.2 * k, sw=TW)
    s.circle(x - 14 * k, y - 6 * k, 5 * k, sw=DW); s.circle(x + 14 * k, y - 6 * k, 5 * k, sw=DW)
    return 40 * k


def ball(s, x, y, k=1.0):
    r = 15 * k
    s.circle(x, y - r, r, sw=DW)
    s.stroke(f'M {f1(x-r)} {f1(y-r)} q {f1(r)} {f1(r*0.6)} {f1(2*r)} 0 M {f1(x)} {f1(y-2*r)} q {f1(-r*0.6)} {f1(r)} 0 {f1(2*r)}', sw=TW)
    return 2 * r


def blocks(s, x, y, k=1.0):
    a = 20 * k
    letters = ['M 4 16 L 10 4 L 16 16 M 6 12 H 14', 'M 5 4 V 16 H 15 M 5 10 H 12', 'M 15 5 Q 4 2 5 10 Q 4 18 15 15']
    for i, (dx, dy) in enumerate(((-a, 0), (0, 0), (-a / 2, -a))):
        s.rect(x + dx, y + dy - a, a, a, sw=DW)
        s.add(f'<path d="{letters[i % 3]}" fill="none" stroke-width="{TW}" transform="translate({f1(x+dx+a*0.1)} {f1(y+dy-a*0.9)}) scale({k:.2f})"/>')
    return 2 * a


def toy_train(s, x, y, k=1.0):
    s.rect(x - 30 * k, y - 28 * k, 36 * k, 20 * k, sw=DW); s.rect(x - 24 * k, y - 44 * k, 18 * k, 16 * k, sw=DW)
    s.rect(x + 8 * k, y - 24 * k, 28 * k, 16 * k, sw=DW)
    for d in (-22, -4, 14, 30):
        s.circle(x + d * k, y - 6 * k, 6 * k, sw=DW)
    return 70 * k


def lantern(s, x, y, k=1.0):
    s.path(f'M {f1(x-12*k)} {f1(y)} L {f1(x-10*k)} {f1(y-30*k)} L {f1(x+10*k)} {f1(y-30*k)} L {f1(x+12*k)} {f1(y)} Z', sw=DW)
    s.path(f'M {f1(x-14*k)} {f1(y-30*k)} L {f1(x)} {f1(y-42*k)} L {f1(x+14*k)} {f1(y-30*k)} Z', sw=DW)
    s.line((x, y - 26 * k), (x, y - 4 * k), sw=TW); s.ellipse(x, y - 12 * k, 3 * k, 6 * k, sw=TW)
    return 28 * k
    return 28 * k


def vase(s, x, y, k=1.0):
    s.path(f'M {f1(x-8*k)} {f1(y-50*k)} L {f1(x+8*k)} {f1(y-50*k)} C {f1(x+8*k)} {f1(y-40*k)} {f1(x+22*k)} {f1(y-30*k)} {f1(x+18*k)} {f1(y-10*k)} L {f1(x+12*k)} {f1(y)} L {f1(x-12*k)} {f1(y)} L {f1(x-18*k)} {f1(y-10*k)} C {f1(x-22*k)} {f1(y-30*k)} {f1(x-8*k)} {f1(y-40*k)} {f1(x-8*k)} {f1(y-50*k)} Z')
    s.stroke(f'M {f1(x-18*k)} {f1(y-22*k)} q {f1(9*k)} {f1(-6*k)} {f1(18*k)} 0 t {f1(18*k)} 0 M {f1(x-16*k)} {f1(y-14*k)} h {f1(32*k)}', sw=TW)
    return 40 * k


def frame(s, x, y, w, h, motif=None):
    s.rect(x, y, w, h)
    s.rect(x + 6, y + 6, w - 12, h - 12, sw=DW)
    m = motif or s.rng.choice(['hills', 'boat', 'flower', 'face'])
    ix, iy, iw, ih = x + 6, y + 6, w - 12, h - 12
    if m == 'hills':
        s.stroke(f'M {f1(ix)} {f1(iy+ih*0.7)} Q {f1(ix+iw*0.3)} {f1(iy+ih*0.3)} {f1(ix+iw*0.55)} {f1(iy+ih*0.6)} T {f1(ix+iw)} {f1(iy+ih*0.5)}', sw=DW)
        s.circle(ix + iw * 0.75, iy + ih * 0.25, min(iw, ih) * 0.1, sw=TW)
    elif m == 'boat':
        s.stroke(f'M {f1(ix+iw*0.2)} {f1(iy+ih*0.7)} L {f1(ix+iw*0.8)} {f1(iy+ih*0.7)} L {f1(ix+iw*0.7)} {f1(iy+ih*0.85)} L {f1(ix+iw*0.3)} {f1(iy+ih*0.85)} Z M {f1(ix+iw*0.5)} {f1(iy+ih*0.7)} V {f1(iy+ih*0.2)} L {f1(ix+iw*0.72)} {f1(iy+ih*0.62)} Z', sw=DW)
    elif m == 'flower':
        cx, cy, r = ix + iw / 2, iy + ih * 0.4, min(iw, ih) * 0.12
        for a in range(6):
            t = a * math.pi / 3
            s.circle(cx + math.cos(t) * r * 1.6, cy + math.sin(t) * r * 1.6, r, sw=TW)
        s.line((cx, cy + r * 2), (cx, iy + ih - 4), sw=TW)
    else:
        cx, cy, r = ix + iw / 2, iy + ih * 0.42, min(iw, ih) * 0.22
        s.ellipse(cx, cy, r * 0.8, r, sw=DW)
        s.stroke(f'M {f1(cx-r*1.5)} {f1(iy+ih)} Q {f1(cx)} {f1(cy+r*0.6)} {f1(cx+r*1.5)} {f1(iy+ih)}', sw=DW)


def clock(s, x, y, r):
    s.circle(x, y, r); s.circle(x, y, r * 0.82, sw=DW)
    for a in range(12):
        t = a * math.pi / 6
        s.line((x + math.cos(t) * r * 0.7, y + math.sin(t) * r * 0.7), (x + math.cos(t) * r * 0.8, y + math.sin(t) * r * 0.8), sw=TW)
    s.line((x, y), (x, y - r * 0.55), sw=DW); s.line((x, y), (x + r * 0.35, y + r * 0.15), sw=DW)


def window(s, x, y, w, h, panes=(2, 2), curtains=False, pattern=None):
    s.rect(x, y, w, h)
    if pattern:
        s.texture(x + 6, y + 6, w - 12, h - 12, pattern, sw=DW)
    else:
        s.rect(x + 6, y + 6, w - 12, h - 12, sw=DW)
    cols, rows = panes
    for c in range(1, cols):
        xx = x + 6 + (w - 12) * c / cols
        s.line((xx, y + 6), (xx, y + h - 6))
    for r in range(1, rows):
        yy = y + 6 + (h - 12) * r / rows
        s.line((x + 6, yy), (x + w - 6, yy))
    if curtains:
        s.use_pattern('sprigs')
        s.path(f'M {f1(x-8)} {f1(y-4)} L {f1(x+w*0.28)} {f1(y-4)} C {f1(x+w*0.2)} {f1(y+h*0.3)} {f1(x+w*0.1)} {f1(y+h*0.6)} {f1(x+w*0.16)} {f1(y+h+2)} L {f1(x-8)} {f1(y+h+2)} Z', fill='url(#sprigs)', sw=DW)
        s.path(f'M {f1(x+w+8)} {f1(y-4)} L {f1(x+w*0.72)} {f1(y-4)} C {f1(x+w*0.8)} {f1(y+h*0.3)} {f1(x+w*0.9)} {f1(y+h*0.6)} {f1(x+w*0.84)} {f1(y+h+2)} L {f1(x+w+8)} {f1(y+h+2)} Z', fill='url(#sprigs)', sw=DW)
    s.rect(x - 8, y + h, w + 16, 8, rx=2, sw=DW)


def bunting(s, x0, y0, x1, y1, sag=30, n=None):
    n = n or max(4, int(abs(x1 - x0) / 36))
    s.stroke(f'M {f1(x0)} {f1(y0)} Q {f1((x0+x1)/2)} {f1((y0+y1)/2+sag*2)} {f1(x1)} {f1(y1)}', sw=DW)
    for i in range(n):
        t = (i + 0.5) / n
        x = (1 - t) ** 2 * x0 + 2 * t * (1 - t) * (x0 + x1) / 2 + t * t * x1
        y = (1 - t) ** 2 * y0 + 2 * t * (1 - t) * ((y0 + y1) / 2 + sag * 2) + t * t * y1
        pat = ['stripes', 'dots', 'hatch', None][i % 4]
        d = f'M {f1(x-10)} {f1(y)} L {f1(x+10)} {f1(y)} L {f1(x)} {f1(y+22)} Z'
        if pat:
            s.texture_path(d, pat, sw=DW)
        else:
            s.path(d, sw=DW)


def string_lights(s, x0, y0, x1, y1, sag=24, n=None):
    n = n or max(5, int(abs(x1 - x0) / 30))
    s.stroke(f'M {f1(x0)} {f1(y0)} Q {f1((x0+x1)/2)} {f1((y0+y1)/2+sag*2)} {f1(x1)} {f1(y1)}', sw=TW)
    for i in range(n):
        t = (i + 0.5) / n
        x = (1 - t) ** 2 * x0 + 2 * t * (1 - t) * (x0 + x1) / 2 + t * t * x1
        y = (1 - t) ** 2 * y0 + 2 * t * (1 - t) * ((y0 + y1) / 2 + sag * 2) + t * t * y1
        s.ellipse(x, y + 7, 4, 6, sw=TW)


def cloud(s, cx, cy, k):
    d = f'M {f1(cx-80*k)} {f1(cy+14*k)} '
    for px, py, rr in ((-60, 0, 26), (-30, -18, 30), (8, -26, 34), (44, -12, 28), (66, 4, 20)):
        d += f'A {f1(rr*k)} {f1(rr*k)} 0 0 1 {f1(cx+(px+rr*0.9)*k)} {f1(cy+(py+rr*0.3)*k)} '
    d += f'C {f1(cx+92*k)} {f1(cy+14*k)} {f1(cx+90*k)} {f1(cy+26*k)} {f1(cx+70*k)} {f1(cy+26*k)} L {f1(cx-70*k)} {f1(cy+26*k)} C {f1(cx-92*k)} {f1(cy+26*k)} {f1(cx-96*k)} {f1(cy+14*k)} {f1(cx-80*k)} {f1(cy+14*k)} Z'
    s.path(d)
    s.stroke(f'M {f1(cx-40*k)} {f1(cy+6*k)} q {f1(10*k)} {f1(-8*k)} {f1(20*k)} 0 M {f1(cx+10*k)} {f1(cy-2*k)} q {f1(10*k)} {f1(-8*k)} {f1(20*k)} 0', sw=TW)


def birds(s, n, x0, x1, y0, y1):
    for _ in range(n):
        x, y, w = s.rng.uniform(x0, x1), s.rng.uniform(y0, y1), s.rng.uniform(6, 11)
        s.stroke(f'M {f1(x-w)} {f1(y)} q {f1(w/2)} {f1(-w/2)} {f1(w)} 0 q {f1(w/2)} {f1(-w/2)} {f1(w)} 0', sw=DW)


def canopy(s, cx, cy, rx, ry, n=10, pattern='leaves'):
    blobs = [(cx, cy, 0.62 * min(rx, ry))]
    for i in range(n):
        a = 2 * math.pi * i / n + s.rng.uniform(-0.2, 0.2)
        blobs.append((cx + math.cos(a) * rx * 0.62, cy + math.sin(a) * ry * 0.62, s.rng.uniform(0.42, 0.55) * min(rx, ry)))
    s.use_pattern(pattern)
    for bx, by, br in blobs[1:] + blobs[:1]:
        s.circle(bx, by, br, fill=f'url(#{pattern})')


def pine(s, x, y, h, snow=False):
    """A pine of three boughs; returns its outline (a polygon)."""
    w = h * 0.5
    polys = [[(x - h * 0.04, y - h * 0.2), (x + h * 0.04, y - h * 0.2), (x + h * 0.04, y), (x - h * 0.04, y)]]
    for i in range(3):
        t = i / 3
        yy = y - h * 0.2 - t * h * 0.3
        ww = w * (1 - t * 0.3)
        d = f'M {f1(x-ww/2)} {f1(yy)} Q {f1(x-ww/4)} {f1(yy-h*0.1)} {f1(x)} {f1(yy-h*0.5)} Q {f1(x+ww/4)} {f1(yy-h*0.1)} {f1(x+ww/2)} {f1(yy)} Q {f1(x)} {f1(yy-h*0.06)} {f1(x-ww/2)} {f1(yy)} Z'
        polys.append(quad((x + ww / 2, yy), (x, yy - h * 0.06), (x - ww / 2, yy)) + quad((x - ww / 2, yy), (x - ww / 4, yy - h * 0.1), (x, yy - h * 0.5))
                     + quad((x, yy - h * 0.5), (x + ww / 4, yy - h * 0.1), (x + ww / 2, yy)))
        if snow:
            s.path(d)
            s.stroke(f'M {f1(x-ww/3)} {f1(yy-h*0.05)} q {f1(ww/6)} {f1(h*0.04)} {f1(ww/3)} 0 t {f1(ww/3)} 0', sw=TW)
        else:
            s.texture_path(d, 'hatch', sw=DW)
    s.rect(x - h * 0.04, y - h * 0.2, h * 0.08, h * 0.2, sw=DW)
    return union_outline(polys, y - h * 0.9, y)


def bush(s, x, y, w, pattern='leaves'):
    n = max(2, int(w / 40))
    s.use_pattern(pattern)
    for i in range(n):
        bx = x - w / 2 + (i + 0.5) * w / n
        s.circle(bx, y - 24 - (i % 2) * 10, w / n * 0.75, fill=f'url(#{pattern})', sw=DW)


def flower(s, x, y, k=1.0):
    s.line((x, y), (x, y - 24 * k), sw=TW)
    for a in range(5):
        t = math.radians(a * 72)
        s.circle(x + math.cos(t) * 6 * k, y - 28 * k + math.sin(t) * 6 * k, 4.5 * k, sw=TW)
    s.circle(x, y - 28 * k, 3 * k, sw=TW)
    return 22 * k


def scatter(s, fn, n, x0, x1, y0, y1, kmin=0.7, kmax=1.1, avoid=()):
    """Objects scattered over a region, drawn back to front; `avoid` boxes stay clear."""
    pts = []
    for _ in range(n * 4):
        if len(pts) >= n:
            break
        x, y = s.rng.uniform(x0, x1), s.rng.uniform(y0, y1)
        if any(a[0] < x < a[2] and a[1] < y < a[3] for a in avoid):
            continue
        pts.append((y, x, s.rng.uniform(kmin, kmax)))
    for y, x, k in sorted(pts):
        fn(s, x, y, k)


def shelf_unit(s, x0, x1, top, bottom, rows, fillers, wall='planks'):
    """A tall shelf with `rows` boards, each row filled edge to edge with the fillers. Returns the boards'
    y (top surface) and x range, so cats can sit among the things."""
    s.rect(x0, top, x1 - x0, bottom - top)
    s.texture(x0 + 10, top + 10, x1 - x0 - 20, bottom - top - 20, wall, sw=DW)
    boards = []
    step = (bottom - top - 20) / rows
    for i in range(rows):
        base = top + 10 + step * (i + 1)
        s.rect(x0 + 4, base, x1 - x0 - 8, 8, sw=DW)
        boards.append(base)
    for base in boards:
        # a back row, taller and half hidden by the front row
        x = x0 + 18
        while x < x1 - 40:
            fn = s.rng.choice(fillers)
            if fn is books:
                w = min(s.rng.uniform(30, 60), x1 - 18 - x)
                books(s, x, x + w, base, step * 0.6, step * 0.85)
                x += w + 20
                continue
            k = s.rng.uniform(1.0, 1.2) * min(1.0, step / 80)
            x += fn(s, x + 22 * k, base - 2, k) + s.rng.uniform(10, 30)
        x = x0 + 14
        while x < x1 - 30:
            fn = s.rng.choice(fillers)
            if fn is books:
                w = s.rng.uniform(40, 90)
                w = min(w, x1 - 14 - x)
                books(s, x, x + w, base, step * 0.45, step * 0.8)
                x += w + 4
                continue
            k = s.rng.uniform(0.75, 1.05) * min(1.0, step / 80)
            w = fn(s, x + 20 * k, base, k)
            x += w + s.rng.uniform(2, 8)
    return boards


def crate_k(s, x, y, k=1.0):
    return crate(s, x, y, 80 * k, 44 * k)


# things a cat can peek out of: the height of their rim above their base, per unit of `k`
RIMS = {basket: 34, box: 40, crate_k: 44, barrel: 60}


def window_things(s, x, y, w, h):
    """Something behind every window pane (so a cat in a window is not the only thing in it)."""
    r = s.rng.random()
    if r < 0.3:
        pot_plant(s, x + w * 0.3, y + h - 8, 0.55)
    elif r < 0.5:
        vase(s, x + w * 0.7, y + h - 8, 0.55)
    elif r < 0.7:
        s.stroke(f'M {f1(x+8)} {f1(y+10)} Q {f1(x+w*0.3)} {f1(y+h*0.5)} {f1(x+8)} {f1(y+h-8)} M {f1(x+w-8)} {f1(y+10)} Q {f1(x+w*0.7)} {f1(y+h*0.5)} {f1(x+w-8)} {f1(y+h-8)}', sw=DW)
    elif r < 0.85:
        s.texture(x + 8, y + 8, w - 16, h * 0.35, 'hatch', sw=TW)
    else:
        lantern(s, x + w * 0.5, y + h - 8, 0.6)
