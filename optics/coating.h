// Reflectances at normal incidence: bare faces (Fresnel) and faces with one
// thin layer (a quarter wave thick at the coating's design wavelength).
#pragma once

#include "optics/lens.h"

// ((n1 - n2) / (n1 + n2))^2.
double FresnelReflectance(double n1, double n2);

// The reflectance of the face between indices n1 and n2 at `wavelengthNm`.
// A face between glass and air (exactly one side 1.0) under a quarter-wave
// coating takes the single-layer thin-film reflectance, the layer of index
// coating.ior being lambda0 / (4 nc) thick: at lambda0 it is
// ((n0 ns - nc^2) / (n0 ns + nc^2))^2, and it rises away from it. Every other
// face (cemented between glasses, or no coating) gives Fresnel's.
double SurfaceReflectance(double n1, double n2, const LensCoating& coating,
                          double wavelengthNm);

// The reflectance for unpolarised light of the face between indices n1 (the
// side the light comes from) and n2, at `wavelengthNm`, for an angle of
// incidence whose cosine in n1 is `cosIncidence` (0..1): the mean of the s and
// p reflectances, with the same single layer as SurfaceReflectance on a coated
// face between glass and air. 1 past the critical angle (total reflection).
// At cosIncidence 1 it is SurfaceReflectance.
double SurfaceReflectanceAt(double n1, double n2, const LensCoating& coating,
                            double wavelengthNm, double cosIncidence);
