// make_assets: draws Meteorkeys' sprites and icon from code, so the game ships
// no third-party artwork and every image can be rebuilt from this one file.
//
//   make_assets <repository-root>
//
// Shapes are described in a 64 x 64 design space and sampled 4 x 4 per pixel;
// that gives smooth edges and lets the icon reuse them at any scale.

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace meteorkeys {

struct Rgba {
    double r = 0, g = 0, b = 0, a = 0;  // straight (non-premultiplied) alpha
};

constexpr Rgba kClear{};
constexpr double kPi = 3.14159265358979323846;

Rgba rgb(double r, double g, double b) { return {r, g, b, 1.0}; }
Rgba scaled(Rgba c, double k) { return {c.r * k, c.g * k, c.b * k, c.a}; }
Rgba mix(Rgba a, Rgba b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}
double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }
double smoothstep(double e0, double e1, double x) {
    const double t = clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}

// Premultiplied float canvas; converted to 8-bit only when saving.
class Canvas {
public:
    explicit Canvas(int size) : size_(size), px_(static_cast<std::size_t>(size * size)) {}
    int size() const { return size_; }

    // Composites `shader` (design coordinates 0..extent) over the canvas, with the
    // design origin at pixel (ox, oy) and `scale` pixels per design unit.
    void paint(const std::function<Rgba(double, double)>& shader, double extent, double ox,
               double oy, double scale) {
        constexpr int kSub = 4;
        const int x0 = std::max(0, static_cast<int>(std::floor(ox)));
        const int y0 = std::max(0, static_cast<int>(std::floor(oy)));
        const int x1 = std::min(size_, static_cast<int>(std::ceil(ox + extent * scale)));
        const int y1 = std::min(size_, static_cast<int>(std::ceil(oy + extent * scale)));
        for (int py = y0; py < y1; ++py) {
            for (int px = x0; px < x1; ++px) {
                std::array<double, 4> sum{};
                for (int sy = 0; sy < kSub; ++sy) {
                    for (int sx = 0; sx < kSub; ++sx) {
                        const double x = (px + (sx + 0.5) / kSub - ox) / scale;
                        const double y = (py + (sy + 0.5) / kSub - oy) / scale;
                        const Rgba c = shader(x, y);
                        sum[0] += c.r * c.a;
                        sum[1] += c.g * c.a;
                        sum[2] += c.b * c.a;
                        sum[3] += c.a;
                    }
                }
                auto& dst = px_[static_cast<std::size_t>(py * size_ + px)];
                const double n = kSub * kSub;
                const double a = sum[3] / n;
                dst[0] = sum[0] / n + dst[0] * (1 - a);
                dst[1] = sum[1] / n + dst[1] * (1 - a);
                dst[2] = sum[2] / n + dst[2] * (1 - a);
                dst[3] = a + dst[3] * (1 - a);
            }
        }
    }

    bool save(const std::filesystem::path& path) const {
        SDL_Surface* s =
            SDL_CreateRGBSurfaceWithFormat(0, size_, size_, 32, SDL_PIXELFORMAT_RGBA32);
        if (s == nullptr) return false;
        auto to8 = [](double v) { return static_cast<Uint8>(std::lround(clamp01(v) * 255.0)); };
        for (int y = 0; y < size_; ++y) {
            auto* row = static_cast<Uint8*>(s->pixels) + y * s->pitch;
            for (int x = 0; x < size_; ++x) {
                const auto& p = px_[static_cast<std::size_t>(y * size_ + x)];
                const double a = p[3];
                // Un-premultiply: PNG stores straight alpha.
                const double k = a > 1e-6 ? 1.0 / a : 0.0;
                row[x * 4 + 0] = to8(p[0] * k);
                row[x * 4 + 1] = to8(p[1] * k);
                row[x * 4 + 2] = to8(p[2] * k);
                row[x * 4 + 3] = to8(a);
            }
        }
        std::filesystem::create_directories(path.parent_path());
        const bool ok = IMG_SavePNG(s, path.string().c_str()) == 0;
        SDL_FreeSurface(s);
        return ok;
    }

private:
    int size_;
    std::vector<std::array<double, 4>> px_;
};

// ---- geometry -------------------------------------------------------------

struct Vec2 {
    double x, y;
};

// Signed distance to a simple polygon: negative inside.
double polygonDistance(const std::vector<Vec2>& poly, double x, double y) {
    double d = 1e9;
    bool inside = false;
    for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const Vec2 a = poly[j], b = poly[i];
        const double ex = b.x - a.x, ey = b.y - a.y;
        const double wx = x - a.x, wy = y - a.y;
        const double t = clamp01((wx * ex + wy * ey) / (ex * ex + ey * ey));
        d = std::min(d, std::hypot(wx - ex * t, wy - ey * t));
        if ((a.y > y) != (b.y > y) && x < a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y))
            inside = !inside;
    }
    return inside ? -d : d;
}

std::vector<Vec2> mirrored(std::vector<Vec2> poly, double axis) {
    for (auto& p : poly) p.x = 2 * axis - p.x;
    return poly;
}

// ---- deterministic noise ----------------------------------------------------

double hash01(int x, int y, std::uint32_t seed) {
    std::uint32_t h = seed * 0x9E3779B9u ^ static_cast<std::uint32_t>(x) * 0x85EBCA6Bu ^
                      static_cast<std::uint32_t>(y) * 0xC2B2AE35u;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return (h & 0xFFFFFF) / double(0x1000000);
}

double valueNoise(double x, double y, std::uint32_t seed) {
    const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
    const double fx = smoothstep(0, 1, x - ix), fy = smoothstep(0, 1, y - iy);
    const double top =
        hash01(ix, iy, seed) + (hash01(ix + 1, iy, seed) - hash01(ix, iy, seed)) * fx;
    const double bot =
        hash01(ix, iy + 1, seed) + (hash01(ix + 1, iy + 1, seed) - hash01(ix, iy + 1, seed)) * fx;
    return top + (bot - top) * fy;
}

double fbm(double x, double y, std::uint32_t seed) {
    double sum = 0, amp = 0.5, freq = 1;
    for (int i = 0; i < 4; ++i, amp *= 0.5, freq *= 2.1)
        sum += amp * valueNoise(x * freq, y * freq, seed + i);
    return sum;  // roughly 0..0.94
}

// ---- asteroid ---------------------------------------------------------------

// Light comes from the top-left, slightly towards the viewer.
constexpr double kLx = -0.52, kLy = -0.55, kLz = 0.65;

struct Crater {
    double x, y, r;
};
constexpr std::array<Crater, 5> kCraters{{{23.5, 23.0, 6.5},
                                          {40.0, 37.0, 5.0},
                                          {21.0, 41.5, 3.2},
                                          {40.5, 19.5, 2.6},
                                          {31.5, 48.0, 2.2}}};

// Outline: straight-ish facets between a ring of jittered corner radii give the
// chipped look of a broken rock; a little noise keeps the facets from being too clean.
double asteroidRadius(double angle) {
    constexpr int kCorners = 9;
    const double t = (angle + kPi) / (2 * kPi) * kCorners;
    const int i = static_cast<int>(std::floor(t));
    const double f = t - i;
    auto corner = [](int k) { return 21.0 + 9.5 * hash01(k % kCorners, 0, 5); };
    const double facet = corner(i) + (corner(i + 1) - corner(i)) * f;
    // Noise is sampled on a circle so the outline closes without a seam.
    const double wobble = valueNoise(5 + 4 * std::cos(angle), 5 + 4 * std::sin(angle), 7) - 0.5;
    return std::min(30.5, facet + 0.9 * std::sin(3 * angle + 1.3) + 1.6 * wobble);
}

// Height field: coarse lumps plus crater bowls with raised rims.
double asteroidHeight(double x, double y) {
    double h = 3.2 * fbm(x / 8, y / 8, 11) + 0.8 * fbm(x / 2.5, y / 2.5, 13);
    for (const auto& c : kCraters) {
        const double t = std::hypot(x - c.x, y - c.y) / c.r;
        if (t < 1)
            h -= 0.45 * c.r * (1 - t * t);
        else if (t < 1.45)
            h += 0.12 * c.r * std::sin((t - 1) / 0.45 * kPi);
    }
    return h;
}

Rgba asteroidShader(double x, double y) {
    const double dx = x - 32, dy = y - 32;
    const double dist = std::hypot(dx, dy);
    const double edge = asteroidRadius(std::atan2(dy, dx));
    if (dist > edge) return kClear;

    // Treat the outline as a squashed sphere, then tilt the normal by the height field.
    const double d = dist / edge;
    double nx = dx / edge, ny = dy / edge, nz = std::sqrt(std::max(0.0, 1.15 - d * d));
    constexpr double e = 0.35;
    nx -= 0.9 * (asteroidHeight(x + e, y) - asteroidHeight(x - e, y)) / (2 * e);
    ny -= 0.9 * (asteroidHeight(x, y + e) - asteroidHeight(x, y - e)) / (2 * e);
    const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
    const double lambert = std::max(0.0, (nx * kLx + ny * kLy + nz * kLz) / len);

    double albedo = 0.78 + 0.4 * (fbm(x / 3, y / 3, 23) - 0.47);
    for (const auto& c : kCraters) {
        const double t = std::hypot(x - c.x, y - c.y) / c.r;
        albedo *= 0.72 + 0.28 * smoothstep(0.6, 1.0, t);  // dusty crater floors
        albedo *= 1.0 + 0.10 * (1 - smoothstep(0.0, 0.25, std::abs(t - 1.12)));  // bright rims
    }
    const double light = 0.26 + 0.85 * lambert;             // keep the night side off pure black
    const double rim = 1 - 0.2 * smoothstep(0.85, 1.0, d);  // darken the limb
    const double v = albedo * light * rim;
    const Rgba stone = rgb(0.66, 0.63, 0.60);
    return scaled(stone, v);
}

// ---- ship -------------------------------------------------------------------

constexpr double kMid = 32;

// Fuselage half-width along its length: ogive nose widening into a straight body.
double hullHalfWidth(double y) {
    if (y < 3 || y > 50) return -1;
    const double nose = 6.0 * std::sqrt(std::min(1.0, (y - 3) / 20.0));
    return y > 46 ? nose - (y - 46) * 0.35 : nose;
}

std::vector<Vec2> hullPolygon() {
    std::vector<Vec2> left, right;
    for (double y = 3; y <= 50.01; y += 0.5) {
        const double w = std::max(0.0, hullHalfWidth(y));
        left.push_back({kMid - w, y});
        right.push_back({kMid + w, y});
    }
    std::vector<Vec2> poly(right.begin(), right.end());
    poly.insert(poly.end(), left.rbegin(), left.rend());
    return poly;
}

const std::vector<Vec2> kHull = hullPolygon();
const std::vector<Vec2> kWingL = {{27.5, 22},  {7, 40},  {4, 45.5},
                                  {5.5, 48.5}, {13, 47}, {27.5, 44}};
const std::vector<Vec2> kWingR = mirrored(kWingL, kMid);
const std::vector<Vec2> kEngine = {{24, 39}, {40, 39}, {41.5, 51.5}, {22.5, 51.5}};

// Flat-shaded plate with a dark outline, so overlapping parts stay distinct.
Rgba panel(Rgba base, double sdf, double shade) {
    Rgba c = scaled(base, shade);
    if (sdf > -0.8) c = scaled(c, 0.55);
    return c;
}

Rgba shipShader(double x, double y) {
    // Exhaust nozzles sit on top of everything so their glow reads over the hull.
    for (const double nx : {28.5, 35.5}) {
        const double t = std::hypot((x - nx) / 2.6, (y - 50.5) / 1.6);
        if (t < 1) return mix(rgb(1.0, 0.95, 0.55), rgb(0.95, 0.42, 0.08), smoothstep(0.2, 1.0, t));
    }

    // Cockpit canopy: deep blue glass with a glint towards the light.
    const double cx = (x - kMid) / 3.1, cy = (y - 18.5) / 6.5;
    const double canopy = cx * cx + cy * cy;
    if (canopy < 1) {
        Rgba glass =
            mix(rgb(0.45, 0.85, 1.0), rgb(0.05, 0.15, 0.38), smoothstep(-0.6, 0.9, cy + 0.3 * cx));
        const double glint = std::hypot(cx + 0.35, cy + 0.45);
        glass = mix(glass, rgb(1, 1, 1), 1 - smoothstep(0.0, 0.3, glint));
        if (canopy > 0.75) glass = scaled(glass, 0.5);
        return glass;
    }

    const double hull = polygonDistance(kHull, x, y);
    if (hull < 0) {
        // Cylindrical fuselage: brightest just left of the spine, facing the light.
        const double w = std::max(0.5, hullHalfWidth(y));
        const double u = std::clamp((x - kMid) / w, -1.0, 1.0);
        const double nz = std::sqrt(1 - u * u);
        const double lambert = std::max(0.0, u * kLx + 0.25 * kLy + nz * kLz);
        const double shine = std::pow(std::max(0.0, 1 - std::abs(u + 0.35) * 2.2), 3) * 0.35;
        Rgba base = rgb(0.80, 0.83, 0.88);
        if (std::abs(x - kMid) < 0.9 && y > 26 && y < 44)
            base = rgb(0.25, 0.45, 0.85);                       // spine stripe
        if (y > 5.5 && y < 8.5) base = rgb(0.85, 0.22, 0.18);   // nose band
        if (std::abs(y - 34) < 0.35) base = scaled(base, 0.7);  // panel seam
        Rgba c = panel(base, hull, 0.3 + 0.8 * lambert);
        return {c.r + shine, c.g + shine, c.b + shine, 1};
    }

    // Wing cannons: short barrels poking out ahead of the leading edge.
    const double gun = std::abs(std::abs(x - kMid) - 14);
    if (gun < 1.1 && y > 26.5 && y < 38) {
        const double shade = 0.9 - 0.5 * (x > kMid) - 0.3 * (gun > 0.55) + 0.2 * (y < 28);
        return scaled(rgb(0.55, 0.58, 0.64), std::max(0.25, shade));
    }

    const double engine = polygonDistance(kEngine, x, y);
    if (engine < 0) {
        const double u = (x - kMid) / 8;
        return panel(rgb(0.42, 0.44, 0.50), engine,
                     0.8 - 0.35 * u + 0.15 * std::sin((y - 40) * 1.2));
    }

    for (const auto* wing : {&kWingL, &kWingR}) {
        const double d = polygonDistance(*wing, x, y);
        if (d >= 0) continue;
        const double side = wing == &kWingL ? 1.0 : -1.0;  // +1 on the lit (left) wing
        const double ax = std::abs(x - kMid);
        // Leading edge runs from the wing root (|x| 4.5, y 22) out to (|x| 25, y 40).
        const double lead = std::abs((ax - 4.5) * 18 - (y - 22) * 20.5) / std::hypot(20.5, 18.0);
        Rgba base = rgb(0.52, 0.58, 0.70);
        if (ax > 21.5 && y > 40) base = rgb(0.88, 0.25, 0.20);             // wingtip markings
        if (std::abs(ax - 15) < 0.4 && y > 33) base = scaled(base, 0.75);  // flap seam
        double shade = 0.75 + 0.15 * side - 0.012 * (y - 30);
        shade += 0.45 * (1 - smoothstep(0.3, 2.2, lead));
        return panel(base, d, shade);
    }
    return kClear;
}

// ---- icon -------------------------------------------------------------------

Rgba iconBackground(double x, double y) {
    const double r = std::hypot(x - 128, y - 128);
    if (r > 124) return kClear;
    Rgba c = mix(rgb(0.07, 0.09, 0.24), rgb(0.01, 0.01, 0.06), smoothstep(0, 124, r));
    // Sparse deterministic stars on a 12-unit grid.
    const int gx = static_cast<int>(x / 12), gy = static_cast<int>(y / 12);
    if (hash01(gx, gy, 91) < 0.35) {
        const double sx = (gx + 0.2 + 0.6 * hash01(gx, gy, 92)) * 12;
        const double sy = (gy + 0.2 + 0.6 * hash01(gx, gy, 93)) * 12;
        const double b = 1 - smoothstep(0.0, 0.6 + hash01(gx, gy, 94), std::hypot(x - sx, y - sy));
        c = mix(c, rgb(0.9, 0.93, 1.0), b);
    }
    if (r > 119)
        c = mix(c, rgb(0.30, 0.45, 0.85),
                smoothstep(119, 122, r) * (1 - smoothstep(122.5, 124, r)));
    return c;
}

// Exhaust flame (painted under the ship) and laser (painted over it), in icon pixels.
Rgba iconFlame(double x, double y) {
    const double t = (y - 196) / 34;
    if (t < 0 || t > 1) return kClear;
    const double half = 11 * (1 - t) + 1;
    const double u = std::abs(x - 128) / half;
    if (u > 1) return kClear;
    Rgba c = mix(rgb(1.0, 0.95, 0.6), rgb(1.0, 0.45, 0.05), smoothstep(0.0, 0.8, t + 0.5 * u));
    c.a = (1 - u * u) * (1 - t);
    return c;
}

Rgba iconLaser(double x, double y) {
    // Impact flash where the beam meets the rock.
    const double hit = std::hypot(x - 128, (y - 106) * 1.4);
    if (hit < 9 && y < 110) {
        Rgba c = mix(rgb(1, 1, 1), rgb(0.3, 0.85, 1.0), smoothstep(0.0, 6.0, hit));
        c.a = 1 - smoothstep(2.0, 9.0, hit);
        return c;
    }
    if (y < 100 || y > 140) return kClear;
    const double d = std::abs(x - 128);
    const double fade = smoothstep(100, 108, y) * (1 - smoothstep(134, 140, y));
    Rgba c = mix(rgb(0.9, 1.0, 1.0), rgb(0.2, 0.8, 1.0), smoothstep(0.0, 2.5, d));
    c.a = (1 - smoothstep(0.8, 4.5, d)) * fade;
    return c;
}

}  // namespace meteorkeys

int main(int argc, char** argv) {
    using namespace meteorkeys;
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <repository-root>\n", argv[0]);
        return 2;
    }
    if (SDL_Init(0) != 0 || IMG_Init(IMG_INIT_PNG) == 0) {
        std::fprintf(stderr, "SDL init failed: %s\n", SDL_GetError());
        return 1;
    }
    const std::filesystem::path root = argv[1];
    bool ok = true;
    auto save = [&](const Canvas& canvas, const std::filesystem::path& rel) {
        if (canvas.save(root / rel)) {
            std::printf("wrote %s\n", (root / rel).string().c_str());
        } else {
            std::fprintf(stderr, "failed to write %s: %s\n", (root / rel).string().c_str(),
                         SDL_GetError());
            ok = false;
        }
    };

    Canvas ship(64);
    ship.paint(shipShader, 64, 0, 0, 1);
    save(ship, "resources/player.png");

    Canvas rock(64);
    rock.paint(asteroidShader, 64, 0, 0, 1);
    save(rock, "Resources/asteroid.png");

    Canvas icon(256);
    icon.paint(iconBackground, 256, 0, 0, 1);
    icon.paint(asteroidShader, 64, 128 - 32 * 1.6, 78 - 32 * 1.6, 1.6);
    icon.paint(iconFlame, 256, 0, 0, 1);
    icon.paint(shipShader, 64, 128 - 32 * 1.45, 138, 1.45);
    icon.paint(iconLaser, 256, 0, 0, 1);
    save(icon, "resources/icon/meteorkeys.png");

    IMG_Quit();
    SDL_Quit();
    return ok ? 0 : 1;
}
