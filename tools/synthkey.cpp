/*
 * Builds a whole key in group 1 inside one read-write transaction that commits only at the end. It
 * writes the group row, then a tree of ten group nodes with questions under them and answer leaves
 * under those. It adds taxa with one small JPEG each and finally fills every taxon and answer cell
 * in the engine. The ids are laid out so these parts fit: group nodes are 1 to 10, questions 11 to
 * 10 + Q, and answers follow from 11 + Q in the order they are made.
 */
#include "tools/synthkey.h"

#include "db/firebird.h"
#include "common/jpeg.h"
#include "db/sqlhelpers.h"
#include "db/utree_dm.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <vector>

namespace synth {

int makeKey(fb::Database &db, const Shape &shape)
{
    fb::Transaction tr(db, readWriteParams());
    tr.start();
    fb::Query q(db, tr);
    sql::RunSql(q, "insert into tax_group (taxgrp_id, taxgrp_name, taxgrp_lat, taxgrp_creator, taxgrp_verzio) "
                   "values (1, 'Szintetikus', 'Synthetica', 'keybench', '1')");

    // Tree: 10 characters groups, each with questions of 5 answer options, or the options
    // spread over the questions of the shape with the first one large.
    std::vector<int> optionsOf;
    // Without a question count, the answers are cut into questions of five, the last taking the
    // rest (12 answers give 5, 5, 2). Otherwise the first question gets min(bigQuestion, answers)
    // and the others split the remainder evenly, the first ones taking one extra: 4000 answers, 60
    // questions and 1500 big give 2500 over 59, which is 22 questions of 43 and 37 of 42.
    if (shape.questions <= 0) {
        for (int left = shape.answers; left > 0; left -= 5)
            optionsOf.push_back(std::min(5, left));
    } else {
        const int big = std::min(shape.bigQuestion, shape.answers);
        optionsOf.push_back(big);
        const int rest = shape.questions - 1;
        for (int k = 0; k < rest; ++k)
            optionsOf.push_back((shape.answers - big) / rest + (k < (shape.answers - big) % rest ? 1 : 0));
    }
    const int questions = static_cast<int>(optionsOf.size());
    const int groups = 10;
    q.setSql("insert into questions (q_id, q_parentid, q_taxgrp_id, q_leafnode, q_question, q_hint, q_order, q_tmporder) "
             "values (:id, :parent, 1, :leaf, :text, :hint, :ord, :tmp)");
    int tmp = 1;
    int nextId = 1;
    int answerId = groups + questions + 1;
    int answersMade = 0;
    for (int g = 0; g < groups; ++g) {
        const int gid = nextId++;
        q.setInteger("id", gid);
        q.setInteger("parent", 0);
        q.setString("leaf", "F");
        q.setString("text", QStringLiteral("Jellegcsoport %1").arg(g + 1));
        q.setString("hint", QStringLiteral("Magyarázat a(z) %1. csoporthoz").arg(g + 1));
        q.setInteger("ord", g);
        q.setInteger("tmp", tmp++);
        q.execute();
        // Questions are dealt round-robin: question k sits under group k mod 10 with order k / 10,
        // so its id 11 + k follows question order while rows are inserted group by group.
        for (int k = g; k < questions; k += groups) {
            const int qid = groups + 1 + k;
            q.setInteger("id", qid);
            q.setInteger("parent", gid);
            q.setString("leaf", "F");
            q.setString("text", QStringLiteral("Kérdés %1").arg(k + 1));
            q.setString("hint", QString());
            q.setInteger("ord", k / groups);
            q.setInteger("tmp", tmp++);
            q.execute();
            // Answer ids run on in insertion order, so they stay contiguous, and answersMade stops
            // the tree at shape.answers.
            for (int a = 0; a < optionsOf[static_cast<size_t>(k)] && answersMade < shape.answers; ++a, ++answersMade) {
                q.setInteger("id", answerId++);
                q.setInteger("parent", qid);
                q.setString("leaf", "T");
                q.setString("text", QStringLiteral("Válasz %1.%2").arg(k + 1).arg(a + 1));
                q.setString("hint", QString());
                q.setInteger("ord", a);
                q.setInteger("tmp", tmp++);
                q.execute();
            }
        }
    }
    // The matrix block addresses answer a (0 to answers − 1) as firstAnswer + a and picks its
    // value by mod(7t + 13a, 11): 0 gives '?', 1 gives 'a', 2 and 3 give '+', the rest '-'; t = 2,
    // a = 0 gives 3, so '+'.
    const int firstAnswer = groups + questions + 1;

    // Taxa with one small photo each.
    QImage img(64, 48, QImage::Format_RGB32);
    q.setSql("insert into taxonnames (taxname_id, taxname_lat, taxname_hun, taxname_link, taxname_taxgrp) values (:id, :lat, :hun, :link, 1)");
    fb::Query p(db, tr);
    p.setSql("insert into photos (photo_taxgrp_id, photo_taxname_id, photo_photo) values (1, :id, :pic)");
    for (int t = 1; t <= shape.taxa; ++t) {
        q.setInteger("id", t);
        q.setString("lat", QStringLiteral("Taxon synthetica %1").arg(t, 5, 10, QLatin1Char('0')));
        q.setString("hun", QStringLiteral("szintetikus faj %1").arg(t));
        q.setString("link", QStringLiteral("https://example.org/taxon/%1").arg(t));
        q.execute();
        // Hue (37t) mod 360 and circle offset t mod 20 make neighbouring photos differ; t = 10
        // gets hue 10 and a circle at x = 18.
        img.fill(QColor::fromHsv((t * 37) % 360, 160, 200));
        {
            QPainter painter(&img);
            painter.drawEllipse(8 + t % 20, 8, 30, 30);
        }
        p.setInteger("id", t);
        p.setBlob("pic", pictures::encodeJpeg(img, 75));
        p.execute();
    }

    // The full matrix, generated inside the engine: "+", "-", "?" and now and then a mark.
    sql::RunSql(q, QStringLiteral("execute block as declare t int; declare a int; declare v char(1); begin "
                                  "t = 1; while (t <= %1) do begin a = 0; while (a < %2) do begin "
                                  "v = case mod(t * 7 + a * 13, 11) when 0 then '?' when 1 then 'a' when 2 then '+' when 3 then '+' else '-' end; "
                                  "insert into attrs (a_taxgrp_id, a_kerdes_id, a_taxon_id, a_ertek) values (1, %3 + :a, :t, :v); "
                                  "a = a + 1; end t = t + 1; end end")
                        .arg(shape.taxa)
                        .arg(shape.answers)
                        .arg(firstAnswer));
    tr.commit();
    // Always 1, the group every row above was written to.
    return 1;
}

} // namespace synth
