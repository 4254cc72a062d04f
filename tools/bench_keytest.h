#pragma once
// The key test page and grid editing:
//   test key 2000x1000: 40 ms, finder load 900 ms, ratio 0.04
//     the test key built from the grid in memory (tree rows, taxon table, hints and first
//     photos from the database) against the finder's load of the same key from the
//     database, same run, medians of five;
//   undo fill 10000 cells: 4.0 ms   (a fill of one taxon column of 10000 answer rows)
//   paste 1000x100: 30 ms           (clipboard text parsed, checked, applied, one undo step)

#include <iosfwd>

void benchKeyTest(std::ostream &out);
