#pragma once
// The finder's loading of one group's key from the database.

#include "identify/key.h"

#include <functional>

namespace fb {
class Query;
}

namespace identify {

// Where a load has got to, for a window that shows it: the phase, the rows done and the
// rows expected (for the matrix, taxa x answer options: every cell that may have a row).
struct LoadProgress {
    enum class Phase { Questions, Hints, Taxa, Photos, Values };
    Phase phase = Phase::Questions;
    long long done = 0;
    long long expected = 0;
};
// Called at each phase's start and end and every few thousand rows in between.
using LoadProgressHook = std::function<void(const LoadProgress &)>;

// Fills `key` (question tree, hints with pictures, taxa with first photos, value strings)
// for the group. The about texts are the caller's. A database error or a picture that is
// not a JPEG stops the load with an exception; what was loaded up to there stays.
void loadFinderKey(Key &key, fb::Query &tmpquery, fb::Query &tmpquery2, int groupId,
                   const LoadProgressHook &progress = {});

// The statements the loader runs, for the benchmark's bare read of the same rows.
QString questionsSql(int groupId);
QString hintsSql(int groupId);
QString taxaSql(int groupId);
QString firstPhotosSql(int groupId);
QString valuesSql(int groupId);

} // namespace identify
