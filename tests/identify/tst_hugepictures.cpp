// Pictures in a key file whose headers declare far more pixels than they hold (a damaged or
// hostile file): the key loads, thumbnails, photos and hints cost about what is drawn of
// them, and a picture beyond any scaling is refused with the usual error. The peak memory
// of the whole run is checked against what decoding at full size would take.

#include "common/jpeg.h"
#include "identify/loader.h"
#include "identify/photos.h"
#include "identify/screen/graphichintwindow.h"
#include "identify/screen/identifyscreen.h"
#include "identify/screen/picturebox.h"
#include "tests/support/craftedjpeg.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/testdb.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QHelpEvent>
#include <QListView>
#include <QMouseEvent>
#include <QTest>
#include <QTreeWidget>

namespace {

QByteArray plain(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return pictures::encodeJpeg(image, 90);
}

void blob(TestDb &t, const QString &sql, const QByteArray &bytes)
{
    t.rw.start();
    fb::Query q(t.db, t.rw);
    q.setSql(sql);
    q.setBlob("b", bytes);
    q.execute();
    t.rw.commit();
}

void photo(TestDb &t, int id, int taxon, const QByteArray &bytes)
{
    blob(t, QStringLiteral("insert into photos (photo_id, photo_taxgrp_id, photo_taxname_id, photo_photo) "
                           "values (%1, 1, %2, :b)")
                .arg(id)
                .arg(taxon),
         bytes);
}

constexpr qint64 MB = 1024 * 1024;

} // namespace

class HugePictures : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDb> t;
    std::unique_ptr<identify::IdentifyScreen> screen;

    template <class T> T *child(const char *name)
    {
        T *w = screen->findChild<T *>(QString::fromLatin1(name));
        if (!w)
            qFatal("no control %s", name);
        return w;
    }
    void clickTaxon(const QString &name)
    {
        auto *list = child<QListView>("SpeciesListBox");
        for (int row = 0; row < list->model()->rowCount(); ++row) {
            const QModelIndex index = list->model()->index(row, 0);
            if (index.data().toString() == name) {
                list->scrollTo(index);
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
                return;
            }
        }
        QFAIL(qPrintable(name));
    }

private slots:
    void initTestCase()
    {
        identify::installGraphicHints();
        qInfo("peak resident memory before the key: %lld MB", crafted::peakResidentBytes() / MB);
        t = std::make_unique<TestDb>();
        t->exec("insert into questions (q_id, q_parentid, q_taxgrp_id, q_leafnode, q_question, q_hint, q_tmporder) "
                "values (1, 0, 1, 'F', 'Levél', 'A levél alakja', 1)");
        t->exec("insert into questions (q_id, q_parentid, q_taxgrp_id, q_leafnode, q_question, q_hint, q_tmporder) "
                "values (2, 1, 1, 'T', 'kerek', 'Kerek levél', 2)");
        blob(*t, "update questions set q_hintpic=:b where q_id=1", crafted::baselineDeclaring(20000, 20000));
        blob(*t, "update questions set q_hintpic=:b where q_id=2", QByteArray()); // a removed picture
        const char *taxa[] = {"Acer campestre", "Betula pendula", "Carpinus betulus", "Fagus sylvatica", "Quercus robur"};
        for (int i = 0; i < 5; ++i)
            t->exec(QStringLiteral("insert into taxonnames (taxname_id, taxname_lat, taxname_taxgrp) values (%1, '%2', 1)")
                        .arg(100 + i)
                        .arg(QString::fromLatin1(taxa[i])));
        photo(*t, 1, 100, crafted::baselineDeclaring(20000, 20000));
        photo(*t, 2, 100, plain({240, 120}, Qt::red));
        photo(*t, 3, 101, crafted::baselineDeclaring(65000, 65000));
        photo(*t, 4, 102, plain({200, 300}, Qt::green));
        photo(*t, 5, 102, crafted::baselineDeclaring(65000, 65000));
        photo(*t, 6, 103, QByteArray());
        photo(*t, 7, 103, plain({100, 100}, Qt::blue));
        photo(*t, 8, 104, crafted::declaring(crafted::progressive(64, 48), 20000, 20000));
    }
    void cleanupTestCase()
    {
        screen.reset();
        qInfo("peak resident memory of the whole run: %lld MB", crafted::peakResidentBytes() / MB);
    }

    void keyLoadsAndShows()
    {
        fb::Query q1(t->db, t->ro), q2(t->db, t->ro), q3(t->db, t->ro);
        identify::Key key;
        identify::loadFinderKey(key, q1, q2, 1);
        qInfo("peak resident memory after loading the key: %lld MB", crafted::peakResidentBytes() / MB);
        QCOMPARE(key.taxonCount(), 5);
        QCOMPARE(key.QuestionHintList, (QStringList{"<PIC>0</PIC>A levél alakja", "Kerek levél"}));
        QCOMPARE(key.HintPicList[0].size(), QSize(120, 120));
        QVERIFY(key.HintPicList[1].isNull());
        QCOMPARE(key.JPEGImageList1[0].size(), QSize(20000, 20000)); // as declared, for the fitting

        screen = std::make_unique<identify::IdentifyScreen>(identify::IdentifyScreen::Arrangement::Finder);
        screen->setPhotoSource([&q3](int id) { return identify::loadTaxonPhotos(q3, 1, id); });
        screen->resize(900, 700);
        screen->setKey(key);
        screen->show();
        QVERIFY(QTest::qWaitForWindowExposed(screen.get()));

        // Thumbnail rows: each picture decoded for its 120-pixel box; the one beyond any
        // scaling leaves its row with the name only.
        auto *pics = child<QCheckBox>("cb_withPics");
        QTest::mouseClick(pics, Qt::LeftButton, {}, QPoint(5, pics->height() / 2));
        QVERIFY(pics->isChecked());
        auto *list = child<QListView>("SpeciesListBox");
        list->resize(list->width(), 140 * 5 + 10);
        const QImage rows = list->viewport()->grab().toImage();
        QVERIFY(!rows.isNull());
        QCOMPARE(key.JPEGImageList1[0].image(QSize(120, 120)).size(), QSize(2500, 2500));
        QVERIFY(key.JPEGImageList1[1].image(QSize(120, 120)).isNull());
        QCOMPARE(screen->key().JPEGImageList1[1].size(), QSize()); // not tried again at the next drawing

        auto *image2 = child<identify::PictureBox>("Image2");
        auto *next = child<QAbstractButton>("NextImageBtn");
        auto *prev = child<QAbstractButton>("previmagebtn");
        const int box = image2->width();
        {
            ScriptedDialogs dialogs;
            // Decoded for the photo's square, not at 20000 x 20000.
            clickTaxon("Acer campestre");
            QVERIFY(image2->isVisible());
            QVERIFY(!image2->image().isNull());
            QVERIFY(image2->image().width() >= box && image2->image().width() <= 20000 / 8);
            QTest::mouseClick(next, Qt::LeftButton);
            // The next one, the red 240 x 120.
            QCOMPARE(image2->image().width(), 2 * image2->image().height());
            QVERIFY(qRed(image2->image().pixel(10, 10)) > 200);
            // Beyond any scaling as a thumbnail: no picture, as for a drawing error.
            clickTaxon("Betula pendula");
            QVERIFY(image2->image().isNull());
            QVERIFY(!next->isEnabled());
            // A photo without bytes: no picture and no message, like a hint picture without bytes.
            clickTaxon("Fagus sylvatica");
            QVERIFY(image2->image().isNull());
            QTest::mouseClick(next, Qt::LeftButton);
            QCOMPARE(image2->image().size(), QSize(100, 100));
            QTest::mouseClick(prev, Qt::LeftButton);
            QVERIFY(image2->image().isNull());
            QVERIFY(dialogs.asked().empty());
        }
        {
            // Stepping to a picture beyond any scaling: the usual error, and no picture.
            ScriptedDialogs dialogs;
            dialogs.expectError();
            clickTaxon("Carpinus betulus");
            QVERIFY(!image2->image().isNull());
            QTest::mouseClick(next, Qt::LeftButton);
            QCOMPARE(dialogs.texts(), QStringList{"Picture too large: 65000 x 65000 pixels"});
            QVERIFY(image2->image().isNull());
        }
        {
            // A progressive picture is held whole by libjpeg, so 20000 x 20000 is refused too.
            ScriptedDialogs dialogs;
            clickTaxon("Quercus robur");
            QVERIFY(image2->image().isNull());
            QVERIFY(dialogs.asked().empty());
        }

        // The hint of the node with the 20000 x 20000 picture.
        auto *tree = child<QTreeWidget>("AllQuestionsTree");
        const QPoint label = tree->visualItemRect(tree->topLevelItem(0)).topLeft() + QPoint(4, 4);
        QMouseEvent move(QEvent::MouseMove, label, tree->viewport()->mapToGlobal(label), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &move);
        QHelpEvent help(QEvent::ToolTip, label, tree->viewport()->mapToGlobal(label));
        QApplication::sendEvent(tree->viewport(), &help);
        identify::TGraphicHintWindow *hint = identify::graphicHintWindow();
        QVERIFY(hint->isVisible());
        QCOMPARE(hint->picture().size(), QSize(120, 120));
        QCOMPARE(hint->pictureTarget(), QRect(QPoint(2, 2), QPoint(120, 120)));
        identify::cancelGraphicHint();

        // Full-size decoding would have taken 1.6 GB for one 20000 x 20000 picture.
        const qint64 peak = crafted::peakResidentBytes();
        qInfo("peak resident memory after showing it: %lld MB", peak / MB);
        QVERIFY2(peak < 400 * MB, qPrintable(QString::number(peak / MB)));
        screen.reset();
    }
};

QTEST_MAIN(HugePictures)
#include "tst_hugepictures.moc"
