// A lens prescription, as read from a lens file: its surfaces from the front,
// the aperture it starts at, its coating and a factor on its ghosts' gain.
//
// Sign convention: light runs from the front (surface 0) to the back; a
// radius is positive when the sphere's centre lies behind the surface, in the
// direction of travel; 0 is flat.
#pragma once

constexpr int kMaxLensSurfaces = 32;
constexpr int kMinLensSurfaces = 2;

struct LensSurface {
  double radius;     // mm, 0 = flat; positive when the centre lies behind the surface
  double thickness;  // mm to the next surface (for the last: ignored; the image plane is at the BFD)
  double ior;        // index after the surface at 587.6 nm (1 = air)
  double abbe;       // Abbe number of the medium after it; 0 = no dispersion
  double diameter;   // clear aperture, mm
  bool stop;         // the aperture stop (flat)
  int line;          // line in the file, for messages
};

enum class CoatingKind { None, QuarterWave };

struct LensCoating {
  CoatingKind kind = CoatingKind::None;
  double ior = 1.38;          // the layer's index (MgF2)
  double wavelength = 550.0;  // nm, where the layer is a quarter wave thick
};

struct Lens {
  char name[64];
  LensSurface surfaces[kMaxLensSurfaces];
  int count;          // surfaces, the stop included
  double fnumber;     // [aperture] fnumber to start at
  int blades;         // [aperture] blades: 0 = round, else 5..16
  double roundness;   // [aperture] 0..1, optional
  double rotation;    // [aperture] degrees, optional
  LensCoating coating;
  double exposure;    // a factor on the ghosts' gain that needs no guessing
};
