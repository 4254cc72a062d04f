#pragma once
// Aids to identification beyond the filter itself: which questions split the listed taxa
// best, why a taxon is excluded by the chosen answers, and a filter that lets a few
// chosen answers disagree. Plain functions over the key's value strings.

#include "identify/filter.h"
#include "identify/key.h"

#include <span>
#include <string_view>
#include <vector>

namespace identify {

// A taxon may have an option when its value there is "+", "?" or a group mark.
bool mayHave(char value);

// The expected information (bits) an answer to one question gives about the listed taxa.
// `values`: the value strings of the listed taxa; `options`: the question's answer numbers.
// With N the listed taxa and n_t the number of options taxon t may have (taxa with none
// take no part): P(j) = sum over taxa that may have j of 1/n_t, over the taxa with n_t >= 1;
// c_j = the taxa that may have j; gain = T/N (log2 N - sum_j P(j) log2 c_j), with T the
// taxa taking part: a specimen that may have none of the options gives no answer.
double questionGain(std::span<const std::string_view> values, std::span<const int> options);

struct RankedQuestion {
    int node = -1; // absolute node index of the question
    double gain = 0;
};

// A question is an inner node with at least one answer option among its direct children;
// its options are those children. Returns at most `count` questions in falling gain
// (equal gains in tree order), leaving out questions with an option already chosen and
// questions whose gain is 0. `listed`: taxon indexes still listed.
std::vector<RankedQuestion> bestQuestions(const Key &key, std::span<const int> listed,
                                          std::span<const ChosenAnswer> chosen, int count = 5);

// One reason a taxon does not fit: the chosen answers concerned (one for a single option,
// all the group's options for an alternative group) and why.
struct Exclusion {
    enum Kind {
        PresentChosenAbsent, // "+" chosen as not present
        AbsentChosenPresent, // "-" chosen as present
        NotApplicable,       // "*" chosen in either state
        GroupAllAbsent       // every option of an alternative group chosen as not present
    };
    Kind kind = PresentChosenAbsent;
    std::vector<int> answers;
};

// Every reason the chosen answers exclude the taxon whose value string is `values`, in
// the order of the chosen answers (a group where its first chosen option stands). Empty
// exactly when taxonFits() holds.
std::vector<Exclusion> exclusions(std::string_view values, std::span<const ChosenAnswer> chosen);

// The number of exclusions (an alternative group counts once), counted no further than
// limit + 1.
int mismatchCount(std::string_view values, std::span<const ChosenAnswer> chosen, int limit);

// Per taxon index: the number of mismatches when at most `tolerance` (a taxon is listed),
// -1 when more. With tolerance 0 the listed taxa are exactly those of filterSpecies().
std::vector<int> filterWithTolerance(const Key &key, std::span<const ChosenAnswer> chosen, int tolerance);

// One line per reason, in Hungarian, naming the options as "question: option".
QString describeExclusion(const Key &key, const Exclusion &e);

} // namespace identify
