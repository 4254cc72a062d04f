// The picture hint window, the routing of every tooltip through it, and the hints of
// the all-questions tree.

#include "identify/screen/graphichintwindow.h"
#include "identify/screen/identifyscreen.h"

#include <QApplication>
#include <QFrame>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolTip>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <memory>

using identify::TGraphicHintWindow;

namespace {

// Builds an RGB32 image of one colour, used both as picture lookups for the hint window and as the
// key's hint pictures.
QImage filled(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Pictures by index: 0 red 300 x 150, 1 none, 2 blue 90 x 180, 3 green 100 x 100.
QImage pictureOf(int n)
{
    // Serves as the picture lookup passed to ActivateHint; index 1 and any index outside 0, 2 and
    // 3 yield a null image, which the hint rows treat as having no picture.
    switch (n) {
    case 0: return filled({300, 150}, Qt::red);
    case 2: return filled({90, 180}, Qt::blue);
    case 3: return filled({100, 100}, Qt::green);
    default: return {};
    }
}

bool isDark(QRgb p)
{
    // Grey levels below 110 are taken as text pixels against the white hint background.
    return qGray(p) < 110;
}

// Rows of the image that hold a dark (text) pixel within the columns [x0, x1).
std::pair<int, int> darkRows(const QImage &image, int x0, int x1)
{
    // Both stay -1 when no row holds a dark pixel, so callers test first > 0 for any text at all.
    int first = -1, last = -1;
    // The top and bottom rows are skipped so the window's border is not taken for text.
    for (int y = 1; y < image.height() - 1; ++y)
        for (int x = x0; x < x1; ++x)
            if (isDark(image.pixel(x, y))) {
                if (first < 0)
                    first = y;
                last = y;
                // One dark pixel is enough to mark the row, so the scan moves to the next row.
                break;
            }
    return {first, last};
}

void hover(QWidget *viewport, QPoint pos)
{
    // The move is sent straight to the viewport with no button held, so the tree's handling runs
    // synchronously before the next check.
    QMouseEvent move(QEvent::MouseMove, pos, viewport->mapToGlobal(pos), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
}

void askTooltip(QWidget *w, QPoint pos)
{
    // Sends the same ToolTip help event the toolkit sends after its hover delay, so hints can be
    // triggered at once without waiting.
    QHelpEvent help(QEvent::ToolTip, pos, w->mapToGlobal(pos));
    QApplication::sendEvent(w, &help);
}

} // namespace

class HintTest : public QObject {
    Q_OBJECT

private:
    // The one shared hint window from graphicHintWindow(); the test only reads and drives it and
    // never deletes it.
    TGraphicHintWindow *hint = nullptr;
    // Primary screen geometry, against which keptOnDesktop checks where the hint lands.
    QRect desk;

private slots:
    void initTestCase()
    {
        // The hint window is fetched only after installGraphicHints has run.
        identify::installGraphicHints();
        hint = identify::graphicHintWindow();
        QVERIFY(hint);
        QVERIFY(hint->windowFlags().testFlag(Qt::ToolTip));
        // The window must carry the ToolTip flag and show without taking activation, so showing it
        // never moves focus away from the widget under the pointer.
        QVERIFY(hint->testAttribute(Qt::WA_ShowWithoutActivating));
        desk = QGuiApplication::primaryScreen()->geometry();
    }
    // Runs after every test function so a hint left showing cannot satisfy the next test's
    // visibility checks.
    void cleanup() { identify::cancelGraphicHint(); }

    void pictureHint_data()
    {
        QTest::addColumn<int>("picture");
        QTest::addColumn<QRect>("target"); // left, top, right, bottom with right and bottom exclusive
        // Each picture fits into a 119 by 119 area at (2, 2), keeping its aspect and centred: 300
        // x 150 becomes 119 x 59, offset (119 - 59) / 2 = 30, so its top is 2 + 30 = 32.
        QTest::newRow("300 x 150") << 0 << QRect(QPoint(2, 32), QPoint(121 - 1, 91 - 1));
        QTest::newRow("90 x 180") << 2 << QRect(QPoint(32, 2), QPoint(91 - 1, 121 - 1));
        QTest::newRow("square") << 3 << QRect(QPoint(2, 2), QPoint(121 - 1, 121 - 1));
    }
    void pictureHint()
    {
        QFETCH(int, picture);
        QFETCH(QRect, target);
        const QString hintText = QString("<PIC>%1</PIC>Szíves levélváll").arg(picture);
        hint->ActivateHint(QRect(100, 100, 40, 20), hintText, pictureOf);
        QVERIFY(hint->isVisible());
        // FActivating must be cleared by the time ActivateHint returns.
        QVERIFY(!hint->FActivating);
        // With a picture the window has a fixed 242 x 122 size whatever the requested rect, and
        // the picture's number text is kept in PicName.
        QCOMPARE(hint->size(), QSize(242, 122));
        QCOMPARE(hint->PicName, QByteArray::number(picture));
        QCOMPARE(hint->caption(), QString("Szíves levélváll"));
        QCOMPARE(hint->picture(), pictureOf(picture));
        QCOMPARE(hint->pictureTarget(), target);

        const QImage image = hint->grab().toImage();
        const QColor colour = pictureOf(picture).pixel(0, 0);
        // Centre and both corners of the target show the picture's colour; two pixels outside the
        // target, on a side with a margin, the background is white.
        QCOMPARE(QColor(image.pixel(target.center())), colour);
        QCOMPARE(QColor(image.pixel(target.topLeft())), colour);
        QCOMPARE(QColor(image.pixel(target.bottomRight())), colour);
        if (target.top() > 2)
            QCOMPARE(QColor(image.pixel(60, target.top() - 2)), QColor(Qt::white));
        if (target.left() > 2)
            QCOMPARE(QColor(image.pixel(target.left() - 2, 60)), QColor(Qt::white));
        // Column 122 holds the grey frame between the picture half and the caption half.
        QCOMPARE(QColor(image.pixel(122, 60)), QColor(128, 128, 128)); // the frame
        // The caption beside the frame, from the top; nothing dark under the frame's right.
        const auto [first, last] = darkRows(image, 124, 240);
        // The caption starts within the top 20 rows of the right half and ends above row 60, so it
        // is drawn from the top rather than centred.
        QVERIFY(first > 0 && first < 20);
        QVERIFY(last < 60);
    }

    void captionAndPicture_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("withPicture");
        // Rows cover how the <PIC>n</PIC> mark is parsed: the mark is removed from the caption
        // even when no picture results, at most 1000 characters after it are kept, and text
        // without a closing mark is shown unchanged. In every row without a picture, pictureOf
        // would also return a null image, so these rows differ only in how the index text is read.
        QTest::newRow("picture only") << QString("<PIC>0</PIC>") << QString() << true;
        QTest::newRow("text around the mark") << QString("Előtte <PIC>0</PIC>utána") << QString("Előtte utána")
                                              << true;
        QTest::newRow("at most 1000 characters after")
            << QString("<PIC>3</PIC>") + QString(1500, u'x') << QString(1000, u'x') << true;
        QTest::newRow("plain text") << QString("Csak szöveg") << QString("Csak szöveg") << false;
        QTest::newRow("not a number") << QString("<PIC>abc</PIC>szöveg") << QString("szöveg") << false;
        QTest::newRow("out of range") << QString("<PIC>99</PIC>szöveg") << QString("szöveg") << false;
        QTest::newRow("negative") << QString("<PIC>-1</PIC>szöveg") << QString("szöveg") << false;
        QTest::newRow("no picture at that index") << QString("<PIC>1</PIC>szöveg") << QString("szöveg") << false;
        QTest::newRow("empty index") << QString("<PIC></PIC>szöveg") << QString("szöveg") << false;
        QTest::newRow("no closing mark") << QString("<PIC>0 szöveg") << QString("<PIC>0 szöveg") << false;
    }
    void captionAndPicture()
    {
        QFETCH(QString, text);
        QFETCH(QString, caption);
        QFETCH(bool, withPicture);
        // The requested top-left (50, 60) lies well inside the desktop, so the window must keep
        // it.
        hint->ActivateHint(QRect(QPoint(50, 60), hint->calcHintRect(text).size()), text, pictureOf);
        QCOMPARE(hint->caption(), caption);
        QCOMPARE(hint->pos(), QPoint(50, 60));
        if (withPicture) {
            QCOMPARE(hint->size(), QSize(242, 122));
            QVERIFY(!hint->picture().isNull());
        } else {
            QVERIFY(hint->PicName.isEmpty());
            QVERIFY(hint->picture().isNull());
            QVERIFY(hint->pictureTarget().isEmpty());
            // Without a picture the window takes the size of the caption left after the mark is
            // removed.
            QCOMPARE(hint->size(), hint->calcHintRect(caption).size());
        }
        const QImage image = hint->grab().toImage();
        QCOMPARE(image.size(), hint->size());
        if (!caption.isEmpty())
            QVERIFY(darkRows(image, 1, image.width() - 1).first > 0);
    }

    void textHintOnOneCentredLine()
    {
        const QString text = QStringLiteral("Levél széle fogazott");
        const QRect rect = hint->calcHintRect(text);
        const QRect text1 = hint->fontMetrics().boundingRect(text);
        // The text box is the text's width plus 8 and the font height plus 4; the toolkit's taller
        // rect is then kept as given.
        QCOMPARE(rect.size(), QSize(text1.width() + 8, hint->fontMetrics().height() + 4));
        // A taller box than the toolkit's shows the text in its middle.
        hint->ActivateHint(QRect(20, 20, rect.width(), 60), text);
        QCOMPARE(hint->size(), QSize(rect.width(), 60));
        const QImage image = hint->grab().toImage();
        const auto [first, last] = darkRows(image, 1, image.width() - 1);
        QVERIFY(first > 0);
        // The text's middle row must lie within 4 pixels of 30, the middle of the 60-pixel box,
        // and row 3 at mid-width stays white above it.
        QVERIFY2(std::abs((first + last) / 2 - 30) <= 4, qPrintable(QString("%1..%2").arg(first).arg(last)));
        QCOMPARE(QColor(image.pixel(image.width() / 2, 3)), QColor(Qt::white));
        // Text starts at x = 2.
        bool darkNearLeft = false;
        // A dark pixel in columns 2 to 5 on a text row shows the text is drawn from x = 2.
        for (int y = first; y <= last && !darkNearLeft; ++y)
            for (int x = 2; x < 6; ++x)
                darkNearLeft = darkNearLeft || isDark(image.pixel(x, y));
        QVERIFY(darkNearLeft);
    }

    void keptOnDesktop_data()
    {
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QString>("text");
        QTest::newRow("lower right, picture") << QPoint(10000, 10000) << QString("<PIC>0</PIC>kép");
        QTest::newRow("lower right, text") << QPoint(10000, 10000) << QString("szöveg");
        QTest::newRow("left of the desktop") << QPoint(-500, 40) << QString("<PIC>0</PIC>kép");
        QTest::newRow("near the right edge") << QPoint(0, 0) << QString("<PIC>0</PIC>kép");
    }
    void keptOnDesktop()
    {
        QFETCH(QPoint, at);
        QFETCH(QString, text);
        // For the near-right-edge row the point is placed 100 pixels left of the desktop's right
        // edge and 10 below its top, so the 242-pixel picture window would overflow on the right.
        if (at == QPoint(0, 0))
            at = QPoint(desk.right() - 100, desk.top() + 10);
        hint->ActivateHint(QRect(at, hint->calcHintRect(text).size()), text, pictureOf);
        QVERIFY2(desk.contains(hint->geometry()),
                 qPrintable(QString("%1,%2 %3x%4").arg(hint->x()).arg(hint->y()).arg(hint->width()).arg(hint->height())));
        // Pushed off past the right and bottom, the window sits exactly in the desktop's
        // lower-right corner; pushed off on the left, it is moved to the left edge.
        if (at.x() > desk.right())
            QCOMPARE(hint->geometry().bottomRight(), desk.bottomRight());
        if (at.x() < desk.left())
            QCOMPARE(hint->x(), desk.left());
    }

    void everyTooltipGoesThroughTheWindow()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *button = new QPushButton("Súgó", &window);
        button->setToolTip("Súgó indítása");
        auto *frame = new QFrame(&window);
        frame->setToolTip("Keret");
        auto *inner = new QLabel("belső", frame);
        auto *list = new QListWidget(&window);
        auto *item = new QListWidgetItem("elem", list);
        item->setToolTip("Elem súgója");
        list->setToolTip("Lista");
        auto *rich = new QLabel("gazdag", &window);
        rich->setToolTip("<b>Vastag</b> szöveg");
        auto *bare = new QLabel("semmi", &window);
        for (QWidget *w : std::initializer_list<QWidget *>{button, frame, list, rich, bare})
            layout->addWidget(w);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // The inner label has no tooltip, so the frame's tooltip is expected there; the list
        // item's own tooltip wins over the list's; rich text reaches the caption with its tags
        // removed.
        const QList<std::pair<QWidget *, QString>> cases = {
            {button, "Súgó indítása"},
            {inner, "Keret"},
            {list->viewport(), "Elem súgója"},
            {rich, "Vastag szöveg"},
        };
        for (const auto &[widget, text] : cases) {
            // Hiding the hint before each case keeps an earlier case's hint from passing the
            // check.
            identify::cancelGraphicHint();
            const QPoint pos = widget == list->viewport() ? list->visualItemRect(item).center() : QPoint(3, 3);
            askTooltip(widget, pos);
            QVERIFY2(hint->isVisible(), qPrintable(text));
            QCOMPARE(hint->caption(), text);
            // The toolkit's own tooltip never appears, as every tooltip goes to the hint window.
            QVERIFY(!QToolTip::isVisible());
        }

        // Beside the item the list's own hint shows.
        identify::cancelGraphicHint();
        // Near the viewport's bottom there is no item under the point, so the list's own tooltip
        // applies.
        askTooltip(list->viewport(), QPoint(list->viewport()->width() / 2, list->viewport()->height() - 3));
        QCOMPARE(hint->caption(), QString("Lista"));

        identify::cancelGraphicHint();
        // Neither the label nor any of its parents has a tooltip, so nothing is shown anywhere.
        askTooltip(bare, QPoint(3, 3));
        QVERIFY(!hint->isVisible());
        QVERIFY(!QToolTip::isVisible());

        // Any click takes the hint away.
        askTooltip(button, QPoint(3, 3));
        QVERIFY(hint->isVisible());
        // A click on a different widget than the one whose hint shows still hides it.
        QTest::mouseClick(bare, Qt::LeftButton);
        QVERIFY(!hint->isVisible());
    }

    void questionTreeHints()
    {
        identify::Key key;
        // QuestionHintList and HintPicList are indexed by node index, and each entry is written
        // right after its node is added.
        auto add = [&](const QString &text, int parent, const QString &hintText, const QImage &picture) {
            const int index = key.addNode(text, parent);
            key.QuestionHintList[index] = hintText;
            key.HintPicList[static_cast<size_t>(index)] = picture;
            return index;
        };
        const int levél = add("Levél", -1, "<PIC>0</PIC>A levél alakja", filled({300, 150}, Qt::red));
        add("kerek", levél, "Kerek levél", {});
        add("szíves", levél, "", {});
        const int virág = add("Virág", -1, "<PIC>3</PIC>", {});
        add("fehér", virág, "Fehér szirom", {});
        // Node 3 is Virág, whose hint refers to picture 3, so this overwrites the empty picture
        // add stored for it with the blue 90 x 180 image.
        key.HintPicList[3] = filled({90, 180}, Qt::blue);
        key.numberAnswers();

        identify::IdentifyScreen screen(identify::IdentifyScreen::Arrangement::Finder);
        screen.resize(900, 600);
        screen.setKey(key);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        auto *tree = screen.findChild<QTreeWidget *>("AllQuestionsTree");
        QVERIFY(tree);
        QWidget *viewport = tree->viewport();
        // Returns the n-th item in the iterator's depth-first order: 0 Levél, 1 kerek, 2 szíves, 3
        // Virág, 4 fehér.
        auto item = [&](int n) {
            QTreeWidgetItemIterator it(tree);
            for (int i = 0; i < n; ++i)
                ++it;
            return *it;
        };
        // A point 4 pixels inside the top-left of the item's rect, which lands on its label.
        auto labelPoint = [&](int n) { return tree->visualItemRect(item(n)).topLeft() + QPoint(4, 4); };
        // With no node under the pointer the tree keeps the general "Double click" hint and no
        // last hint node.
        QCOMPARE(tree->toolTip(), QString("Double click"));
        QVERIFY(!screen.lastHintNode());

        // On a label: the node's hint becomes the tree's hint.
        hover(viewport, labelPoint(1));
        // Hovering on a label records the node and copies its hint text into the tree's tooltip;
        // the window itself appears only on the help event.
        QCOMPARE(screen.lastHintNode(), item(1));
        QCOMPARE(tree->toolTip(), QString("Kerek levél"));
        askTooltip(viewport, labelPoint(1));
        QVERIFY(hint->isVisible());
        QCOMPARE(hint->caption(), QString("Kerek levél"));
        QVERIFY(hint->picture().isNull());

        // Moving within the same node changes nothing.
        hover(viewport, labelPoint(1) + QPoint(6, 2));
        QVERIFY(hint->isVisible());
        QCOMPARE(screen.lastHintNode(), item(1));

        // A picture hint: the window shows picture n of the key.
        hover(viewport, labelPoint(0));
        // Moving onto a different node hides the showing hint at once, before any new help event.
        QVERIFY(!hint->isVisible());
        QCOMPARE(tree->toolTip(), QString("<PIC>0</PIC>A levél alakja"));
        askTooltip(viewport, labelPoint(0));
        // The picture index in the hint text is taken from the key's HintPicList, so the 300 x 150
        // red picture gets the same target as in pictureHint.
        QCOMPARE(hint->size(), QSize(242, 122));
        QCOMPARE(hint->picture(), key.HintPicList[0]);
        QCOMPARE(hint->pictureTarget(), QRect(QPoint(2, 32), QPoint(120, 90)));
        QCOMPARE(hint->caption(), QString("A levél alakja"));

        // Onto another node's expand button, or right of another node's label: the
        // showing hint goes, the tree's hint stays.
        const QRect virágRect = tree->visualItemRect(item(3));
        // Eight pixels left of Virág's rect lands on its expand button; this hides the hint but
        // keeps Levél as the last node and its hint as the tree's tooltip.
        hover(viewport, QPoint(virágRect.left() - 8, virágRect.center().y()));
        QVERIFY(!hint->isVisible());
        QCOMPARE(screen.lastHintNode(), item(0));
        QCOMPARE(tree->toolTip(), QString("<PIC>0</PIC>A levél alakja"));
        const QRect szívesRect = tree->visualItemRect(item(2));
        hover(viewport, QPoint(szívesRect.left() + 150, szívesRect.center().y()));
        QCOMPARE(screen.lastHintNode(), item(0));
        QCOMPARE(tree->toolTip(), QString("<PIC>0</PIC>A levél alakja"));
        // Below the last node.
        hover(viewport, QPoint(20, viewport->height() - 3));
        QCOMPARE(screen.lastHintNode(), item(0));

        // A node without hint shows none.
        hover(viewport, labelPoint(2));
        // An empty hint text clears the tree's tooltip, and the help event then shows nothing.
        QCOMPARE(tree->toolTip(), QString());
        askTooltip(viewport, labelPoint(2));
        QVERIFY(!hint->isVisible());

        // Picture only, on a top-level node.
        hover(viewport, labelPoint(3));
        askTooltip(viewport, labelPoint(3));
        QCOMPARE(hint->size(), QSize(242, 122));
        // A hint holding only the mark gives a picture window with an empty caption.
        QCOMPARE(hint->caption(), QString());
        QCOMPARE(hint->pictureTarget(), QRect(QPoint(32, 2), QPoint(90, 120)));

        // A new key forgets the last hint node.
        screen.setKey(key);
        QVERIFY(!screen.lastHintNode());
        QVERIFY(!hint->isVisible());
        QCOMPARE(tree->toolTip(), QString("Double click"));
    }

    // A pointer path through real pointer moves, with the hint shown by the toolkit
    // after its own delay: the hint stays while the pointer stays on its node's row, on
    // the label, right of it (inside and beyond the column) or on the row's indent; it
    // goes on another node's expand button.
    void hintStaysOnItsRow()
    {
        identify::Key key;
        const int levél = key.addNode("Levél", -1);
        const int kerek = key.addNode("kerek", levél);
        key.addNode("a levél széle hosszan fogazott", levél);
        const int virág = key.addNode("Virág", -1);
        key.addNode("fehér", virág);
        key.QuestionHintList[kerek] = "Kerek levél";
        key.QuestionHintList[virág] = "A virág színe";
        key.numberAnswers();

        identify::IdentifyScreen screen(identify::IdentifyScreen::Arrangement::Finder);
        screen.resize(1000, 600);
        screen.setKey(key);
        screen.show();
        // The toolkit shows tooltips only for the active window, so the screen is activated before
        // the real pointer moves.
        QApplication::setActiveWindow(&screen);
        QVERIFY(QTest::qWaitForWindowActive(&screen));
        auto *tree = screen.findChild<QTreeWidget *>("AllQuestionsTree");
        QWidget *viewport = tree->viewport();
        // Collects every item in depth-first order, which matches the node indices as the nodes
        // were added, so items can be indexed by kerek and virág.
        const auto items = [&] {
            std::vector<QTreeWidgetItem *> out;
            for (QTreeWidgetItemIterator it(tree); *it; ++it)
                out.push_back(*it);
            return out;
        }();
        const QRect kerekRow = tree->visualItemRect(items[static_cast<size_t>(kerek)]);
        // Right edge of column 0 in viewport coordinates; points past it lie on the row but
        // outside the column.
        const int columnRight = tree->header()->sectionViewportPosition(0) + tree->header()->sectionSize(0);
        // The row goes on beyond the column, so the path reaches past its end.
        QVERIFY2(columnRight + 40 < viewport->width(), qPrintable(QString::number(columnRight)));
        const int y = kerekRow.center().y();
        // Approximate right end of the label "kerek": its text width plus 6 from the row's left;
        // the check after it keeps the next point inside the column but off the label.
        const int labelEnd = kerekRow.left() + tree->fontMetrics().horizontalAdvance("kerek") + 6;
        QVERIFY(labelEnd + 10 < columnRight);

        // Rest on the label: the toolkit shows the node's hint after its delay.
        QTest::mouseMove(viewport, QPoint(kerekRow.left() + 4, y));
        QCOMPARE(screen.lastHintNode(), items[static_cast<size_t>(kerek)]);
        // QTRY_VERIFY waits for the toolkit's hover delay to pass and the hint to appear.
        QTRY_VERIFY(hint->isVisible());
        QCOMPARE(hint->caption(), QString("Kerek levél"));
        const QPoint shownAt = hint->pos();

        // Along the same row: right of the label, beyond the column, back onto the row's
        // indent. Nothing changes, not even after the toolkit's hint delay.
        const QList<QPoint> sameRow = {{labelEnd + 10, y}, {columnRight + 20, y}, {viewport->width() - 3, y},
                                       {kerekRow.left() - 5, y}};
        // Points right of the label, past the column, at the viewport's right edge and on the
        // row's indent must all keep the hint and its node.
        for (const QPoint &p : sameRow) {
            QTest::mouseMove(viewport, p);
            QVERIFY2(hint->isVisible(), qPrintable(QString("%1,%2").arg(p.x()).arg(p.y())));
            QCOMPARE(screen.lastHintNode(), items[static_cast<size_t>(kerek)]);
        }
        // After a further wait longer than the toolkit's delay, the hint must not have been shown
        // again at a new place.
        QTest::qWait(300);
        QVERIFY(hint->isVisible());
        QCOMPARE(hint->caption(), QString("Kerek levél"));
        QCOMPARE(hint->pos(), shownAt);
        QCOMPARE(tree->toolTip(), QString("Kerek levél"));

        // Onto another node's expand button: the hint goes, the tree's hint stays.
        const QRect virágRow = tree->visualItemRect(items[static_cast<size_t>(virág)]);
        // Half an indentation left of Virág's rect hits its expand button, which hides the hint
        // but keeps kerek as the last node.
        QTest::mouseMove(viewport, QPoint(virágRow.left() - tree->indentation() / 2, virágRow.center().y()));
        QVERIFY(!hint->isVisible());
        QCOMPARE(screen.lastHintNode(), items[static_cast<size_t>(kerek)]);
        QCOMPARE(tree->toolTip(), QString("Kerek levél"));

        // Right of that node's label, beyond the column: its row, but not its label.
        QTest::mouseMove(viewport, QPoint(columnRight + 20, virágRow.center().y()));
        // Virág's row past the column is not its label, so the last node does not change to Virág.
        QCOMPARE(screen.lastHintNode(), items[static_cast<size_t>(kerek)]);
        // Onto its label: its hint.
        QTest::mouseMove(viewport, QPoint(virágRow.left() + 4, virágRow.center().y()));
        QCOMPARE(screen.lastHintNode(), items[static_cast<size_t>(virág)]);
        // Resting on Virág's label lets the toolkit show Virág's hint after its delay.
        QTRY_COMPARE(hint->caption(), QString("A virág színe"));
        QVERIFY(hint->isVisible());

        // Empty space below the nodes ends it.
        QTest::mouseMove(viewport, QPoint(20, viewport->height() - 3));
        // The empty space below the nodes hides the hint but keeps Virág as the last node.
        QVERIFY(!hint->isVisible());
        QCOMPARE(screen.lastHintNode(), items[static_cast<size_t>(virág)]);
    }
};

QTEST_MAIN(HintTest)
#include "tst_hint.moc"
