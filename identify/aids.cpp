/*
 * Ranks the key's questions by how much their answer is expected to narrow the listed taxa, and
 * finds or counts conflicts between one taxon and the chosen answers. Each taxon has a value
 * string indexed by answer number; its codes are '+', '-', '*', '?' or a group mark. bestQuestions
 * gathers questions from the node tree, sums every listed taxon into one flat Sums table through
 * addTaxon, then scores each question with gainOf. exclusions lists the conflicts for one taxon
 * and mismatchCount counts them under the same rules. filterWithTolerance applies the count to
 * every taxon, and describeExclusion turns an exclusion into text.
 */
#include "identify/aids.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>

namespace identify {

namespace {

// Answer numbers are 1-based positions in the value string. A number outside it, including any
// answer against an empty string, reads as '?', which conflicts with nothing.
char valueAt(std::string_view values, int answerNumber)
{
    const auto k = static_cast<size_t>(answerNumber);
    return answerNumber >= 1 && k <= values.size() ? values[k - 1] : '?';
}

// Every other character is a group mark: the options that carry the same mark in one string
// conflict only together, when all of them were chosen with state 2.
bool isMark(char c)
{
    return c != '*' && c != '+' && c != '-' && c != '?';
}

struct Question {
    int node;
    std::vector<int> options; // answer numbers
};

// A question is a node with at least one answer child of positive number. Its options keep the
// children's order, and nodes without such children are left out.
std::vector<Question> questionsOf(const Key &key)
{
    std::vector<Question> questions;
    for (size_t i = 0; i < key.nodes.size(); ++i) {
        Question q{static_cast<int>(i), {}};
        for (int c : key.nodes[i].children) {
            const QuestionNode &child = key.nodes[static_cast<size_t>(c)];
            if (child.isAnswer() && child.answerNumber > 0)
                q.options.push_back(child.answerNumber);
        }
        if (!q.options.empty())
            questions.push_back(std::move(q));
    }
    return questions;
}

// Sums over the taxa for one question's options, laid out one after another for all
// questions, so that the taxa are read once each, front to back.
struct Sums {
    std::vector<double> p;   // per option slot: sum of 1/n_t
    std::vector<int> c;      // per option slot: taxa that may have it
    std::vector<int> taking; // per question: taxa with n_t >= 1
};

// A taxon that may have n of a question's options adds 1/n to each of them; one with none adds
// nothing and does not count as taking part. Example: codes '+', '-', '?' give n=2, so options 1
// and 3 each get 0.5.
void addTaxon(std::string_view values, const std::vector<Question> &questions, Sums &sums)
{
    // Which options the taxon may have, read once; the inner loops then touch no string.
    thread_local std::vector<char> may;
    size_t slot = 0;
    for (size_t q = 0; q < questions.size(); ++q) {
        const std::vector<int> &options = questions[q].options;
        may.resize(options.size());
        int n = 0;
        for (size_t j = 0; j < options.size(); ++j) {
            may[j] = mayHave(valueAt(values, options[j])) ? 1 : 0;
            n += may[j];
        }
        if (n > 0) {
            const double inv = 1.0 / n;
            for (size_t j = 0; j < options.size(); ++j) {
                if (may[j]) {
                    sums.p[slot + j] += inv;
                    ++sums.c[slot + j];
                }
            }
            ++sums.taking[q];
        }
        // The slot advances even when the taxon takes no part, so the slots stay in step with the
        // questions.
        slot += options.size();
    }
}

// The gain is log2(listed) minus the expected log2 of the taxa still possible after the answer,
// with option j weighted p_j/taking and leaving c_j taxa. Example: of 4 taxa, two may have only
// option 1 and two only option 2, so p=2 and c=2 for each option. Then expected = 0.5·1 + 0.5·1 =
// 1, and gain = 4/4·(2−1) = 1 bit.
double gainOf(int listed, const Sums &sums, size_t q, size_t firstSlot, size_t optionCount)
{
    const int taking = sums.taking[q];
    if (listed <= 0 || taking == 0)
        return 0;
    double expected = 0;
    for (size_t j = firstSlot; j < firstSlot + optionCount; ++j)
        if (sums.c[j] > 0)
            expected += sums.p[j] / taking * std::log2(static_cast<double>(sums.c[j]));
    // A specimen of a taxon that may have none of the options cannot answer the question:
    // the answer is expected only for the share of the taxa that take part. Without this
    // a question that concerns a few listed taxa (the wings of maple fruits) would rank
    // first, as if every specimen could answer it.
    return static_cast<double>(taking) / listed * (std::log2(static_cast<double>(listed)) - expected);
}

// Gains at or below this count as zero, and two gains closer than this count as equal.
constexpr double kNoGain = 1e-9;

} // namespace

// Only '-' and '*' rule an option out; '+', '?' and group marks leave it possible.
bool mayHave(char value)
{
    return value != '-' && value != '*';
}

double questionGain(std::span<const std::string_view> values, std::span<const int> options)
{
    // Wraps the given options as a single question, so the same summing and gain code scores it.
    const std::vector<Question> questions{Question{0, std::vector<int>(options.begin(), options.end())}};
    Sums sums{std::vector<double>(options.size()), std::vector<int>(options.size()), std::vector<int>(1)};
    for (std::string_view v : values)
        addTaxon(v, questions, sums);
    return gainOf(static_cast<int>(values.size()), sums, 0, 0, options.size());
}

std::vector<RankedQuestion> bestQuestions(const Key &key, std::span<const int> listed,
                                          std::span<const ChosenAnswer> chosen, int count)
{
    std::vector<Question> questions = questionsOf(key);
    // Questions already answered take no part.
    std::erase_if(questions, [&](const Question &q) {
        return std::any_of(q.options.begin(), q.options.end(), [&](int a) {
            return std::any_of(chosen.begin(), chosen.end(), [a](const ChosenAnswer &c) { return c.answerNumber == a; });
        });
    });
    size_t slotCount = 0;
    for (const Question &q : questions)
        slotCount += q.options.size();
    Sums sums{std::vector<double>(slotCount), std::vector<int>(slotCount), std::vector<int>(questions.size())};
    // A taxon index outside AttrList is summed as an empty string, so it may have every option,
    // and it still counts in the listed total.
    for (int t : listed)
        if (t >= 0 && static_cast<size_t>(t) < key.AttrList.size())
            addTaxon(key.AttrList[static_cast<size_t>(t)], questions, sums);
        else
            addTaxon(std::string_view(), questions, sums);

    std::vector<RankedQuestion> ranked;
    size_t slot = 0;
    for (size_t q = 0; q < questions.size(); ++q) {
        const double gain = gainOf(static_cast<int>(listed.size()), sums, q, slot, questions[q].options.size());
        slot += questions[q].options.size();
        // Questions whose answer would not narrow the list are left out altogether.
        if (gain > kNoGain)
            ranked.push_back({questions[q].node, gain});
    }
    // Gains that differ only by rounding count as equal, so that equal questions keep
    // their tree order.
    std::stable_sort(ranked.begin(), ranked.end(), [](const RankedQuestion &a, const RankedQuestion &b) {
        return a.gain > b.gain + kNoGain;
    });
    // A negative count yields no questions.
    if (ranked.size() > static_cast<size_t>(std::max(0, count)))
        ranked.resize(static_cast<size_t>(std::max(0, count)));
    return ranked;
}

std::vector<Exclusion> exclusions(std::string_view values, std::span<const ChosenAnswer> chosen)
{
    std::vector<Exclusion> result;
    for (size_t i = 0; i < chosen.size(); ++i) {
        const ChosenAnswer &a = chosen[i];
        const char c = valueAt(values, a.answerNumber);
        // '*' conflicts whichever state was chosen; '+' conflicts only with state 2, '-' only with
        // state 1, and '?' never.
        if (c == '*') {
            result.push_back({Exclusion::NotApplicable, {a.answerNumber}});
        } else if (c == '+') {
            if (a.state == 2)
                result.push_back({Exclusion::PresentChosenAbsent, {a.answerNumber}});
        } else if (c == '-') {
            if (a.state == 1)
                result.push_back({Exclusion::AbsentChosenPresent, {a.answerNumber}});
        } else if (isMark(c)) {
            // Each mark is handled once, at its first chosen answer; the later answers with that
            // mark are gathered there.
            bool seenBefore = false;
            for (size_t e = 0; e < i && !seenBefore; ++e)
                seenBefore = valueAt(values, chosen[e].answerNumber) == c;
            if (seenBefore)
                continue;
            Exclusion group{Exclusion::GroupAllAbsent, {}};
            bool allOff = true;
            for (size_t e = i; e < chosen.size(); ++e) {
                if (valueAt(values, chosen[e].answerNumber) == c) {
                    group.answers.push_back(chosen[e].answerNumber);
                    allOff = allOff && chosen[e].state == 2;
                }
            }
            // The group conflicts only when every option bearing the mark in the string was
            // chosen, all with state 2. Example: with "aa+", answers 1 and 2 both chosen with
            // state 2 give a group of two matching the two 'a's. With only answer 1 chosen, 1
            // differs from 2 and nothing is reported.
            const auto inString = static_cast<size_t>(std::count(values.begin(), values.end(), c));
            if (allOff && group.answers.size() == inString)
                result.push_back(std::move(group));
        }
    }
    return result;
}

int mismatchCount(std::string_view values, std::span<const ChosenAnswer> chosen, int limit)
{
    // Per value code: bit 0 excludes state 1, bit 1 excludes state 2, bit 2 is a group mark.
    // Every chosen answer is looked at, so the loop is kept free of branches on the code.
    static const auto table = [] {
        // '*' excludes both states (3), '-' excludes state 1, '+' excludes state 2, and '?'
        // excludes neither. Every other byte is a mark (4), whose bits 0 and 1 are clear, so marks
        // never count in the first loop.
        std::array<unsigned char, 256> t{};
        for (int c = 0; c < 256; ++c)
            t[static_cast<size_t>(c)] = isMark(static_cast<char>(c)) ? 4 : 0;
        t[static_cast<unsigned char>('*')] = 3;
        t[static_cast<unsigned char>('-')] = 1;
        t[static_cast<unsigned char>('+')] = 2;
        return t;
    }();
    int count = 0;
    unsigned marks = 0;
    const auto size = static_cast<int>(values.size());
    for (const ChosenAnswer &a : chosen) {
        const unsigned char c =
            a.answerNumber >= 1 && a.answerNumber <= size ? static_cast<unsigned char>(values[static_cast<size_t>(a.answerNumber - 1)])
                                                          : static_cast<unsigned char>('?');
        const unsigned bits = table[c];
        // Any state other than 2 is checked against bit 0, as state 1. Example: '+' chosen with
        // state 2 gives (2>>1)&1 = 1 mismatch, while with state 1 it gives 2&1 = 0.
        count += static_cast<int>((bits >> (a.state == 2 ? 1 : 0)) & 1U);
        marks |= bits;
    }
    // Plain mismatches already over the limit end the count at limit+1 without looking at groups.
    if (count > limit)
        return limit + 1;
    const bool markMet = (marks & 4U) != 0;
    if (!markMet)
        return count;
    // Groups are counted by the same rule as GroupAllAbsent in exclusions, adding one per
    // conflicting group and stopping once the count passes the limit.
    for (size_t first = 0; first < chosen.size(); ++first) {
        const char g = valueAt(values, chosen[first].answerNumber);
        if (!isMark(g))
            continue;
        bool seenBefore = false;
        for (size_t e = 0; e < first && !seenBefore; ++e)
            seenBefore = valueAt(values, chosen[e].answerNumber) == g;
        if (seenBefore)
            continue;
        long withMark = 0;
        long offWithMark = 0;
        for (size_t e = first; e < chosen.size(); ++e) {
            if (valueAt(values, chosen[e].answerNumber) == g) {
                ++withMark;
                offWithMark += chosen[e].state == 2 ? 1 : 0;
            }
        }
        // The count over the whole string only when every chosen option of the group is off.
        if (offWithMark == withMark && withMark == std::count(values.begin(), values.end(), g) && ++count > limit)
            return count;
    }
    return count;
}

std::vector<int> filterWithTolerance(const Key &key, std::span<const ChosenAnswer> chosen, int tolerance)
{
    const int n = key.taxonCount();
    std::vector<int> counts(static_cast<size_t>(n), 0);
    // With nothing chosen, every taxon fits with zero mismatches.
    if (chosen.empty())
        return counts;
    tolerance = std::max(0, tolerance);
    for (int t = 0; t < n; ++t) {
        const std::string_view s = t < static_cast<int>(key.AttrList.size())
                                       ? std::string_view(key.AttrList[static_cast<size_t>(t)])
                                       : std::string_view();
        // Tolerance 0 needs only a yes or no, which taxonFits gives. Otherwise mismatchCount,
        // capped just above the tolerance, supplies the count.
        const int m = tolerance == 0 ? (taxonFits(s, chosen) ? 0 : 1) : mismatchCount(s, chosen, tolerance);
        // -1 marks a taxon that is ruled out; every other taxon keeps its mismatch count, from 0
        // up to the tolerance.
        counts[static_cast<size_t>(t)] = m <= tolerance ? m : -1;
    }
    return counts;
}

QString describeExclusion(const Key &key, const Exclusion &e)
{
    QStringList names;
    for (int a : e.answers) {
        QString name = QStringLiteral("#%1").arg(a);
        // The first answer node with this number names the answer, prefixed with its parent's text
        // when the parent index is valid. Without such a node the name stays "#" plus the number.
        for (const QuestionNode &node : key.nodes) {
            if (node.isAnswer() && node.answerNumber == a) {
                name = node.text;
                if (node.parent >= 0 && static_cast<size_t>(node.parent) < key.nodes.size())
                    name = key.nodes[static_cast<size_t>(node.parent)].text + QStringLiteral(": ") + name;
                break;
            }
        }
        names << QStringLiteral("„%1”").arg(name);
    }
    const QString list = names.join(QStringLiteral(", "));
    switch (e.kind) {
    case Exclusion::PresentChosenAbsent:
        return QStringLiteral("%1 – „nincs”-nek választva, de a fajnál megvan").arg(list);
    case Exclusion::AbsentChosenPresent:
        return QStringLiteral("%1 – „van”-nak választva, de a fajnál nincs meg").arg(list);
    case Exclusion::NotApplicable:
        return QStringLiteral("%1 – a fajra nem értelmezhető").arg(list);
    case Exclusion::GroupAllAbsent:
        return QStringLiteral("%1 – mind „nincs”-nek választva, de a fajnál ezek egyike megvan").arg(list);
    }
    // A kind outside the four yields the bare list.
    return list;
}

} // namespace identify
