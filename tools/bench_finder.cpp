/*
 * Times the question search in the Finder arrangement of IdentifyScreen. A large generated key is
 * loaded into a shown screen, and then six search texts are typed three times over. Each timing
 * covers setting the text, repainting the tree and processing events. The median and the longest
 * of the 18 timings are printed.
 */
#include "tools/bench_finder.h"

#include "identify/screen/identifyscreen.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <vector>

namespace {

identify::Key manyStatesKey()
{
    identify::Key key;
    const int questions = 60, options = 4000, big = 1500;
    int made = 0;
    for (int q = 0; q < questions; ++q) {
        const int node = key.addNode(q == 0 ? QStringLiteral("Gazdanövény") : QStringLiteral("Kérdés %1").arg(q + 1));
        // Question 0 gets 1500 options. The other 2500 are split over 59 questions: 2500 / 59 is
        // 42 remainder 22, so questions 1–22 get 43 and questions 23–59 get 42 (946 + 1554 =
        // 2500).
        const int count = q == 0 ? big : (options - big) / (questions - 1) + (q - 1 < (options - big) % (questions - 1));
        for (int o = 0; o < count; ++o, ++made)
            key.addNode(q == 0 ? QStringLiteral("Gazda %1 (Nicotiana tabacum ssp. %2)").arg(o + 1).arg(o * 7 % 991)
                               : QStringLiteral("Válasz %1.%2 állapot").arg(q + 1).arg(o + 1),
                        node);
    }
    // Answers are numbered after all nodes exist, so answerCount is known when the value strings
    // below are sized.
    key.numberAnswers();
    // 1000 taxa are added, each with every value "?". The name, link, description, id, image and
    // value lists are kept at the same length.
    for (int t = 0; t < 1000; ++t) {
        // Numbers are zero-padded to four digits, for example "Virus 0007".
        key.SpeciesList << QStringLiteral("Virus %1").arg(t, 4, 10, QLatin1Char('0'));
        key.SpeciesHunList << key.SpeciesList.back();
        key.LinkList << QString();
        key.DescList << QString();
        key.Fajok.push_back(t + 1);
        key.JPEGImageList1.emplace_back();
        key.AttrList.emplace_back(static_cast<size_t>(key.answerCount), '?');
    }
    return key;
}

} // namespace

void benchTreeFilter(std::ostream &out)
{
    identify::IdentifyScreen screen(identify::IdentifyScreen::Arrangement::Finder);
    screen.resize(1000, 700);
    screen.show();
    screen.setKey(manyStatesKey());
    // Lets the screen finish its layout before the first measured search.
    QCoreApplication::processEvents();
    auto *search = screen.findChild<QLineEdit *>(QStringLiteral("QuestionSearch"));
    auto *tree = screen.findChild<QTreeWidget *>(QStringLiteral("AllQuestionsTree"));
    // The set includes a text that matches nothing and an empty text that shows the whole tree
    // again.
    const QStringList texts = {QStringLiteral("tabacum ssp. 12"), QStringLiteral("allapot"), QStringLiteral("Gazda 7"),
                               QStringLiteral("kerdes 3"), QStringLiteral("zzz"), QString()};
    std::vector<double> times;
    for (int round = 0; round < 3; ++round) {
        for (const QString &text : texts) {
            QElapsedTimer timer;
            timer.start();
            search->setText(text);
            tree->viewport()->repaint(); // laid out and drawn, as the user sees it
            QCoreApplication::processEvents();
            times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        }
    }
    std::sort(times.begin(), times.end());
    char line[96];
    // With 18 sorted timings, index 9 is the upper of the two middle values.
    std::snprintf(line, sizeof line, "tree filter 4000 options: %.1f ms (longest %.1f ms)\n", times[times.size() / 2],
                  times.back());
    out << line << std::flush;
}
