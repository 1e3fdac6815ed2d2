// Zemax sequential lens files (*.zmx), as lens makers publish their stock
// lenses: text in UTF-16 LE with a byte-order mark, UTF-8 or ASCII, one record
// a line. What is read:
//
//   NAME  the lens's name (else the file's)     UNIT MM ...  lengths in mm
//   MODE SEQ   sequential                        SURF n       surface n, from 0
// and within a surface:
//   TYPE STANDARD   a sphere or plane            CURV c    curvature 1/radius
//   DISZ t          thickness to the next        GLAS NAME a b nd vd ...
//   DIAM d          semi-diameter                STOP      the aperture stop
//   CONI k          conic constant (0 only)
//
// SURF 0 is the object (at any distance: the light is taken from far away)
// and the last SURF the image (where the paraxial focus is taken instead):
// the surfaces between are the lens, in air before and after. A surface
// without GLAS is air; GLAS's 5th and 6th fields (counting GLAS) are the
// glass's n_d and V_d (V_d 0: no dispersion). A radius is 1/CURV to 15
// significant digits. A STOP on a curved surface is
// put, flat, at that surface's vertex: just in front of it when the surface
// bows away from the front (radius > 0), just behind it otherwise, so that it
// never cuts the glass. Every other record is ignored.
//
// Refused, each with its line: a surface of another TYPE (an asphere, a
// coordinate break, ...), a conic, a mirror, a glass given by name only, an
// infinite thickness inside the lens, units other than MM, a mode other than
// SEQ, SURF numbers out of order, a line with a control character (a file
// damaged, or UTF-16 without its byte-order mark), UTF-16 big-endian. The
// file carries no iris, coating or exposure: the lens starts at its full
// aperture with a round iris, uncoated, at exposure 1 (the command line can
// change them). The limits and checks are those of every lens file: 64 KiB
// (of the file as it is on disk), 2 to 32 surfaces, every number finite and
// in the TOML fields' ranges, CheckLens.
#pragma once

#include <cstddef>

#include "optics/lens.h"

// Parses `text` (the whole file's bytes) named `fileName` as a Zemax file
// into *lens; on failure false with "FILE:LINE: what is wrong" in `message`
// and *lens untouched.
bool ParseZemaxLens(const char* text, size_t size, const char* fileName, Lens* lens,
                    char* message, size_t messageSize);
