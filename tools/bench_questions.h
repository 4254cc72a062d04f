#pragma once
// Timing of the question tree of a 10000-node key: loading it from the database into the
// tree model, and renumbering every node in the database. Each is compared in the same run
// with its floor: a bare read of the same rows through the same cursor, and the same 10000
// updates through the same prepared statement with the values worked out beforehand.
//   tree load 10000 nodes: 52 ms, floor 47 ms, ratio 1.11
//   renumber 10000 nodes: 410 ms, floor 395 ms, ratio 1.04

#include <iosfwd>

void benchQuestions(std::ostream &out);
