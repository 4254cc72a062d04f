#pragma once
// A small question tree in a test database, and ways to write a tree down in one line, so
// that a test states the whole shape it expects.

#include "db/firebird.h"
#include "editor/questions/kerdestreemodel.h"
#include "tests/support/testdb.h"

#include <QString>
#include <QStringList>

// Group 1 "Fák" with this tree (ids in brackets, Q_TMPORDER in pre-order):
//   Levél [1] ( Levél alakja [2] ( tojásdad [3], szíves [4] ), Levélszél [5] ( ép [6], fűrészes [7] ) ),
//   Kéreg [8] ( sima [9], repedezett [10] )
// "fűrészes" is not marked for export. Group 2 "Cserjék" has one question of its own. New
// ids come from the generator from 1001 on.
inline void insertQuestion(TestDb &db, int id, int parent, int group, const QString &text, int tmpOrder,
                           const QString &exportFlag = QStringLiteral("T"), int order = 0)
{
    if (db.rw.isActive())
        db.rw.rollback();
    db.rw.start();
    fb::Query q(db.db, db.rw);
    q.setSql(QStringLiteral("insert into questions (q_id,q_parentid,q_taxgrp_id,q_question,q_order,q_tmporder,export) "
                            "values (:id,:parent,:grp,:text,:ord,:tmp,:exp)"));
    q.setInteger(QStringLiteral("id"), id);
    q.setInteger(QStringLiteral("parent"), parent);
    q.setInteger(QStringLiteral("grp"), group);
    q.setString(QStringLiteral("text"), text);
    q.setInteger(QStringLiteral("ord"), order);
    q.setInteger(QStringLiteral("tmp"), tmpOrder);
    q.setString(QStringLiteral("exp"), exportFlag);
    q.execute();
    db.rw.commit();
}

inline void seedQuestionTree(TestDb &db)
{
    db.exec(QStringLiteral("insert into tax_group (taxgrp_name) values ('Fák')"));
    db.exec(QStringLiteral("insert into tax_group (taxgrp_name) values ('Cserjék')"));
    insertQuestion(db, 1, 0, 1, QStringLiteral("Levél"), 1);
    insertQuestion(db, 2, 1, 1, QStringLiteral("Levél alakja"), 2);
    insertQuestion(db, 3, 2, 1, QStringLiteral("tojásdad"), 3);
    insertQuestion(db, 4, 2, 1, QStringLiteral("szíves"), 4);
    insertQuestion(db, 5, 1, 1, QStringLiteral("Levélszél"), 5, QStringLiteral("T"), 1);
    insertQuestion(db, 6, 5, 1, QStringLiteral("ép"), 6);
    insertQuestion(db, 7, 5, 1, QStringLiteral("fűrészes"), 7, QStringLiteral("F"), 1);
    insertQuestion(db, 8, 0, 1, QStringLiteral("Kéreg"), 8, QStringLiteral("T"), 1);
    insertQuestion(db, 9, 8, 1, QStringLiteral("sima"), 9);
    insertQuestion(db, 10, 8, 1, QStringLiteral("repedezett"), 10, QStringLiteral("T"), 1);
    insertQuestion(db, 11, 0, 2, QStringLiteral("Termés"), 1);
    db.exec(QStringLiteral("set generator gen_question_id to 1000"));
}

// "Levél(Levél alakja(tojásdad,szíves),Levélszél(ép,fűrészes)),Kéreg(sima,repedezett)": the
// children of the node, each followed by its own children in brackets.
inline QString shapeOf(const editor::KerdesNode &node)
{
    QStringList parts;
    for (int i = 0; i < node.childCount(); ++i) {
        const editor::KerdesNode *c = node.child(i);
        parts << (c->hasChildren() ? c->data.NodeText + u'(' + shapeOf(*c) + u')' : c->data.NodeText);
    }
    return parts.join(u',');
}

inline QString shapeOf(const editor::QuestionTreeModel &model)
{
    return model.top() ? shapeOf(*model.top()) : QStringLiteral("<nincs fa>");
}

inline const QString kSeedShape =
    QStringLiteral("Levél(Levél alakja(tojásdad,szíves),Levélszél(ép,fűrészes)),Kéreg(sima,repedezett)");

// The stored rows of a group in Q_TMPORDER order: "text parent tmporder leaf export" each.
inline QStringList storedRows(TestDb &db, int group)
{
    fb::Query q(db.db, db.ro);
    if (!db.ro.isActive())
        db.ro.start();
    q.setSql(QStringLiteral("select q_question, q_parentid, q_tmporder, q_leafnode, export from questions "
                            "where q_taxgrp_id=%1 order by q_tmporder, q_id")
                 .arg(group));
    QStringList out;
    for (const auto &row : q.fetchAll())
        out << QStringLiteral("%1 %2 %3 %4 %5")
                   .arg(row.at(0).toString(), row.at(1).isValid() ? row.at(1).toString() : QStringLiteral("NULL"),
                        row.at(2).toString(), row.at(3).toString().trimmed(), row.at(4).toString().trimmed());
    return out;
}

inline editor::KerdesNode *findNode(const editor::QuestionTreeModel &model, const QString &text)
{
    return model.findText(text);
}
