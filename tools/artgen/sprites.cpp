#include "sprites.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "sprite_canvas.h"

namespace {

constexpr int kHardGlowSize = 128;
constexpr int kBigGlowSize = 256;
constexpr int kHaloSize = 128;
constexpr int kStreaksSize = 256;
constexpr double kPi = 3.14159265358979323846;

double Radius(double x, double y) { return std::sqrt(x * x + y * y); }

double Gaussian(double distance, double width) {
  const double t = distance / width;
  return std::exp(-t * t);
}

Colour HardGlowAt(double x, double y) {
  const double r = Radius(x, y);
  const double core = 0.6 * Gaussian(r, 0.12);
  const double body = 0.5 * FadeOut(r, 0.2, 0.55);
  const double skirt = 0.25 * Gaussian(r, 0.4);
  return Grey((core + body + skirt) * FadeOut(r, 0.65, 0.9));
}

Colour BigGlowAt(double x, double y) {
  const double r = Radius(x, y);
  const double glow =
      0.55 * Gaussian(r, 0.28) + 0.45 * std::pow(std::max(0.0, 1.0 - r / 0.92), 3.0);
  return Grey(glow * FadeOut(r, 0.75, 0.95));
}

// A ring of the given radius: sharp on the outside, softer towards the centre.
double Ring(double r, double ringRadius) {
  const double width = r < ringRadius ? 0.10 : 0.04;
  return Gaussian(r - ringRadius, width);
}

Colour HaloAt(double x, double y) {
  const double r = Radius(x, y);
  const double fade = FadeOut(r, 0.78, 0.92);
  const double inside = 0.06 * (1.0 - SmoothStep(0.55, 0.7, r));
  return Colour{(Ring(r, 0.71) + inside) * fade, (Ring(r, 0.70) + inside) * fade,
                (Ring(r, 0.69) + inside) * fade};
}

// A line of light through the centre at an angle, brightest at the centre
// and fading to nothing at `length` from it.
struct Ray {
  double angle = 0.0;
  double length = 0.0;
  double width = 0.0;
  double brightness = 0.0;
};

std::vector<Ray> MakeRays() {
  std::vector<Ray> rays;
  // Three bright lines, six spikes, then fainter lines at fixed random angles:
  // the seed only fixes their layout.
  for (int i = 0; i < 3; ++i) {
    rays.push_back(Ray{kPi / 12.0 + i * kPi / 3.0, 0.9, 0.012, 1.0});
  }
  std::minstd_rand generator(20240611u);
  const auto unit = [&generator] {
    return static_cast<double>(generator() - std::minstd_rand::min()) /
           static_cast<double>(std::minstd_rand::max() - std::minstd_rand::min());
  };
  for (int i = 0; i < 12; ++i) {
    const double angle = unit() * kPi;
    const double length = 0.35 + 0.5 * unit();
    const double brightness = 0.25 + 0.4 * unit();
    rays.push_back(Ray{angle, length, 0.006 + 0.006 * unit(), brightness});
  }
  return rays;
}

double RayLight(const Ray& ray, double x, double y) {
  const double along = std::fabs(x * std::cos(ray.angle) + y * std::sin(ray.angle));
  const double across = std::fabs(x * std::sin(ray.angle) - y * std::cos(ray.angle));
  const double reach = std::max(0.0, 1.0 - along / ray.length);
  return ray.brightness * reach * reach * Gaussian(across, ray.width);
}

Colour StreaksAt(const std::vector<Ray>& rays, double x, double y) {
  const double r = Radius(x, y);
  double light = 0.6 * Gaussian(r, 0.05);
  for (const Ray& ray : rays) {
    light += RayLight(ray, x, y);
  }
  return Grey(light * FadeOut(r, 0.8, 0.95));
}

}  // namespace

Picture MakeHardGlow() { return RenderSprite(kHardGlowSize, HardGlowAt); }

Picture MakeBigGlow() { return RenderSprite(kBigGlowSize, BigGlowAt); }

Picture MakeHalo() { return RenderSprite(kHaloSize, HaloAt); }

// The program's icon: the hard glow and the streaks in warm white inside a
// cool halo, on black.
Picture MakeIcon(int side) {
  const std::vector<Ray> rays = MakeRays();
  return RenderSprite(side, [&rays](double x, double y) {
    const double glow = HardGlowAt(1.4 * x, 1.4 * y).red + 0.8 * StreaksAt(rays, x, y).red;
    const Colour halo = HaloAt(1.1 * x, 1.1 * y);
    return Colour{glow + 0.5 * halo.red, 0.9 * glow + 0.7 * halo.green, 0.7 * glow + halo.blue};
  });
}

Picture MakeStreaks() {
  const std::vector<Ray> rays = MakeRays();
  return RenderSprite(kStreaksSize, [&rays](double x, double y) { return StreaksAt(rays, x, y); });
}
