#pragma once
// Timing of the taxon page's two heavy moments, each line with the median of several runs:
//   photo 4000x3000 -> 640x480: … ms, floor … ms, ratio …
// adding a camera photo (decode in 256 colours, turn, resample, encode, insert) against
// libjpeg's plain decode of the same file at the same DCT reduction plus the encode of the
// result alone;
//   taxon page 10000 taxa: … ms
// the group switch to a group of 10000 taxa up to the drawn taxon page.
// The page needs a QApplication: the caller's, or one made here when there is none.

#include <iosfwd>

void benchTaxa(std::ostream &out);
