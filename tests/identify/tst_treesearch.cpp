// The all-questions tree's search as a plain function: which nodes stay shown for a typed
// text, accents and case aside, with the ancestors of every find and the options of a
// found question.

#include "identify/treesearch.h"

#include <QTest>

namespace {

// 0 Levél, 1 Alak, 2 szív alakú, 3 kerek, 4 Szél, 5 ép, 6 fűrészes, 7 Virág, 8 Szín,
// 9 fehér, 10 SÁRGA, 11 Gazdanövény
identify::Key searchKey()
{
    identify::Key key;
    const int levél = key.addNode("Levél");
    const int alak = key.addNode("Alak", levél);
    key.addNode("szív alakú", alak);
    key.addNode("kerek", alak);
    const int szél = key.addNode("Szél", levél);
    key.addNode("ép", szél);
    key.addNode("fűrészes", szél);
    const int virág = key.addNode("Virág");
    const int szín = key.addNode("Szín", virág);
    key.addNode("fehér", szín);
    key.addNode("SÁRGA", szín);
    key.addNode("Gazdanövény");
    key.numberAnswers();
    return key;
}

// Joins the indexes of the set flags with commas. For example, flags set at 0, 1 and 3 give
// "0,1,3", and no set flags give an empty string.
QString shownList(const std::vector<char> &shown)
{
    QStringList out;
    for (size_t i = 0; i < shown.size(); ++i)
        if (shown[i])
            out << QString::number(i);
    return out.join(u',');
}

} // namespace

class TreeSearchTest : public QObject {
    Q_OBJECT
private slots:
    // Each row gives the typed text and the node indexes that stay shown. For example, "FURESZ"
    // folds to match "fűrészes" (6), which brings its ancestors Szél (4) and Levél (0). "szin"
    // matches the question Szín (8), which brings its options 9 and 10 and the ancestor Virág (7).
    // For "e", only node 10 drops out: Szín has no e but stays as the ancestor of fehér.
    void shownNodes_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("blank shows all") << "  " << "0,1,2,3,4,5,6,7,8,9,10,11";
        QTest::newRow("option: with its ancestors") << "kerek" << "0,1,3";
        QTest::newRow("accents and case aside") << "FURESZ" << "0,4,6";
        QTest::newRow("typed with accents, stored without") << "kérek" << "0,1,3";
        QTest::newRow("capitals stored") << "sárga" << "7,8,10";
        QTest::newRow("question: with its options") << "szin" << "7,8,9,10";
        QTest::newRow("top node: all below") << "levél" << "0,1,2,3,4,5,6";
        QTest::newRow("inside a word") << "lakú" << "0,1,2";
        QTest::newRow("a question by part of its text") << "ala" << "0,1,2,3";
        QTest::newRow("several hits; SÁRGA has no e") << "e" << "0,1,2,3,4,5,6,7,8,9,11";
        QTest::newRow("a question without options") << "gazda" << "11";
        QTest::newRow("nothing") << "xyz" << "";
    }
    void shownNodes()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        // Each row builds a fresh key, so one row's search cannot affect another.
        const identify::TreeSearch search(searchKey());
        QCOMPARE(shownList(search.shown(typed)), shown);
    }

    void foldsAccentsAndCase()
    {
        // Folding lowercases the text and removes accents, including the double acute on ő and ű.
        // A null string folds to a null string.
        QCOMPARE(identify::searchFold(QStringLiteral("Árvíztűrő TÜKÖRFÚRÓGÉP")), QStringLiteral("arvizturo tukorfurogep"));
        QCOMPARE(identify::searchFold(QString()), QString());
    }

    void emptyKey()
    {
        // With no nodes, nothing is shown, even for blank text. A default-made search behaves the
        // same way.
        const identify::TreeSearch search{identify::Key()};
        QVERIFY(search.shown(QStringLiteral("a")).empty());
        QVERIFY(identify::TreeSearch().shown(QString()).empty());
    }
};

QTEST_GUILESS_MAIN(TreeSearchTest)
#include "tst_treesearch.moc"
