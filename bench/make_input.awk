# Writes one large, valid input file for the benchmark, with CR LF line ends.
#   awk -v kind=radiation   -v stations=S -v points=N      -f make_input.awk   keys 4 and 5
#   awk -v kind=stadia      -v stations=S -v points=N      -f make_input.awk   key 6, stadia
#   awk -v kind=distance    -v stations=S -v points=N      -f make_input.awk   key 6, distances
#   awk -v kind=orientation -v stations=S -v points=N      -f make_input.awk   key 1
#   awk -v kind=traverse    -v stations=S                  -f make_input.awk   keys 2 and 3
# The values are drawn from a fixed seed, so every run gets the same files. Every value is an
# ordinary field observation: no run on these files meets a division by zero or an error box.

function uniform(lo, hi) { return lo + (hi - lo) * rand() }
function line(text) { printf "%s\r\n", text }
function station(k) {
    return sprintf("E%d,%.3f,%.3f,%.3f,%.4f,%.3f,%d", k, uniform(200000, 300000),
                   uniform(150000, 250000), uniform(50, 900), uniform(0, 400),
                   uniform(1.3, 1.7), points)
}
function wrap(a) { return a - 400 * int(a / 400) }

BEGIN {
    srand(13)
    if (kind == "stadia") line("Z,D,E")
    if (kind == "distance") line("Z,D,D")
    if (kind == "traverse") {
        traverse()
    } else if (kind == "orientation") {
        orientation()
    } else {
        line("LEVANTAMENTO DE ENSAIO," stations)
        for (s = 1; s <= stations; s++) {
            line(station(s))
            for (j = 1; j <= points; j++) {
                name = sprintf("P%d.%d", s, j)
                az = uniform(0, 400)
                z = uniform(90, 110)
                if (kind == "stadia") {
                    lower = uniform(0.5, 1.5)
                    line(sprintf("%s,%.4f,%.4f,%.3f,%.3f", name, az, z, lower + uniform(0.05, 1.5),
                                 lower))
                } else {
                    line(sprintf("%s,%.4f,%.4f,%.3f,%.3f", name, az, z, uniform(5, 1500),
                                 uniform(1, 2.5)))
                }
            }
        }
    }
    line("Observador de Ensaio")
    line("Calculador de Ensaio")
}

# Each station sights targets around it at 100 m to 5 km; no target stands on its station.
function orientation(   s, j, m, p, dist, a) {
    line("ORIENTACAO DE ENSAIO," stations)
    for (s = 1; s <= stations; s++) {
        m = uniform(200000, 300000)
        p = uniform(150000, 250000)
        line(sprintf("E%d,%.3f,%.3f,%d", s, m, p, points))
        for (j = 1; j <= points; j++) {
            dist = uniform(100, 5000)
            a = uniform(0, 2 * 3.14159265358979)
            line(sprintf("V%d.%d,%.3f,%.3f,%.4f", s, j, m + dist * sin(a), p + dist * cos(a),
                         uniform(0, 400)))
        }
    }
}

# A walk of sides of 80 to 300 m whose readings carry its bearings from the first known vertex
# to the last one, with closures of a few centimetres and centigrads.
function traverse(   pi, r0, m, p, n, b, prev, i, d, zen, back, fwd, dh, ai, av) {
    pi = 3.14159265358979
    r0 = uniform(0, 400)
    m = uniform(200000, 300000)
    p = uniform(150000, 250000)
    n = uniform(100, 500)
    line(stations ",POLIGONAL DE ENSAIO")
    first = sprintf("%.3f,%.3f,%.3f,%.4f", m, p, n, r0)
    b = uniform(0, 400)
    for (i = 1; i < stations; i++) {
        if (i > 1) b = wrap(b + uniform(-60, 60) + 400)
        bearing[i] = b
        d[i] = uniform(80, 300)
        zen[i] = uniform(97, 103)
    }
    # Forward and back readings of every side: the back reading is free, the forward one
    # turns the back bearing into the next side's bearing.
    fwd[1] = wrap(bearing[1] - r0 + 400)
    for (i = 2; i < stations; i++) {
        back[i] = uniform(0, 400)
        fwd[i] = wrap(bearing[i] - bearing[i - 1] - 200 + back[i] + 800)
    }
    back[stations] = uniform(0, 400)
    r1 = wrap(bearing[stations - 1] + 200 - back[stations] + 400 + uniform(-0.005, 0.005))
    for (i = 1; i < stations; i++) {
        m += d[i] * sin(zen[i] * pi / 200) * sin(bearing[i] * pi / 200)
        p += d[i] * sin(zen[i] * pi / 200) * cos(bearing[i] * pi / 200)
        n += d[i] * cos(zen[i] * pi / 200)
    }
    line(first)
    line(sprintf("%.3f,%.3f,%.3f,%.4f", m + uniform(-0.05, 0.05), p + uniform(-0.05, 0.05),
                 n + uniform(-0.05, 0.05), r1))
    for (i = 1; i <= stations; i++) {
        ai = uniform(1.3, 1.7)
        if (i > 1) {
            av = uniform(1.2, 1.9)
            line(sprintf("E%d,%.4f,%.4f,%.3f,%.3f,%.3f", i, back[i], 200 - zen[i - 1],
                         d[i - 1] + uniform(-0.01, 0.01), ai, av))
        }
        if (i < stations) {
            av = uniform(1.2, 1.9)
            text = sprintf("%.4f,%.4f,%.3f,%.3f,%.3f", fwd[i], zen[i], d[i], ai, av)
            line(i == 1 ? "E1," text : text)
        }
    }
}
