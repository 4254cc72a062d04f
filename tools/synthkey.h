#pragma once
// A synthetic key in a real database: T taxa, A answer options under a three-level tree,
// a value in every matrix cell and one small photo per taxon.

#include <QString>

namespace fb {
class Database;
}

namespace synth {

struct Shape {
    int taxa = 2000;
    int answers = 1000;
    // 0: questions of five options each. Otherwise the options are spread over this many
    // questions, the first of which has `bigQuestion` options (a character with many states).
    int questions = 0;
    int bigQuestion = 0;
};

// Fills group 1 of an open, empty key database. Returns the group id.
int makeKey(fb::Database &db, const Shape &shape);

} // namespace synth
