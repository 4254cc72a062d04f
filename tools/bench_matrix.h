#pragma once
// Speed and memory of the matrix: loading a 2000 x 2000 grid from ATTRS and saving it with
// none and with 1000 changed cells, each against a bare read of the same rows through the
// same cursor in the same run; the memory a 2500 x 8000 grid holds; one full repaint of
// that grid scrolled to the middle. Prints one line each:
//   matrix load 2000x2000: 3100 ms, floor 2900 ms, ratio 1.07  (processor …, floor …, ratio …)
//   matrix save 2000x2000, 0 changed: 2100 ms, 0 statements, floor 2000 ms, ratio 1.05
//   matrix save 2000x2000, 1000 changed: 2200 ms, 1000 statements
//   matrix memory 2500x8000: 1.00 bytes/cell
//   matrix paint 2500x8000: 9.1 ms
// The paint needs a QApplication (the caller's, or one made here, offscreen).

#include <iosfwd>

void benchMatrix(std::ostream &out);
