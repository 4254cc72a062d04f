#pragma once
// Timing of the group copy of a synthetic key (2000 taxa x 1000 answer options, one photo per
// taxon) into a fresh key database, against a floor: the same source rows read and the same
// inserts run through the same database layer, without id maps or progress. Prints:
//   group copy 2000x1000, 2000 photos: … ms, floor … ms, ratio …

void benchCopy();
