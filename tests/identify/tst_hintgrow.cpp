// A picture hint whose text does not fit beside the picture grows until all of it shows,
// and stays on the desktop.

#include "identify/screen/graphichintwindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

class HintGrowTest : public QObject {
    Q_OBJECT
private:
    identify::TGraphicHintWindow hint;
    QImage picture{60, 40, QImage::Format_RGB32};
    // The lookup returns the 60 x 40 picture for index 0 and a null image for any other number, so
    // the "<PIC>0</PIC>" prefix on every caption below selects it.
    identify::TGraphicHintWindow::PictureLookup pictureOf = [this](int n) { return n == 0 ? picture : QImage(); };

    // The text drawn beside the picture frame in the window's present size.
    int textHeightFor(const QString &text) const
    {
        // The wrap width is the window's width less the 122 pixels of the picture frame, so at the
        // default 242 pixels the text wraps at 120.
        return hint.fontMetrics()
            .boundingRect(QRect(0, 0, hint.width() - 122, 0), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text)
            .height();
    }

private slots:
    void initTestCase() { picture.fill(Qt::darkGreen); }

    void sizes_data()
    {
        QTest::addColumn<int>("words");
        QTest::addColumn<bool>("taller");
        QTest::addColumn<bool>("wider");
        // Fifteen words overflow the 120-pixel text column only in height; eighty overflow it so
        // far that the window must widen as well.
        QTest::newRow("short text keeps 242 x 122") << 3 << false << false;
        QTest::newRow("a paragraph grows downward") << 15 << true << false;
        QTest::newRow("a long text also grows wider") << 80 << true << true;
    }
    void sizes()
    {
        QFETCH(int, words);
        QFETCH(bool, taller);
        QFETCH(bool, wider);
        QStringList text;
        // Every word is "levélszél" with a digit from 0 to 9 appended, so all words have nearly
        // the same width and contain non-ASCII letters.
        for (int i = 0; i < words; ++i)
            text << QStringLiteral("levélszél%1").arg(i % 10);
        const QString caption = text.join(u' ');
        const QRect desk = QGuiApplication::primaryScreen()->geometry();
        // The 10 x 10 anchor lies 40 pixels right of and 30 pixels below the desk's corner, so a
        // hint that grows downward still has room.
        hint.ActivateHint(QRect(desk.left() + 40, desk.top() + 30, 10, 10), "<PIC>0</PIC>" + caption, pictureOf);
        QCOMPARE(hint.caption(), caption);
        QVERIFY(!hint.picture().isNull());
        QCOMPARE(hint.height() > identify::TGraphicHintWindow::PictureHintHeight, taller);
        QCOMPARE(hint.width() > identify::TGraphicHintWindow::PictureHintWidth, wider);
        // All of the text shows beside the picture.
        QVERIFY2(textHeightFor(caption) + 3 <= hint.height(),
                 qPrintable(QStringLiteral("%1 of %2").arg(textHeightFor(caption)).arg(hint.height())));
        // Only a widened hint is held to half the desk's height plus 30 pixels, because widening
        // is how the window limits its growth downward.
        if (wider)
            QVERIFY(hint.height() <= desk.height() / 2 + 30);
        QVERIFY(desk.contains(hint.geometry()));
        // The picture keeps its frame.
        QVERIFY(QRect(0, 0, 123, 123).contains(hint.pictureTarget()));
    }

    // Eighty copies of one word, anchored 20 pixels inside the desk's bottom-right corner, grow
    // the hint past that corner, so it must be moved back until its corner meets the desk's
    // corner.
    void grownHintMovedOntoDesk()
    {
        QStringList text;
        for (int i = 0; i < 80; ++i)
            text << QStringLiteral("tojásdad");
        const QRect desk = QGuiApplication::primaryScreen()->geometry();
        hint.ActivateHint(QRect(desk.right() - 20, desk.bottom() - 20, 10, 10), "<PIC>0</PIC>" + text.join(u' '),
                          pictureOf);
        QVERIFY(hint.height() > 122);
        QCOMPARE(hint.geometry().bottomRight(), desk.bottomRight());
    }
};

QTEST_MAIN(HintGrowTest)
#include "tst_hintgrow.moc"
