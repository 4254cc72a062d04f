/*
 * Decides which taxa still fit the chosen answer options by reading one character of each taxon's
 * value string per answer number, and orders taxon indexes by name. taxonFits applies the
 * single-option rules first, and the alternative-group rule only when a chosen option fell on a
 * group mark. filterSpecies runs taxonFits once per taxon. listOrder stands apart from both.
 */
#include "identify/filter.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QLocale>

#include <algorithm>
#include <numeric>

namespace identify {

namespace {

char valueAt(std::string_view values, int answerNumber)
{
    const auto k = static_cast<size_t>(answerNumber);
    // Answer numbers are 1-based; zero, negative or past-the-end numbers read as "?", e.g. answer
    // 5 on "+-" gives '?'.
    return answerNumber >= 1 && k <= values.size() ? values[k - 1] : '?';
}

bool isMark(char c)
{
    // Any character other than the four fixed values is a group mark, so every folded code counts
    // as one.
    return c != '*' && c != '+' && c != '-' && c != '?';
}

} // namespace

bool taxonFits(std::string_view values, std::span<const ChosenAnswer> chosen)
{
    // Records whether any chosen option fell on a mark, so the group pass below runs only then.
    bool markMet = false;
    for (const ChosenAnswer &a : chosen) {
        const char c = valueAt(values, a.answerNumber);
        switch (c) {
        case '*':
            // "*" excludes the taxon whichever state was chosen.
            return false;
        case '+':
            if (a.state == 2)
                return false;
            break;
        case '-':
            if (a.state == 1)
                return false;
            break;
        case '?':
            break;
        default:
            // A mark never excludes the taxon on its own; only the group rule can.
            markMet = true;
        }
    }
    if (!markMet)
        return true;

    // Group rule: the options on which the taxon carries one mark exclude it only when
    // every one of them is chosen and every one is in state 2. Each distinct mark is
    // examined once, at its first chosen option; the chosen options are few, so the
    // quadratic walk costs less than building a set.
    for (size_t first = 0; first < chosen.size(); ++first) {
        const char g = valueAt(values, chosen[first].answerNumber);
        if (!isMark(g))
            continue;
        bool seenBefore = false;
        for (size_t e = 0; e < first && !seenBefore; ++e)
            seenBefore = valueAt(values, chosen[e].answerNumber) == g;
        if (seenBefore)
            continue;
        long chosenWithMark = 0;
        long chosenOffWithMark = 0;
        // Counting can start at `first`: no earlier chosen option carries g, or seenBefore would
        // have skipped it.
        for (size_t e = first; e < chosen.size(); ++e) {
            if (valueAt(values, chosen[e].answerNumber) == g) {
                ++chosenWithMark;
                if (chosen[e].state == 2)
                    ++chosenOffWithMark;
            }
        }
        // Example: values "ab+a", g = 'a', answers 1 and 4 chosen in state 2: both counts are 2,
        // equal to inString, so the taxon is excluded; with only answer 1 chosen, 1 differs from 2
        // and it still fits.
        const long inString = std::count(values.begin(), values.end(), g);
        if (chosenWithMark == inString && chosenOffWithMark == chosenWithMark)
            return false;
    }
    return true;
}

std::vector<char> filterSpecies(const Key &key, std::span<const ChosenAnswer> chosen)
{
    const int n = key.taxonCount();
    std::vector<char> fits(static_cast<size_t>(n), 1);
    // With nothing chosen, every taxon fits and the scan is skipped.
    if (chosen.empty())
        return fits;
    for (int t = 0; t < n; ++t) {
        // A taxon without a value string is read as empty, so every position counts as "?" and it
        // fits.
        const std::string_view s = t < static_cast<int>(key.AttrList.size())
                                       ? std::string_view(key.AttrList[static_cast<size_t>(t)])
                                       : std::string_view();
        fits[static_cast<size_t>(t)] = taxonFits(s, chosen) ? 1 : 0;
    }
    return fits;
}

std::vector<int> listOrder(const QStringList &names)
{
    QCollator collator(QLocale(QLocale::Hungarian, QLocale::Hungary));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<QCollatorSortKey> keys;
    keys.reserve(static_cast<size_t>(names.size()));
    for (const QString &name : names)
        keys.push_back(collator.sortKey(name));
    std::vector<int> order(static_cast<size_t>(names.size()));
    std::iota(order.begin(), order.end(), 0);
    // stable_sort keeps equal names in ascending taxon index.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return keys[static_cast<size_t>(a)].compare(keys[static_cast<size_t>(b)]) < 0;
    });
    return order;
}

} // namespace identify
