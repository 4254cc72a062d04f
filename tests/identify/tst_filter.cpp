// The taxon filter as a plain function, and the order of the result list.

#include "identify/filter.h"

#include <QTest>

#include <algorithm>

using identify::ChosenAnswer;
using Chosen = std::vector<ChosenAnswer>;
Q_DECLARE_METATYPE(Chosen)

class FilterTest : public QObject {
    Q_OBJECT
private slots:
    void rule_data();
    void rule();
    void filterSpeciesOverKey();
    void listOrder_data();
    void listOrder();
};

// Each row pins one case of the rule taxonFits applies to a value string, where position n belongs
// to answer n and a ChosenAnswer is {answer, state} with state 1 for present and 2 for absent. "+"
// fails only when chosen absent, "-" only when chosen present, "?" never fails, and "*" fails in
// either state. A letter fails only when every option carrying that letter is chosen absent.
void FilterTest::rule_data()
{
    QTest::addColumn<QByteArray>("values");
    QTest::addColumn<Chosen>("chosen");
    QTest::addColumn<bool>("fits");

    // The rows built from this byte expect it to act like a group mark: one position holding it
    // fails when chosen absent, two fail only when both are chosen absent.
    const char folded = static_cast<char>(243); // "+-" folded

    QTest::newRow("nothing chosen") << QByteArray("+-?*a") << Chosen{} << true;
    QTest::newRow("+ has") << QByteArray("+") << Chosen{{1, 1}} << true;
    QTest::newRow("+ has not") << QByteArray("+") << Chosen{{1, 2}} << false;
    QTest::newRow("- has") << QByteArray("-") << Chosen{{1, 1}} << false;
    QTest::newRow("- has not") << QByteArray("-") << Chosen{{1, 2}} << true;
    QTest::newRow("? has") << QByteArray("?") << Chosen{{1, 1}} << true;
    QTest::newRow("? has not") << QByteArray("?") << Chosen{{1, 2}} << true;
    QTest::newRow("* has") << QByteArray("*") << Chosen{{1, 1}} << false;
    QTest::newRow("* has not") << QByteArray("*") << Chosen{{1, 2}} << false;
    QTest::newRow("* not chosen") << QByteArray("*+") << Chosen{{2, 1}} << true;

    // The mark "a" on options 3 and 7.
    const QByteArray marks("++a+++a+");
    QTest::newRow("group: 3 off") << marks << Chosen{{3, 2}} << true;
    QTest::newRow("group: 7 off") << marks << Chosen{{7, 2}} << true;
    // Options 3 and 7 both carry "a", so only choosing both absent leaves the group without a
    // possible option; one of them absent leaves the other open.
    QTest::newRow("group: 3 and 7 off") << marks << Chosen{{3, 2}, {7, 2}} << false;
    QTest::newRow("group: 3 off, 7 on") << marks << Chosen{{3, 2}, {7, 1}} << true;
    QTest::newRow("group: 3 on, 7 on") << marks << Chosen{{3, 1}, {7, 1}} << true;
    QTest::newRow("group: 3 on") << marks << Chosen{{3, 1}} << true;
    QTest::newRow("group off with a + option on") << marks << Chosen{{1, 1}, {3, 2}, {7, 2}} << false;
    // The "+" at option 1 chosen absent excludes on its own, whatever the group's state.
    QTest::newRow("group partly off, + option off") << marks << Chosen{{1, 2}, {3, 2}} << false;

    // A mark on a single position forms a group of one, so choosing that option absent excludes.
    QTest::newRow("single mark off") << QByteArray("?b??") << Chosen{{2, 2}} << false;
    QTest::newRow("single mark on") << QByteArray("?b??") << Chosen{{2, 1}} << true;

    QTest::newRow("folded code once, off") << QByteArray("+?").append(folded) << Chosen{{3, 2}} << false;
    QTest::newRow("folded code once, on") << QByteArray("+?").append(folded) << Chosen{{3, 1}} << true;
    QTest::newRow("folded code twice, one off") << QByteArray(1, folded).append('+').append(folded) << Chosen{{1, 2}}
                                                << true;
    QTest::newRow("folded code twice, both off")
        << QByteArray(1, folded).append('+').append(folded) << Chosen{{1, 2}, {3, 2}} << false;

    // Different letters form separate groups, so "ab" gives two one-option groups, each wholly off
    // here.
    QTest::newRow("two marks, each single, both off") << QByteArray("ab") << Chosen{{1, 2}, {2, 2}} << false;
    QTest::newRow("two groups, one wholly off") << QByteArray("aabb") << Chosen{{1, 2}, {2, 2}, {3, 2}} << false;
    QTest::newRow("two groups, both partly off") << QByteArray("aabb") << Chosen{{1, 2}, {3, 2}} << true;
    // One wholly-off group is enough to exclude, even when the other group has an option chosen
    // present.
    QTest::newRow("two groups, wholly chosen, one on") << QByteArray("aabb") << Chosen{{1, 2}, {2, 1}, {3, 2}, {4, 2}}
                                                       << false;

    // Options of one question (1..3) and of different questions (1 and 5) combine alike.
    QTest::newRow("one question, both +") << QByteArray("++-??") << Chosen{{1, 1}, {2, 1}} << true;
    QTest::newRow("one question, + and -") << QByteArray("++-??") << Chosen{{1, 1}, {3, 1}} << false;
    QTest::newRow("two questions, + and ?") << QByteArray("++-??") << Chosen{{1, 1}, {5, 2}} << true;
    QTest::newRow("two questions, + off") << QByteArray("++-?+") << Chosen{{3, 2}, {5, 2}} << false;

    // Answer 4 lies past the one-character string and is read as "?", so choosing it in either
    // state excludes nothing; an empty string therefore fits any choice.
    QTest::newRow("beyond the string counts as ?") << QByteArray("+") << Chosen{{4, 2}} << true;
    QTest::newRow("empty value string") << QByteArray() << Chosen{{1, 1}, {2, 2}} << true;
}

void FilterTest::rule()
{
    QFETCH(QByteArray, values);
    QFETCH(Chosen, chosen);
    QFETCH(bool, fits);
    // The view borrows the bytes of values, which outlive every call below, and takes its length
    // from size() rather than from a terminator.
    const std::string_view s(values.constData(), static_cast<size_t>(values.size()));
    QCOMPARE(identify::taxonFits(s, chosen), fits);

    // The order of choosing does not matter.
    Chosen reversed(chosen.rbegin(), chosen.rend());
    QCOMPARE(identify::taxonFits(s, reversed), fits);
    // With two entries a rotation equals the reversal already checked, and with fewer it changes
    // nothing.
    if (chosen.size() > 2) {
        Chosen rotated = chosen;
        std::rotate(rotated.begin(), rotated.begin() + 1, rotated.end());
        QCOMPARE(identify::taxonFits(s, rotated), fits);
    }
}

// The key has value strings but no question nodes; filterSpecies returns one entry per taxon in
// list order, 1 kept and 0 dropped. For {2, 1}: A has "-" at option 2 and is dropped, B "+" and C
// "?" stay, and D's single "a" mark chosen present stays.
void FilterTest::filterSpeciesOverKey()
{
    identify::Key key;
    key.SpeciesList = {"A", "B", "C", "D"};
    key.AttrList = {"+-", "-+", "??", "*a"};
    QCOMPARE(identify::filterSpecies(key, Chosen{}), (std::vector<char>{1, 1, 1, 1}));
    QCOMPARE(identify::filterSpecies(key, Chosen{{1, 1}}), (std::vector<char>{1, 0, 1, 0}));
    QCOMPARE(identify::filterSpecies(key, Chosen{{1, 2}}), (std::vector<char>{0, 1, 1, 0}));
    QCOMPARE(identify::filterSpecies(key, Chosen{{2, 2}}), (std::vector<char>{1, 0, 1, 0}));
    QCOMPARE(identify::filterSpecies(key, Chosen{{2, 1}}), (std::vector<char>{0, 1, 1, 1}));
}

void FilterTest::listOrder_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("sorted");

    // Hungarian order: "Cs" sorts after every other "C" word, so Cukor precedes Csalán; "Á" sorts
    // with "A", and "Ö" follows "O".
    QTest::newRow("Hungarian letters")
        << QStringList{"Tölgy", "Csalán", "alma", "Cukor", "Ákác", "bükk", "Zab", "Öszike", "Orgona"}
        << QStringList{"Ákác", "alma", "bükk", "Cukor", "Csalán", "Orgona", "Öszike", "Tölgy", "Zab"};
    // Upper and lower case compare equal, and equal names keep their input order.
    QTest::newRow("case does not matter, ties keep taxon order")
        << QStringList{"nyír", "Juhar", "juhar", "JUHAR"} << QStringList{"Juhar", "juhar", "JUHAR", "nyír"};
    QTest::newRow("empty") << QStringList{} << QStringList{};
}

void FilterTest::listOrder()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, sorted);
    QStringList got;
    // listOrder returns indices into names rather than the names, so each index is mapped back
    // before comparing.
    for (int t : identify::listOrder(names))
        got << names.at(t);
    QCOMPARE(got, sorted);
}

QTEST_GUILESS_MAIN(FilterTest)
#include "tst_filter.moc"
