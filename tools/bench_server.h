#pragma once
#include <ostream>

// The finder's load of a 2000x1000 key through a private Firebird server on the loopback
// against the same load from the same file through the embedded engine.
void benchServerLoad(std::ostream &out);
