#pragma once
// A small matrix for the tests, on top of seedGroups: group 1 "Fák" gets a question tree and
// a third taxon, and the helpers read ATTRS back.
//
// Tree of "Fák" (grid rows):        Taxa of "Fák" (grid columns, by Latin name):
//   1 Levél          inner, q 1        1 Acer campestre    id 4, not exported
//   2    tojásdad    answer, q 2       2 Fagus sylvatica   id 2
//   3    karéjos     answer, q 3, not exported    3 Quercus robur     id 1
//   4 Termés         inner, q 4
//   5    makk        answer, q 5
//   6    Kéreg       answer, q 6 (a question without answer options yet)

#include "tests/editor/editorfixture.h"
#include "tests/support/testdb.h"

#include <QStringList>

inline void seedMatrixKey(TestDb &db)
{
    struct Q {
        int id, parent, tmp;
        const char *leaf, *text, *exported;
    };
    const Q questions[] = {
        {1, 0, 1, "F", "Levél", "T"},   {2, 1, 2, "T", "tojásdad", "T"}, {3, 1, 3, "T", "karéjos", "F"},
        {4, 0, 4, "F", "Termés", "T"},  {5, 4, 5, "T", "makk", "T"},     {6, 0, 6, "F", "Kéreg", "T"},
    };
    for (const Q &q : questions)
        db.exec(QStringLiteral("insert into questions (q_id,q_parentid,q_taxgrp_id,q_leafnode,q_question,q_tmporder,export) "
                               "values (%1,%2,1,'%3','%4',%5,'%6')")
                    .arg(q.id)
                    .arg(q.parent)
                    .arg(QString::fromLatin1(q.leaf), QString::fromUtf8(q.text))
                    .arg(q.tmp)
                    .arg(QString::fromLatin1(q.exported)));
    db.exec(QStringLiteral("insert into taxonnames (taxname_lat,taxname_taxgrp,export) values ('Acer campestre',1,'F')"));
}

inline void putAttr(TestDb &db, int question, int taxon, const QString &value, int group = 1)
{
    db.exec(QStringLiteral("insert into attrs (a_taxgrp_id,a_kerdes_id,a_taxon_id,a_ertek) values (%1,%2,%3,'%4')")
                .arg(group)
                .arg(question)
                .arg(taxon)
                .arg(value));
}

// Every ATTRS row of a group as "question/taxon/trimmed value", in the order written.
inline QStringList attrRows(TestDb &db, int group = 1)
{
    fb::Query q(db.db, db.ro);
    q.setSql(QStringLiteral("select a_kerdes_id, a_taxon_id, a_ertek from attrs where a_taxgrp_id=%1 order by attr_id").arg(group));
    QStringList rows;
    for (const auto &row : q.fetchAll())
        rows << QStringLiteral("%1/%2/%3").arg(row[0].toString(), row[1].toString(), row[2].toString().trimmed());
    return rows;
}
