#pragma once
// Timing of the all-questions tree's search on a key shaped like a large virus key: 4000
// answer options under 60 questions, one of them with 1500. The time from the typed text
// to the tree laid out and drawn again, median over several texts:
//   tree filter 4000 options: 12 ms

#include <iosfwd>

void benchTreeFilter(std::ostream &out);
