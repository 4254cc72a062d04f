/*
 * Benchmarks identification on generated keys. It times the plain filter, the filter with
 * tolerance, and the best-questions ranking against the filter on a larger key. If a QApplication
 * exists or can be created, it also times a full species-list refresh of IdentifyScreen after the
 * same answers are chosen through the screen's handlers. Each figure is a median of repeated runs
 * and is written to out.
 */
#include "tools/bench_identify.h"

#include "identify/aids.h"
#include "identify/filter.h"
#include "identify/screen/identifyscreen.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iomanip>
#include <memory>
#include <ostream>
#include <random>

namespace {

// The chosen answers are 7, 22, 37, … up to 7 + 15 × 19 = 292, all within the 300 options of the
// default key.
constexpr int kTaxa = 10000;
constexpr int kChosen = 20;
constexpr int kChosenOff = 4; // of the chosen, this many in state 2

// 10 groups x 5 questions x 6 options: 300 answer options, 360 nodes (or as given). Values
// mostly "?" with some "+", "-", "*" and group marks, so that a good part of the taxa fits
// and the group rule runs for many of them.
identify::Key syntheticKey(int questionsPerGroup = 5, int optionsPerQuestion = 6)
{
    identify::Key key;
    auto add = [&key](const QString &text, int parent) { key.addNode(text, parent); };
    for (int g = 0; g < 10; ++g) {
        // The node's index is taken before it is added, so it becomes the parent of the nodes that
        // follow it.
        const int group = static_cast<int>(key.nodes.size());
        add(QStringLiteral("Kérdéscsoport %1").arg(g + 1), -1);
        for (int q = 0; q < questionsPerGroup; ++q) {
            const int question = static_cast<int>(key.nodes.size());
            add(QStringLiteral("Kérdés %1.%2").arg(g + 1).arg(q + 1), group);
            for (int o = 0; o < optionsPerQuestion; ++o)
                add(QStringLiteral("válasz %1").arg(o + 1), question);
        }
    }
    // With the defaults: 10 × (1 + 5 × (1 + 6)) = 360 nodes. With (20, 5): 10 × (1 + 20 × 6) =
    // 1210 nodes and 1000 options.
    key.numberAnswers();

    // A fixed seed gives every run the same values.
    std::mt19937 random(20240501);
    std::uniform_int_distribution<int> percent(0, 99);
    const QStringList genera = {"Acer", "Betula", "Carpinus", "Fagus", "Quercus", "Tilia", "Ulmus", "Salix"};
    const QStringList hungarian = {"juhar", "nyír", "gyertyán", "bükk", "tölgy", "hárs", "szil", "fűz", "éger", "cser"};
    for (int t = 0; t < kTaxa; ++t) {
        key.SpeciesList << genera[t % genera.size()] + QStringLiteral(" species%1").arg((t * 7919) % kTaxa);
        key.SpeciesHunList << QStringLiteral("%1 %2").arg(hungarian[(t * 31) % hungarian.size()]).arg(t % 977);
        key.LinkList << QString();
        key.Fajok.push_back(t + 1);
        key.JPEGImageList1.emplace_back();
        std::string values(static_cast<size_t>(key.answerCount), '?');
        for (char &c : values) {
            const int p = percent(random);
            // p from 0 to 74 gives "?" (75%), 75–91 "+", 92–94 "-", 95 "*", and 96–99 a letter
            // from 'a' + p % 3: 96 gives 'a', 97 'b', 98 'c' and 99 'a'.
            c = p < 75 ? '?' : p < 92 ? '+' : p < 95 ? '-' : p < 96 ? '*' : static_cast<char>('a' + p % 3);
        }
        key.AttrList.push_back(std::move(values));
    }
    std::sort(key.SpeciesList.begin(), key.SpeciesList.end()); // taxon order is Latin order
    return key;
}

// Runs the work the given number of times and returns the middle of the sorted times; with 31 runs
// that is index 15.
double medianMs(int runs, const std::function<void()> &work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void printLine(std::ostream &out, const char *what, double ms)
{
    out << what << ' ' << kTaxa << " taxa, " << kChosen << " chosen: ";
    // Values under 10 ms get one decimal place; longer ones are shown as whole milliseconds.
    if (ms < 10)
        out << std::fixed << std::setprecision(1) << ms;
    else
        out << std::fixed << std::setprecision(0) << ms;
    out << " ms\n";
    // Clears the fixed format so that later output to the stream uses the default float notation
    // again.
    out.unsetf(std::ios::floatfield);
}

} // namespace

void benchIdentify(std::ostream &out)
{
    const identify::Key key = syntheticKey();

    // Every 15th answer option from the 7th, the first few as "does not have".
    std::vector<identify::ChosenAnswer> chosen;
    // The first kChosenOff choices get state 2 and the rest get state 1.
    for (int i = 0; i < kChosen; ++i)
        chosen.push_back({7 + 15 * i, i < kChosenOff ? 2 : 1});

    // Each measured result is folded into a volatile, so the calls cannot be dropped as having no
    // effect.
    volatile long sink = 0;
    const double filterMs = medianMs(31, [&] {
        const std::vector<char> fits = identify::filterSpecies(key, chosen);
        sink = sink + std::count(fits.begin(), fits.end(), 1);
    });
    printLine(out, "filter", filterMs);

    {
        // Tolerance 2 on the same choice.
        const double toleranceMs = medianMs(31, [&] {
            const std::vector<int> counts = identify::filterWithTolerance(key, chosen, 2);
            sink = sink + std::count(counts.begin(), counts.end(), 0);
        });
        out << "filter with tolerance 2, " << kTaxa << " taxa, " << kChosen << " chosen: " << std::fixed
            << std::setprecision(1) << toleranceMs << " ms, plain " << filterMs << " ms, ratio "
            << std::setprecision(2) << toleranceMs / filterMs << '\n';
        out.unsetf(std::ios::floatfield);
    }
    {
        // The best questions over the taxa a choice leaves, on a key of 1000 answer options
        // (10 groups x 20 questions x 5 options), against the plain filter on that choice.
        const identify::Key big = syntheticKey(20, 5);
        std::vector<int> listed;
        // listed holds the indices of the big key's taxa that fit the chosen answers. This is the
        // input that bestQuestions ranks.
        const std::vector<char> fits = identify::filterSpecies(big, chosen);
        for (int t = 0; t < big.taxonCount(); ++t)
            if (fits[static_cast<size_t>(t)])
                listed.push_back(t);
        const double bigFilterMs = medianMs(31, [&] {
            const std::vector<char> f = identify::filterSpecies(big, chosen);
            sink = sink + std::count(f.begin(), f.end(), 1);
        });
        // bestQuestions gets 15 runs rather than 31.
        const double bestMs = medianMs(15, [&] {
            const auto best = identify::bestQuestions(big, listed, chosen);
            sink = sink + static_cast<long>(best.size());
        });
        out << "best questions " << big.taxonCount() << " taxa x " << big.answerCount << " answers: " << std::fixed
            << std::setprecision(1) << bestMs << " ms, filter " << bigFilterMs << " ms, ratio "
            << std::setprecision(1) << bestMs / bigFilterMs << " (" << listed.size() << " taxa listed)\n";
        out.unsetf(std::ios::floatfield);
    }

    // A QApplication is created only if no application object exists yet. It defaults to the
    // offscreen platform, so no display is needed. argc and argv are static because Qt requires
    // them to stay valid for the whole life of the application.
    std::unique_ptr<QApplication> ownApp;
    if (!QCoreApplication::instance()) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "bench_identify";
        static char *argv[] = {name, nullptr};
        ownApp = std::make_unique<QApplication>(argc, argv);
    }
    // An existing application object that is only a QCoreApplication cannot host widgets, so the
    // refresh is reported as not measured.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        out << "refresh " << kTaxa << " taxa, " << kChosen << " chosen: not measured (needs a QApplication)\n";
        return;
    }

    // The same options chosen through the screen's own handlers.
    identify::IdentifyScreen screen(identify::IdentifyScreen::Arrangement::Finder);
    screen.resize(1000, 700);
    screen.setKey(key);
    auto *all = screen.findChild<QTreeWidget *>(QStringLiteral("AllQuestionsTree"));
    auto *chosenTree = screen.findChild<QTreeWidget *>(QStringLiteral("SelectedQuestions"));
    // Walks every item of the all-questions tree. Each item whose answer number is among the
    // chosen ones is made current and added through the select button's handler.
    for (QTreeWidgetItemIterator it(all); *it; ++it) {
        const int answer = (*it)->data(0, identify::IdentifyScreen::AnswerNumberRole).toInt();
        if (std::any_of(chosen.begin(), chosen.end(), [answer](const auto &c) { return c.answerNumber == answer; })) {
            all->setCurrentItem(*it);
            screen.SelectQuestionBtnClick();
        }
    }
    // Among the selected questions, the double-click handler is run on the answers meant to be in
    // state 2, which are the first four.
    for (QTreeWidgetItemIterator it(chosenTree); *it; ++it) {
        const int answer = (*it)->data(0, identify::IdentifyScreen::AnswerNumberRole).toInt();
        if (std::any_of(chosen.begin(), chosen.end(),
                        [answer](const auto &c) { return c.answerNumber == answer && c.state == 2; })) {
            chosenTree->setCurrentItem(*it);
            screen.SelectedQuestionsDblClick();
        }
    }

    // The whole refresh as the user sees it: the list rebuilt, laid out and drawn.
    screen.show();
    QCoreApplication::processEvents();
    QWidget *list = screen.findChild<QWidget *>(QStringLiteral("SpeciesListBox"));
    // Each run rebuilds the species list, processes the pending events and repaints the list,
    // matching what the user sees.
    const double refreshMs = medianMs(15, [&] {
        screen.RefreshSpeciesList();
        QCoreApplication::processEvents();
        list->repaint();
    });
    printLine(out, "refresh", refreshMs);
    (void)sink;
}
