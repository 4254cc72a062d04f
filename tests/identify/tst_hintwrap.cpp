// A text hint without a picture: one line while it fits in half the screen's width,
// wrapped at that width beyond it, and the whole text shows on the screen.

#include "identify/screen/graphichintwindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

class HintWrapTest : public QObject {
    Q_OBJECT
    identify::TGraphicHintWindow hint;

    static QString words(int count)
    {
        QStringList text;
        for (int i = 0; i < count; ++i)
            text << QStringLiteral("gazdanövény%1").arg(i % 10);
        return text.join(u' ');
    }

private slots:
    void sizes_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("wrapped");
        QTest::newRow("a short hint keeps its line") << 3 << false;
        QTest::newRow("a long hint wraps") << 150 << true;
    }
    void sizes()
    {
        QFETCH(int, count);
        QFETCH(bool, wrapped);
        const QString text = words(count);
        const QRect desk = QGuiApplication::primaryScreen()->geometry();
        const QFontMetrics fm = hint.fontMetrics();
        const QRect rect = hint.calcHintRect(text);
        if (wrapped) {
            QVERIFY(fm.horizontalAdvance(text) > desk.width());
            QVERIFY2(rect.width() <= desk.width() / 2 + 8, qPrintable(QString::number(rect.width())));
            QVERIFY(rect.width() >= desk.width() / 2 - fm.horizontalAdvance(QStringLiteral("gazdanövény0 ")) );
            QVERIFY(rect.height() >= 3 * fm.lineSpacing());
        } else {
            // The form a fitting hint always had: the text's own width and one line.
            QCOMPARE(rect.width(), fm.horizontalAdvance(text) + 8);
            QCOMPARE(rect.height(), fm.height() + 4);
        }
        hint.ActivateHint(QRect(desk.topLeft() + QPoint(desk.width() - 100, 20), rect.size()), text);
        QCOMPARE(hint.size(), rect.size());
        QVERIFY(desk.contains(hint.geometry()));
        // Every line of it fits into the window as it is drawn.
        const QRect drawn = fm.boundingRect(QRect(0, 0, hint.width() - 4, 0), Qt::AlignLeft | Qt::TextWordWrap, text);
        QVERIFY(drawn.height() <= hint.height());
        QVERIFY(drawn.width() <= hint.width() - 4);
    }
};

QTEST_MAIN(HintWrapTest)
#include "tst_hintwrap.moc"
