# Cat poses: each a list of SVG elements in a local frame, feet at y=0, up is negative y, about 100 units tall.
# 'F' = white-filled outlined shape, 'S' = stroke only, 'B' = black filled.
EYE = lambda x, y: [('B', f'<ellipse cx="{x}" cy="{y}" rx="2.6" ry="3.6"/>')]
def face(cx, cy, s=1.0, closed=False, side=0):
    e = []
    dx = 7 * s
    if closed:
        e += [('S', f'<path d="M {cx-dx-3*s} {cy} q {3*s} {3*s} {6*s} 0"/>'),
              ('S', f'<path d="M {cx+dx-3*s} {cy} q {3*s} {3*s} {6*s} 0"/>')]
    else:
        e += [('B', f'<ellipse cx="{cx-dx+side}" cy="{cy}" rx="{2.6*s}" ry="{3.6*s}"/>'),
              ('B', f'<ellipse cx="{cx+dx+side}" cy="{cy}" rx="{2.6*s}" ry="{3.6*s}"/>')]
    ny = cy + 7 * s
    e += [('B', f'<path d="M {cx-2.5*s+side} {ny} L {cx+2.5*s+side} {ny} L {cx+side} {ny+2.6*s} Z"/>'),
          ('S', f'<path d="M {cx+side} {ny+2.6*s} c {-1*s} {3*s} {-4*s} {3*s} {-5*s} {2*s} M {cx+side} {ny+2.6*s} c {1*s} {3*s} {4*s} {3*s} {5*s} {2*s}"/>'),
          ('S', f'<path d="M {cx-9*s+side} {ny} l {-15*s} {-3*s} M {cx-9*s+side} {ny+3*s} l {-15*s} {2*s} '
                f'M {cx+9*s+side} {ny} l {15*s} {-3*s} M {cx+9*s+side} {ny+3*s} l {15*s} {2*s}"/>')]
    return e

def head(cx, cy, r=20):
    # round head with two ears
    return ('F', f'<path d="M {cx-r} {cy} C {cx-r} {cy-r*0.7} {cx-r*0.9} {cy-r*0.9} {cx-r*0.85} {cy-r*1.1} '
                 f'L {cx-r*0.7} {cy-r*1.7} L {cx-r*0.25} {cy-r*1.05} C {cx-r*0.1} {cy-r*1.1} {cx+r*0.1} {cy-r*1.1} {cx+r*0.25} {cy-r*1.05} '
                 f'L {cx+r*0.7} {cy-r*1.7} L {cx+r*0.85} {cy-r*1.1} C {cx+r*0.9} {cy-r*0.9} {cx+r} {cy-r*0.7} {cx+r} {cy} '
                 f'C {cx+r} {cy+r*0.6} {cx+r*0.5} {cy+r*0.95} {cx} {cy+r*0.95} C {cx-r*0.5} {cy+r*0.95} {cx-r} {cy+r*0.6} {cx-r} {cy} Z"/>')

def ear_inner(cx, cy, r=20):
    return [('S', f'<path d="M {cx-r*0.68} {cy-r*1.2} L {cx-r*0.64} {cy-r*1.48} L {cx-r*0.4} {cy-r*1.12}"/>'),
            ('S', f'<path d="M {cx+r*0.68} {cy-r*1.2} L {cx+r*0.64} {cy-r*1.48} L {cx+r*0.4} {cy-r*1.12}"/>')]

def sitting():
    e = [('F', '<path d="M 24 -3 C 50 -2 56 -26 44 -42 C 41 -45 36 -42 38 -38 C 46 -24 40 -10 22 -10 Z"/>'),
         ('F', '<path d="M -28 0 C -36 -26 -28 -50 -12 -58 L 12 -58 C 28 -50 36 -26 28 0 Z"/>'),
         ('S', '<path d="M -9 0 L -9 -24 M 9 0 L 9 -24 M -16 -36 c 4 2 8 2 12 0 M 4 -30 c 4 2 8 2 12 0"/>'),
         head(0, -70)] + ear_inner(0, -70) + face(0, -72)
    return e

def sleeping():
    e = [('F', '<path d="M -46 -2 C -50 -30 -20 -46 8 -44 C 36 -42 52 -26 48 -6 C 46 4 30 8 0 8 C -30 8 -44 6 -46 -2 Z"/>'),
         ('F', '<path d="M -40 2 C -26 14 24 16 44 -2 C 48 -6 44 -10 40 -7 C 20 6 -18 6 -34 -6 Z"/>'),
         ('S', '<path d="M -6 -40 C 16 -40 34 -30 40 -16 M 10 -30 c 4 4 6 8 6 12 M 22 -32 c 4 4 6 8 6 12"/>'),
         ('F', '<path d="M -42 -6 C -44 -20 -38 -26 -34 -28 L -34 -40 L -24 -31 C -20 -32 -16 -32 -12 -31 L -4 -40 L -3 -28 C 2 -24 2 -12 -4 -6 C -10 0 -34 2 -42 -6 Z"/>'),
         ('S', '<path d="M -33 -17 q 3 3 7 0 M -19 -17 q 3 3 7 0 M -25 -10 l 3 0"/>'),
         ('S', '<path d="M -32 -11 l -12 -1 M -14 -11 l 12 -1"/>')]
    return e

def peeking():
    e = [('F', '<path d="M -25 0 C -27 -14 -25 -28 -19 -36 L -20 -58 L -6 -45 C -2 -46 2 -46 6 -45 L 20 -58 L 19 -36 C 25 -28 27 -14 25 0 Z"/>'),
         ('S', '<path d="M -15 -44 L -16 -52 L -10 -46 M 15 -44 L 16 -52 L 10 -46"/>'),
         ('F', '<circle cx="-9" cy="-24" r="5.5"/>'), ('F', '<circle cx="9" cy="-24" r="5.5"/>'),
         ('B', '<ellipse cx="-9" cy="-24" rx="2" ry="4"/>'), ('B', '<ellipse cx="9" cy="-24" rx="2" ry="4"/>'),
         ('B', '<path d="M -2.5 -15 L 2.5 -15 L 0 -12.4 Z"/>'),
         ('S', '<path d="M -11 -13 l -15 -3 M -11 -10 l -15 2 M 11 -13 l 15 -3 M 11 -10 l 15 2"/>'),
         ('F', '<path d="M -30 1 C -30 -8 -16 -8 -16 1 Z"/>'), ('F', '<path d="M 16 1 C 16 -8 30 -8 30 1 Z"/>'),
         ('S', '<path d="M -25 -3 l 0 3 M -21 -3 l 0 3 M 21 -3 l 0 3 M 25 -3 l 0 3"/>')]
    return e

def stretching():
    e = [('F', '<path d="M 46 -44 C 62 -50 72 -58 74 -70 C 75 -74 70 -75 69 -71 C 66 -60 58 -54 44 -50 Z"/>'),
         ('F', '<path d="M -64 0 L -30 0 C -14 -8 14 -16 34 -20 L 37 0 L 47 0 L 50 -36 C 52 -48 46 -56 36 -54 C 18 -48 -4 -36 -22 -28 C -30 -24 -36 -18 -40 -10 L -64 -7 Z"/>'),
         ('S', '<path d="M -40 -10 L -34 -1 M 40 -22 L 41 -2"/>'),
         head(-40, -26, 14)] + ear_inner(-40, -26, 14) + [(k, v) for k, v in face(-40, -27, 0.7)]
    return e

def from_behind():
    e = [('F', '<path d="M 20 -4 C 40 -2 56 -4 64 -14 C 66 -18 61 -21 58 -17 C 50 -9 36 -10 20 -11 Z"/>'),
         ('F', '<path d="M -28 0 C -36 -26 -28 -50 -12 -58 L 12 -58 C 28 -50 36 -26 28 0 Z"/>'),
         ('S', '<path d="M -8 -4 C -12 -20 -10 -34 -4 -46 M 16 -30 c -3 4 -3 8 0 12"/>'),
         head(0, -70)] + ear_inner(0, -70)
    return e

def loaf():
    e = [('F', '<path d="M 38 -4 C 56 -4 64 -10 62 -20 C 61 -24 56 -23 56 -19 C 56 -12 48 -11 36 -11 Z"/>'),
         ('F', '<path d="M -40 0 C -46 -22 -30 -38 -6 -38 L 18 -38 C 40 -38 48 -18 44 0 Z"/>'),
         ('S', '<path d="M -20 0 c 0 -4 6 -4 8 0 M -6 0 c 0 -4 6 -4 8 0 M 14 -34 c 3 5 3 10 0 14 M 24 -32 c 3 5 3 10 0 14"/>'),
         head(-30, -42, 17)] + ear_inner(-30, -42, 17) + face(-30, -43, 0.85)
    return e

def walking():
    e = [('F', '<path d="M 40 -40 C 52 -52 56 -70 50 -82 C 48 -85 43 -83 45 -79 C 50 -68 46 -54 36 -46 Z"/>'),
         ('F', '<path d="M -36 -30 C -36 -48 -20 -52 0 -52 C 20 -52 42 -50 44 -34 C 46 -22 40 -16 36 -14 L 38 0 L 30 0 L 28 -14 L -20 -14 L -24 0 L -32 0 L -30 -16 C -34 -20 -36 -24 -36 -30 Z"/>'),
         ('S', '<path d="M 20 -14 L 18 0 M -12 -14 L -10 0"/>'),
         head(-38, -52, 15)] + face(-38, -53, 0.75, side=-2)
    return e

POSES = {'sitting': sitting, 'sleeping': sleeping, 'peeking': peeking, 'stretching': stretching,
         'behind': from_behind, 'loaf': loaf, 'walking': walking}
