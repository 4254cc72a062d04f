#pragma once
// Timing of the web export of a key with 500 taxa and 1000 photos of 1600 x 1200 pixels,
// against its picture work alone (the same decodes, resamples and encodes of the same photos,
// in memory, in the same run). Prints:
//   web export 500 taxa, 1000 photos 1600x1200: … ms, pictures … ms, ratio …; processor … ms, … ms, ratio …
// (the processor times of the same two runs, steadier than the wall times on a busy machine).

#include <ostream>

void benchWebExport(std::ostream &out);
