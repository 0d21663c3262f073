import sys, random, math
sys.path.insert(0, __import__('os').path.dirname(__file__))
from cats import POSES

W, H = 1600, 1000
INK = '#1a1a1a'

class Scene:
    def __init__(self, seed):
        self.bg = []
        self.items = []
        self.defs = []
        self.rng = random.Random(seed)
    def add(self, s):
        self.bg.append(s)
    def rect(self, x, y, w, h, rx=0, fill='#fff', extra=''):
        self.add(f'<rect x="{x:.1f}" y="{y:.1f}" width="{w:.1f}" height="{h:.1f}" rx="{rx}" fill="{fill}" {extra}/>')
    def line(self, *pts, extra=''):
        d = 'M ' + ' L '.join(f'{x:.1f} {y:.1f}' for x, y in pts)
        self.add(f'<path d="{d}" fill="none" {extra}/>')
    def path(self, d, fill='#fff', extra=''):
        self.add(f'<path d="{d}" fill="{fill}" {extra}/>')
    def circle(self, cx, cy, r, fill='#fff', extra=''):
        self.add(f'<circle cx="{cx:.1f}" cy="{cy:.1f}" r="{r:.1f}" fill="{fill}" {extra}/>')
    def ellipse(self, cx, cy, rx, ry, fill='#fff', extra=''):
        self.add(f'<ellipse cx="{cx:.1f}" cy="{cy:.1f}" rx="{rx:.1f}" ry="{ry:.1f}" fill="{fill}" {extra}/>')
    def cat(self, cid, pose, x, y, s, flip=False, rot=0, clip=None):
        """clip: (x0, y0, x1, y1) in picture units, the part of the cat that shows (the rest is behind
        something of the scene)."""
        sx = -s if flip else s
        els = []
        for k, el in POSES[pose]():
            fill = {'F': 'fill="#fff"', 'S': 'fill="none"', 'B': f'fill="{INK}" stroke="none"'}[k]
            els.append(el.replace('/>', f' {fill}/>'))
        body = (f'<g transform="translate({x} {y}) rotate({rot}) scale({sx} {s})" stroke-width="{3 / s:.3f}">\n    '
                + '\n    '.join(els) + '\n  </g>')
        if clip:
            x0, y0, x1, y1 = clip
            self.defs.append(f'  <clipPath id="{cid}_visible"><rect x="{x0}" y="{y0}" width="{x1 - x0}" height="{y1 - y0}"/></clipPath>')
            self.items.append(f'  <g id="{cid}" clip-path="url(#{cid}_visible)">\n  {body}\n  </g>')
        else:
            self.items.append(body.replace('<g transform', f'<g id="{cid}" transform', 1))
    def svg(self, level_id, name, color, title):
        return (f'<?xml version="1.0" encoding="UTF-8"?>\n'
                f'<!-- Level {level_id}: {title}. Hidden cats are the children of the "items" group. -->\n'
                f'<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 {W} {H}" width="{W}" height="{H}"\n'
                f'     data-level-id="{level_id}" data-level-name="{name}" data-items-color="{color}" data-line-width="3">\n'
                f'<title>{title}</title>\n'
                + (f'<defs>\n' + '\n'.join(self.defs) + '\n</defs>\n' if self.defs else '') +
                f'<g id="background" stroke="{INK}" stroke-width="3" stroke-linejoin="round" stroke-linecap="round">\n'
                + '\n'.join(self.bg) +
                f'\n</g>\n<g id="items" stroke="{INK}" stroke-linejoin="round" stroke-linecap="round">\n'
                + '\n'.join(self.items) + '\n</g>\n</svg>\n')

    # ---- shared furniture ----
    def cloud(self, cx, cy, s):
        r = self.rng
        pts = [(-60, 0, 26), (-30, -18, 30), (8, -26, 34), (44, -12, 28), (66, 4, 20)]
        d = f'M {cx-80*s} {cy+14*s} '
        for px, py, rr in pts:
            d += f'A {rr*s} {rr*s} 0 0 1 {cx+(px+rr*0.9)*s} {cy+(py+rr*0.3)*s} '
        d += f'C {cx+92*s} {cy+14*s} {cx+90*s} {cy+26*s} {cx+70*s} {cy+26*s} L {cx-70*s} {cy+26*s} C {cx-92*s} {cy+26*s} {cx-96*s} {cy+14*s} {cx-80*s} {cy+14*s} Z'
        self.path(d)
    def canopy(self, cx, cy, rx, ry, n=9):
        r = self.rng
        blobs = []
        for i in range(n):
            a = 2 * math.pi * i / n + r.uniform(-0.2, 0.2)
            blobs.append((cx + math.cos(a) * rx * 0.62, cy + math.sin(a) * ry * 0.62, r.uniform(0.42, 0.55) * min(rx, ry)))
        blobs.insert(0, (cx, cy, 0.62 * min(rx, ry)))
        for bx, by, br in blobs:
            self.circle(bx, by, br)
        # leaf marks
        for i in range(int(rx * ry / 900)):
            a = r.uniform(0, 2 * math.pi); d = math.sqrt(r.uniform(0, 1))
            x = cx + math.cos(a) * rx * 0.85 * d; y = cy + math.sin(a) * ry * 0.85 * d
            self.path(f'M {x:.1f} {y:.1f} q 5 -6 10 0', fill='none')
    def birds(self, pts):
        for x, y, w in pts:
            self.path(f'M {x-w} {y} q {w/2} {-w/2} {w} 0 q {w/2} {-w/2} {w} 0', fill='none')
    def balloon(self, cx, cy, r):
        self.line((cx - r * 0.55, cy + r * 0.8), (cx - r * 0.3, cy + r * 1.55))
        self.line((cx + r * 0.55, cy + r * 0.8), (cx + r * 0.3, cy + r * 1.55))
        self.path(f'M {cx} {cy + r * 1.05} C {cx - r * 1.5} {cy + r * 0.2} {cx - r * 1.2} {cy - r} {cx} {cy - r} '
                  f'C {cx + r * 1.2} {cy - r} {cx + r * 1.5} {cy + r * 0.2} {cx} {cy + r * 1.05} Z')
        for k in (-0.55, 0, 0.55):
            self.path(f'M {cx} {cy - r} C {cx + k * r * 1.6} {cy - r * 0.4} {cx + k * r * 1.4} {cy + r * 0.4} {cx} {cy + r * 1.05}', fill='none')
        self.rect(cx - r * 0.35, cy + r * 1.55, r * 0.7, r * 0.45, rx=4)
        self.line((cx - r * 0.35, cy + r * 1.75), (cx + r * 0.35, cy + r * 1.75))
    def grass(self, y0, y1, n):
        r = self.rng
        for i in range(n):
            x = r.uniform(10, W - 10); y = r.uniform(y0, y1)
            self.path(f'M {x-6:.1f} {y:.1f} l 3 -9 M {x:.1f} {y:.1f} l 0 -12 M {x+6:.1f} {y:.1f} l -3 -9', fill='none')
    def window(self, x, y, w, h, panes=(2, 2), sill=True, curtains=False):
        self.rect(x, y, w, h)
        self.rect(x + 8, y + 8, w - 16, h - 16)
        cols, rows = panes
        for c in range(1, cols):
            xx = x + 8 + (w - 16) * c / cols
            self.line((xx, y + 8), (xx, y + h - 8))
        for rr in range(1, rows):
            yy = y + 8 + (h - 16) * rr / rows
            self.line((x + 8, yy), (x + w - 8, yy))
        if curtains:
            self.path(f'M {x-10} {y-6} L {x+w*0.3} {y-6} C {x+w*0.22} {y+h*0.3} {x+w*0.12} {y+h*0.6} {x+w*0.18} {y+h+4} L {x-10} {y+h+4} Z')
            self.path(f'M {x+w+10} {y-6} L {x+w*0.7} {y-6} C {x+w*0.78} {y+h*0.3} {x+w*0.88} {y+h*0.6} {x+w*0.82} {y+h+4} L {x+w+10} {y+h+4} Z')
            for k in range(3):
                self.line((x - 2 + k * 10, y + 4), (x - 2 + k * 12, y + h - 4))
                self.line((x + w + 2 - k * 10, y + 4), (x + w + 2 - k * 12, y + h - 4))
            self.rect(x - 24, y - 14, w + 48, 8, rx=4)
        if sill:
            self.rect(x - 12, y + h, w + 24, 12, rx=3)
    def plant_pot(self, x, y, s=1.0):
        self.path(f'M {x-22*s} {y-40*s} L {x+22*s} {y-40*s} L {x+16*s} {y} L {x-16*s} {y} Z')
        self.rect(x - 26 * s, y - 48 * s, 52 * s, 10 * s, rx=3)
        for a in (-60, -25, 10, 40, 70):
            rad = math.radians(a - 90)
            ex, ey = x + math.cos(rad) * 60 * s, y - 48 * s + math.sin(rad) * 60 * s
            self.path(f'M {x:.1f} {y-48*s:.1f} Q {x+(ex-x)*0.2-12*s:.1f} {(y-48*s+ey)/2:.1f} {ex:.1f} {ey:.1f} '
                      f'Q {x+(ex-x)*0.6+12*s:.1f} {(y-48*s+ey)/2+10*s:.1f} {x:.1f} {y-48*s:.1f} Z')
    def book_row(self, x0, x1, base, hmin, hmax, gaps=()):
        r = self.rng
        x = x0
        while x < x1 - 12:
            skip = False
            for g0, g1 in gaps:
                if g0 <= x < g1:
                    x = g1; skip = True
            if skip:
                continue
            w = r.uniform(14, 30)
            if x + w > x1:
                break
            for g0, g1 in gaps:
                if x < g0 < x + w:
                    w = g0 - x
            if w < 8:
                x += w; continue
            h = r.uniform(hmin, hmax)
            if r.random() < 0.08 and w > 16:
                # a book lying flat stack
                n = r.randint(2, 4)
                ww = r.uniform(60, 80)
                if x + ww > x1 or any(x < g1 and x + ww > g0 for g0, g1 in gaps):
                    ww = 0
                if ww:
                    for k in range(n):
                        self.rect(x, base - (k + 1) * 14, ww - k * 4, 14, rx=2)
                    x += ww + 2
                    continue
            self.rect(x, base - h, w, h, rx=2)
            self.line((x + 3, base - h + 10), (x + w - 3, base - h + 10))
            if r.random() < 0.6:
                self.line((x + 3, base - 14), (x + w - 3, base - 14))
            if r.random() < 0.3:
                self.rect(x + w / 2 - 3, base - h * 0.6, 6, h * 0.2, rx=1)
            x += w + r.uniform(0, 2)
