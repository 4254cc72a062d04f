/*
 * Builds a three-taxon key in a test Firebird database, along with the in-memory tree rows and
 * matrix grid an export would be given, so web export tests can check both sides of the export at
 * once. Key's constructor writes the group, questions, taxa and photos in committed transactions,
 * then fills the grid and writes a placeholder JPEG. input() packs these into a WebExportInput.
 * NoProgress records what an export reports while copying, and scriptLines reads a written script
 * back as lines for comparison.
 */
#pragma once
// A small key for the web export tests, in a real key database, with texts that need every
// kind of escaping, and the question tree and matrix grid as the pages would hold them.
//
// Group 1 "Fák 'és' bokrok", Latin name  Arbores \ & "x"
// Tree (grid rows):                               Taxa (grid columns):
//   1 Levél <alak>      inner, q 10                  1 Quercus robur    id 100, photos 12, 15, 9
//   2    tojásdad       answer, q 11, hint + picture  2 Fagus sylvatica  id 101, no photos
//   3    karéjos        answer, q 12, not exported    3 Acer campestre   id 102, not exported
//   4 Termés            inner, q 13
//   5    makk "kupacs"  answer, q 14
//   6 Kéreg             answer, q 15, under the top node
// Values: Quercus + on 11, - on 12 and on 14; Fagus nothing; Acer + everywhere.

#include "common/jpeg.h"
#include "editor/exports/webexport.h"
#include "editor/matrix/matrixgrid.h"
#include "tests/editor/photofiles.h"
#include "tests/support/testdb.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

namespace webkey {

// The texts mix single and double quotes, backslashes, ampersands, angle brackets, accented
// letters and a CR LF, so each escape rule an export applies shows up in its output.
inline const QString kGroupName = QStringLiteral("Fák 'és' bokrok");
inline const QString kGroupLatin = QStringLiteral("Arbores \\ & \"x\"");
inline const QString kQuercusHun = QStringLiteral("kocsányos 'tölgy' \"nagy\" <b> őŐűŰ");
inline const QString kQuercusLink = QStringLiteral("https://example.org/q?a=1&b='2'\\x");
inline const QString kQuercusDesc = QStringLiteral("Lomb<hullató> & 'nagy'\\fa\r\nmásodik \"sor\"");
inline const QString kHint = QStringLiteral("Lásd az 'ábrát' & a <kép>et");

// A photo whose centred square is green and whose sides are red (left) and blue (right).
inline QImage bandedPhoto(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    // For an 800x600 photo, s is 600 and left is 100, so columns 0-99 are red and 700-799 are
    // blue. For a portrait 300x400 photo, top is 50, so the red and blue bands are the top and
    // bottom 50 rows instead of the sides.
    const int s = std::min(w, h);
    const int left = (w - s) / 2;
    const int top = (h - s) / 2;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            QRgb c = qRgb(30, 200, 40);
            if (x < left || y < top)
                c = qRgb(220, 30, 30);
            else if (x >= left + s || y >= top + s)
                c = qRgb(30, 40, 220);
            img.setPixel(x, y, c);
        }
    return img;
}

// Owns the database, the output folder, the tree and the grid. input() hands out a pointer to
// grid, so a Key must outlive every WebExportInput taken from it.
struct Key {
    TestDb db;
    QTemporaryDir out;
    editor::TreeRows tree;
    editor::MatrixGrid grid;
    QString placeholder;

    Key()
    {
        {
            db.rw.start();
            fb::Query q(db.db, db.rw);
            q.setSql(QStringLiteral("insert into tax_group (taxgrp_id,taxgrp_name,taxgrp_lat) values (1,:n,:l)"));
            q.setString(QStringLiteral("n"), kGroupName);
            q.setString(QStringLiteral("l"), kGroupLatin);
            q.execute();
            db.rw.commit();
        }
        struct Node {
            qint64 id, parent;
            const char *text;
            bool leaf, exported;
        };
        // The nodes are listed in display order: q_tmporder counts 1 to 6 through this array, and
        // the tree depth is 1 for top nodes (parent 0) and 2 for the rest.
        const Node nodes[] = {{10, 0, "Levél <alak>", false, true}, {11, 10, "tojásdad", true, true},
                              {12, 10, "karéjos", true, false},      {13, 0, "Termés", false, true},
                              {14, 13, "makk \"kupacs\"", true, true}, {15, 0, "Kéreg", true, true}};
        db.rw.start();
        {
            fb::Query q(db.db, db.rw);
            q.setSql(QStringLiteral("insert into questions (q_id,q_parentid,q_taxgrp_id,q_leafnode,q_question,q_hint,q_hintpic,"
                                    "q_tmporder,export) values (:id,:p,1,:leaf,:text,:hint,:pic,:ord,:exp)"));
            int order = 0;
            for (const Node &n : nodes) {
                q.setInteger(QStringLiteral("id"), n.id);
                q.setInteger(QStringLiteral("p"), n.parent);
                q.setBoolean(QStringLiteral("leaf"), n.leaf);
                q.setString(QStringLiteral("text"), QString::fromUtf8(n.text));
                // Only question 11 gets a hint and a hint picture. Every other row binds NULL for
                // both, with the parameter type given.
                if (n.id == 11) {
                    q.setString(QStringLiteral("hint"), kHint);
                    q.setBlob(QStringLiteral("pic"), pictures::encodeJpeg(photofiles::quadrants(200, 100), 90));
                } else {
                    q.setNull(QStringLiteral("hint"), fb::ParamType::String);
                    q.setNull(QStringLiteral("pic"), fb::ParamType::Blob);
                }
                q.setInteger(QStringLiteral("ord"), ++order);
                q.setBoolean(QStringLiteral("exp"), n.exported);
                q.execute();
                editor::TreeRow row;
                row.id = n.id;
                row.parentId = n.parent;
                row.text = QString::fromUtf8(n.text);
                row.depth = n.parent ? 2 : 1;
                row.leaf = n.leaf;
                row.exported = n.exported;
                tree.push_back(row);
            }

            q.setSql(QStringLiteral("insert into taxonnames (taxname_id,taxname_lat,taxname_hun,taxname_link,taxname_taxgrp,"
                                    "taxname_desc,export) values (:id,:lat,:hun,:link,1,:desc,:exp)"));
            struct Taxon {
                qint64 id;
                QString lat, hun, link, desc;
                bool exported;
            };
            for (const Taxon &t : {Taxon{100, QStringLiteral("Quercus robur"), kQuercusHun, kQuercusLink, kQuercusDesc, true},
                                   Taxon{101, QStringLiteral("Fagus sylvatica"), QStringLiteral("bükk"), QString(), QString(), true},
                                   Taxon{102, QStringLiteral("Acer campestre"), QStringLiteral("mezei juhar"), QString(), QString(), false}}) {
                q.setInteger(QStringLiteral("id"), t.id);
                q.setString(QStringLiteral("lat"), t.lat);
                q.setString(QStringLiteral("hun"), t.hun);
                q.setString(QStringLiteral("link"), t.link);
                q.setMemo(QStringLiteral("desc"), t.desc);
                q.setBoolean(QStringLiteral("exp"), t.exported);
                q.execute();
            }

            q.setSql(QStringLiteral("insert into photos (photo_id,photo_taxgrp_id,photo_taxname_id,photo_photo,photo_order) "
                                    "values (:id,1,:taxon,:pic,:ord)"));
            struct Photo {
                qint64 id, taxon, order;
                QSize size;
            };
            // Quercus' photos go in out of both id and order: ids 15, 12 and 9 carry orders 2, 1
            // and 5. Their sizes also differ: small, large landscape and portrait. Photo 20
            // belongs to Acer, which is not exported.
            for (const Photo &p : {Photo{15, 100, 2, QSize(60, 40)}, Photo{12, 100, 1, QSize(800, 600)},
                                   Photo{9, 100, 5, QSize(300, 400)}, Photo{20, 102, 1, QSize(100, 100)}}) {
                q.setInteger(QStringLiteral("id"), p.id);
                q.setInteger(QStringLiteral("taxon"), p.taxon);
                q.setBlob(QStringLiteral("pic"), pictures::encodeJpeg(bandedPhoto(p.size.width(), p.size.height()), 90));
                q.setInteger(QStringLiteral("ord"), p.order);
                q.execute();
            }
        }
        db.rw.commit();

        // No attrs rows are written, so the values live only in the grid. Columns follow this list
        // (1 Quercus, 2 Fagus, 3 Acer) and rows follow the tree (row 2 is question 11, row 6 is
        // question 15). Quercus thus gets + on 11 and - on 12 and 14, and Acer gets + on every
        // answer row.
        grid.setLayout(1, QString(), tree,
                       {{100, QStringLiteral("Quercus robur"), true},
                        {101, QStringLiteral("Fagus sylvatica"), true},
                        {102, QStringLiteral("Acer campestre"), false}});
        grid.setCell(1, 2, QStringLiteral("+"));
        grid.setCell(1, 3, QStringLiteral("-"));
        grid.setCell(1, 5, QStringLiteral("-"));
        for (int row : {2, 3, 5, 6})
            grid.setCell(3, row, QStringLiteral("+"));

        // The placeholder is a 300x200 JPEG in a program folder that sits beside the export's web
        // folder.
        placeholder = out.filePath(QStringLiteral("program/empty.jpg"));
        QDir().mkpath(out.filePath(QStringLiteral("program")));
        QFile f(placeholder);
        f.open(QIODevice::WriteOnly);
        f.write(pictures::encodeJpeg(photofiles::quadrants(300, 200), 90));
    }

    exports::WebExportInput input() const
    {
        exports::WebExportInput in;
        in.groupId = 1;
        in.groupName = kGroupName;
        in.tree = tree;
        in.grid = &grid;
        in.placeholder = placeholder;
        return in;
    }
    // Both paths are only computed; neither call creates the web folder.
    QString exportFolder() const { return out.filePath(QStringLiteral("web")); }
    QString chosen() const { return out.filePath(QStringLiteral("web/kulcs.txt")); }
};

// Counts each call instead of showing anything. begun and ended let a test check that begin and
// end are paired, and maximum and last hold the range and the final position reported.
class NoProgress : public exports::CopyProgress {
public:
    void begin(int maximum) override { this->maximum = maximum; ++begun; }
    void moveTo(int position) override { last = position; }
    void alive() override { ++alives; }
    void end() override { ++ended; }
    int maximum = 0, last = 0, alives = 0, begun = 0, ended = 0;
};

inline QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The lines of a script: the byte-order mark checked off, split at CR LF.
inline QStringList scriptLines(const QString &path)
{
    QByteArray bytes = readAll(path);
    // A missing file reads as empty bytes, so it also lands here. Without the mark, the result is
    // a single sentinel line, which makes a comparison fail and name the cause.
    if (!bytes.startsWith("\xEF\xBB\xBF"))
        return {QStringLiteral("<no byte-order mark>")};
    bytes.remove(0, 3);
    QStringList lines = QString::fromUtf8(bytes).split(QStringLiteral("\r\n"));
    // A script ending in CR LF splits into a trailing empty string, which is dropped here:
    // "a\r\nb\r\n" gives a and b.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace webkey
