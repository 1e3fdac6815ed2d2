// Test support: the GL drivers stay loaded to the end of the process.
#pragma once

// Keeps the GL driver libraries loaded so that leak reports can name them.
void PinGlDrivers();
