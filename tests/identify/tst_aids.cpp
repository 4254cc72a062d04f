// Aids as plain functions: the best-next-questions measure, the reasons a taxon is
// excluded, and the filter with tolerance, on small hand-made keys.

#include "identify/aids.h"

#include <QTest>

#include <cmath>
#include <random>

using identify::ChosenAnswer;
using identify::Exclusion;
using Chosen = std::vector<ChosenAnswer>;
using Values = std::vector<std::string_view>;
Q_DECLARE_METATYPE(Chosen)

class AidsTest : public QObject {
    Q_OBJECT
private slots:
    void gain_data();
    void gain();
    void bestQuestionsRanksAndLeavesOut();
    void exclusionReasons_data();
    void exclusionReasons();
    void exclusionsAgreeWithFilter();
    void toleranceCountsMismatches();
    void describedReasons();
};

void AidsTest::gain_data()
{
    QTest::addColumn<QStringList>("taxa"); // value strings over the options 1..k
    QTest::addColumn<int>("options");
    QTest::addColumn<double>("expected");

    // A, B, C, D with x, y: c_x = 3, c_y = 2, P(x) = 2.5/4, P(y) = 1.5/4.
    QTest::newRow("worked example") << QStringList{"+-", "+-", "-+", "??"} << 2
                                    << 2 - (0.625 * std::log2(3.0) + 0.375 * 1.0);
    // Two and two: one bit.
    QTest::newRow("even split") << QStringList{"+-", "+-", "-+", "-+"} << 2 << 1.0;
    // Every taxon may have both: nothing learnt.
    QTest::newRow("all unknown") << QStringList{"??", "??", "??", "??"} << 2 << 0.0;
    // Four options, one taxon each: two bits.
    QTest::newRow("one each of four") << QStringList{"+---", "-+--", "--+-", "---+"} << 4 << 2.0;
    // A group mark may be had; "*" may not, so the third taxon takes no part.
    // c = (2, 1), P = (1.5/2, 0.5/2), N = 3, T = 2: 2/3 (log2 3 - 0.75).
    QTest::newRow("marks, * and none") << QStringList{"aa", "+-", "**"} << 2 << 2.0 / 3 * (std::log2(3.0) - 0.75);
    // Only one of four taxa may have either option: 1/4 (log2 4 - 0) = 0.5.
    QTest::newRow("one taxon takes part") << QStringList{"+-", "--", "**", "-*"} << 2 << 0.5;
    // Value strings shorter than the options: the missing ones are "?". c = (1, 2),
    // P = (0.5/2, 1.5/2): 1 - 0.75.
    QTest::newRow("short strings") << QStringList{"+", "-"} << 2 << 0.25;
}

void AidsTest::gain()
{
    QFETCH(QStringList, taxa);
    QFETCH(int, options);
    QFETCH(double, expected);
    std::vector<std::string> strings;
    for (const QString &s : taxa)
        strings.push_back(s.toStdString());
    Values values(strings.begin(), strings.end());
    std::vector<int> answers;
    for (int a = 1; a <= options; ++a)
        answers.push_back(a);
    const double g = identify::questionGain(values, answers);
    QVERIFY2(std::abs(g - expected) < 1e-9, qPrintable(QString::number(g, 'f', 6)));
}

void AidsTest::bestQuestionsRanksAndLeavesOut()
{
    // Group G with questions Q1 (options 1, 2), Q2 (3, 4), Q3 (5, 6); Q4 (7, 8) at the top level.
    identify::Key key;
    const int g = key.addNode("G");
    const int q1 = key.addNode("Q1", g);
    key.addNode("a", q1);
    key.addNode("b", q1);
    const int q2 = key.addNode("Q2", g);
    key.addNode("c", q2);
    key.addNode("d", q2);
    const int q3 = key.addNode("Q3", g);
    key.addNode("e", q3);
    key.addNode("f", q3);
    const int q4 = key.addNode("Q4");
    key.addNode("g", q4);
    key.addNode("h", q4);
    key.numberAnswers();
    QCOMPARE(key.answerCount, 8);
    // Q1 splits 2:2 (1 bit), Q2 is the worked example (0.634), Q3 tells nothing, Q4 splits
    // 1:3 with gain 2 - (1/4 log2 1 + 3/4 log2 3) = 0.811.
    key.AttrList = {"+-+-?" "?+-", "+-+-?" "?-+", "-+-+?" "?-+", "-+?" "?" "?" "?-+"};
    for (int t = 0; t < 4; ++t)
        key.SpeciesList << QString("T%1").arg(t);
    const std::vector<int> all{0, 1, 2, 3};

    auto ranked = identify::bestQuestions(key, all, Chosen{});
    QCOMPARE(ranked.size(), size_t(3)); // Q3 has no gain, the group G has no options
    QCOMPARE(ranked[0].node, q1);
    QCOMPARE(ranked[1].node, q4);
    QCOMPARE(ranked[2].node, q2);
    QVERIFY(std::abs(ranked[0].gain - 1.0) < 1e-9);
    QVERIFY(std::abs(ranked[1].gain - (2 - 0.75 * std::log2(3.0))) < 1e-9);
    QVERIFY(std::abs(ranked[2].gain - (2 - (0.625 * std::log2(3.0) + 0.375))) < 1e-9);

    // An answered question is not marked, whatever its state.
    ranked = identify::bestQuestions(key, all, Chosen{{2, 2}});
    QCOMPARE(ranked.size(), size_t(2));
    QCOMPARE(ranked[0].node, q4);
    QCOMPARE(ranked[1].node, q2);

    // At most `count`; only the listed taxa count: among taxa 0 and 1 only Q4 splits.
    QCOMPARE(identify::bestQuestions(key, all, Chosen{}, 1).size(), size_t(1));
    ranked = identify::bestQuestions(key, std::vector<int>{0, 1}, Chosen{});
    QCOMPARE(ranked.size(), size_t(1));
    QCOMPARE(ranked[0].node, q4);
    QVERIFY(std::abs(ranked[0].gain - 1.0) < 1e-9);
    QVERIFY(identify::bestQuestions(key, std::vector<int>{2}, Chosen{}).empty());
}

void AidsTest::exclusionReasons_data()
{
    QTest::addColumn<QByteArray>("values");
    QTest::addColumn<Chosen>("chosen");
    QTest::addColumn<QList<int>>("kinds");
    QTest::addColumn<QList<QList<int>>>("answers");

    using E = Exclusion;
    QTest::newRow("fits") << QByteArray("+-?") << Chosen{{1, 1}, {2, 2}, {3, 1}} << QList<int>{}
                          << QList<QList<int>>{};
    QTest::newRow("+ chosen as not present") << QByteArray("+") << Chosen{{1, 2}}
                                             << QList<int>{E::PresentChosenAbsent} << QList<QList<int>>{{1}};
    QTest::newRow("- chosen as present") << QByteArray("?-") << Chosen{{2, 1}}
                                         << QList<int>{E::AbsentChosenPresent} << QList<QList<int>>{{2}};
    QTest::newRow("* either state") << QByteArray("**") << Chosen{{1, 1}, {2, 2}}
                                    << QList<int>{E::NotApplicable, E::NotApplicable} << QList<QList<int>>{{1}, {2}};
    QTest::newRow("group wholly off") << QByteArray("+a?a") << Chosen{{4, 2}, {1, 1}, {2, 2}}
                                      << QList<int>{E::GroupAllAbsent} << QList<QList<int>>{{4, 2}};
    QTest::newRow("group partly off") << QByteArray("+a?a") << Chosen{{2, 2}} << QList<int>{}
                                      << QList<QList<int>>{};
    QTest::newRow("three reasons in chosen order")
        << QByteArray("b-b+") << Chosen{{4, 2}, {1, 2}, {2, 1}, {3, 2}}
        << QList<int>{E::PresentChosenAbsent, E::GroupAllAbsent, E::AbsentChosenPresent}
        << QList<QList<int>>{{4}, {1, 3}, {2}};
}

void AidsTest::exclusionReasons()
{
    QFETCH(QByteArray, values);
    QFETCH(Chosen, chosen);
    QFETCH(QList<int>, kinds);
    QFETCH(QList<QList<int>>, answers);
    const auto found = identify::exclusions(std::string_view(values.constData(), values.size()), chosen);
    QCOMPARE(int(found.size()), kinds.size());
    for (size_t i = 0; i < found.size(); ++i) {
        QCOMPARE(int(found[i].kind), kinds[int(i)]);
        QCOMPARE(QList<int>(found[i].answers.begin(), found[i].answers.end()), answers[int(i)]);
    }
    QCOMPARE(identify::mismatchCount(std::string_view(values.constData(), values.size()), chosen, 9),
             int(found.size()));
}

void AidsTest::exclusionsAgreeWithFilter()
{
    // Many random value strings and choices: no reason exactly when the filter keeps the
    // taxon, and the capped count agrees with the reasons.
    std::mt19937 random(7);
    const char alphabet[] = "+-?*ab";
    int excluded = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string values(6, '?');
        for (char &c : values)
            c = alphabet[random() % 6];
        Chosen chosen;
        for (int a = 1; a <= 6; ++a)
            if (random() % 2)
                chosen.push_back({a, int(random() % 2) + 1});
        const auto reasons = identify::exclusions(values, chosen);
        QCOMPARE(reasons.empty(), identify::taxonFits(values, chosen));
        excluded += reasons.empty() ? 0 : 1;
        for (int limit = 0; limit < 3; ++limit)
            QCOMPARE(identify::mismatchCount(values, chosen, limit), std::min<int>(int(reasons.size()), limit + 1));
    }
    QVERIFY(excluded > 500 && excluded < 2900);
}

void AidsTest::toleranceCountsMismatches()
{
    identify::Key key;
    const int q = key.addNode("Q");
    for (int i = 0; i < 4; ++i)
        key.addNode(QString("o%1").arg(i + 1), q);
    key.numberAnswers();
    key.AttrList = {"+?+?", "-?+?", "--+?", "-aaa", "*-**"};
    for (int t = 0; t < 5; ++t)
        key.SpeciesList << QString("T%1").arg(t);
    // o1 and o2 present, o3 and o4 absent. Mismatches: T0 o3; T1 o1, o3; T2 o1, o2, o3;
    // T3 o1 (its group o2-o4 has o2 present); T4 o1, o2, o3, o4.
    const Chosen chosen{{1, 1}, {2, 1}, {3, 2}, {4, 2}};
    QCOMPARE(identify::filterWithTolerance(key, chosen, 0), (std::vector<int>{-1, -1, -1, -1, -1}));
    QCOMPARE(identify::filterWithTolerance(key, chosen, 1), (std::vector<int>{1, -1, -1, 1, -1}));
    QCOMPARE(identify::filterWithTolerance(key, chosen, 3), (std::vector<int>{1, 2, 3, 1, -1}));
    // o1 present, o2-o4 absent. T0 o3; T1 o1, o3; T2 o1, o3; T3 o1 and the group wholly
    // off, counted once; T4 o1, o3, o4.
    const Chosen groupOff{{1, 1}, {2, 2}, {3, 2}, {4, 2}};
    QCOMPARE(identify::filterWithTolerance(key, groupOff, 0), (std::vector<int>{-1, -1, -1, -1, -1}));
    QCOMPARE(identify::filterWithTolerance(key, groupOff, 2), (std::vector<int>{1, 2, 2, 2, -1}));
    QCOMPARE(identify::filterWithTolerance(key, groupOff, 3), (std::vector<int>{1, 2, 2, 2, 3}));
    QCOMPARE(identify::filterWithTolerance(key, Chosen{{1, 1}}, 0), (std::vector<int>{0, -1, -1, -1, -1}));
    QCOMPARE(identify::filterWithTolerance(key, Chosen{}, 0), (std::vector<int>{0, 0, 0, 0, 0}));
    // Tolerance 0 lists exactly what the plain filter lists.
    const std::vector<char> plain = identify::filterSpecies(key, Chosen{{1, 1}});
    QCOMPARE(plain, (std::vector<char>{1, 0, 0, 0, 0}));
}

void AidsTest::describedReasons()
{
    identify::Key key;
    const int q = key.addNode("Levél");
    key.addNode("szórt", q);
    key.addNode("átellenes", q);
    key.numberAnswers();
    QCOMPARE(identify::describeExclusion(key, {Exclusion::PresentChosenAbsent, {1}}),
             QString("„Levél: szórt” – „nincs”-nek választva, de a fajnál megvan"));
    QCOMPARE(identify::describeExclusion(key, {Exclusion::GroupAllAbsent, {2, 1}}),
             QString("„Levél: átellenes”, „Levél: szórt” – mind „nincs”-nek választva, de a fajnál ezek egyike megvan"));
}

QTEST_GUILESS_MAIN(AidsTest)
#include "tst_aids.moc"
