/*
 * Builds the parameter lists for the database connections and transactions, and the data module
 * that owns the main database, its read-only and read-write transactions, the scratch queries, the
 * table views and a second database with its own transaction and query. The constructor binds
 * every query and view to the main database and one of its two transactions, and starts the
 * attribute and taxon views filtered to no rows. DataModuleCreate must run afterwards: it resolves
 * the database file and server login, opens the database, starts the read-only transaction and
 * opens the views. Writes go between StartWrite and CommitWrite on the read-write transaction.
 */
#include "db/utree_dm.h"

#include "common/dialogs.h"

// serverConnectionParams overwrites entries 0 and 1 of this list, so the user entry must stay
// first and the password entry second.
QStringList connectionParams()
{
    return {QStringLiteral("user_name=sysdba"), QStringLiteral("password=quillbend"), QStringLiteral("lc_ctype=ISO8859_2")};
}

QStringList serverConnectionParams(const config::ServerLogin &login)
{
    QStringList params = connectionParams();
    if (!login.user.isEmpty())
        params[0] = QStringLiteral("user_name=") + login.user;
    if (!login.password.isEmpty())
        params[1] = QStringLiteral("password=") + login.password;
    params << QStringLiteral("connect_timeout=%1").arg(kServerConnectTimeoutSeconds);
    return params;
}

QStringList readOnlyParams()
{
    // Identical to the read-write list except for the trailing "read", which makes the transaction
    // read-only.
    return {QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait"), QStringLiteral("read")};
}

QStringList readWriteParams()
{
    return {QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait")};
}

TDM::TDM(QObject *parent)
    : QObject(parent), Trans_readonly(DB_Zuderirav, readOnlyParams()), trans_readwrite(DB_Zuderirav, readWriteParams()),
      tmpquery(DB_Zuderirav, Trans_readonly), tmpquery2(DB_Zuderirav, Trans_readonly),
      tmpExecSQL(DB_Zuderirav, trans_readwrite), tmpExecSQL2(DB_Zuderirav, trans_readwrite),
      q_taxphoto(DB_Zuderirav, Trans_readonly),
      T_ro_group(DB_Zuderirav, Trans_readonly, QStringLiteral("TAX_GROUP"),
                 {QStringLiteral("TAXGRP_ID"), QStringLiteral("TAXGRP_NAME"), QStringLiteral("TAXGRP_LAT"),
                  QStringLiteral("TAXGRP_DESC"), QStringLiteral("TAXGRP_CREATOR"), QStringLiteral("TAXGRP_VERZIO")},
                 QStringLiteral("TAXGRP_ID"), this),
      T_ro_kerdes(DB_Zuderirav, Trans_readonly, QStringLiteral("QUESTIONS"),
                  {QStringLiteral("Q_ID"), QStringLiteral("Q_PARENTID"), QStringLiteral("Q_TAXGRP_ID"),
                   QStringLiteral("Q_LEAFNODE"), QStringLiteral("Q_QUESTION"), QStringLiteral("Q_HINT"),
                   QStringLiteral("Q_ORDER"), QStringLiteral("Q_TMPORDER"), QStringLiteral("EXPORT")},
                  QStringLiteral("Q_ID"), this),
      t_ro_attrs(DB_Zuderirav, Trans_readonly, QStringLiteral("ATTRS"), {}, QStringLiteral("ATTR_ID"), this),
      t_ro_taxon(DB_Zuderirav, Trans_readonly, QStringLiteral("TAXONNAMES"),
                 {QStringLiteral("TAXNAME_ID"), QStringLiteral("TAXNAME_LAT"), QStringLiteral("TAXNAME_HUN"),
                  QStringLiteral("TAXNAME_LINK"), QStringLiteral("TAXNAME_TAXGRP"), QStringLiteral("TAXNAME_DESC"),
                  QStringLiteral("EXPORT")},
                 QStringLiteral("TAXNAME_ID"), this),
      NewDBTrans(NewDB, readWriteParams()), newdbQ(NewDB, NewDBTrans)
{
    // Only the local parameters are set here; the server parameters are added later by
    // DataModuleCreate.
    DB_Zuderirav.params = connectionParams();
    NewDB.params = connectionParams();
    // Both named parameters, :ataxgrpid and :ataxnameid, must be bound before the query is opened.
    q_taxphoto.setSql(QStringLiteral("select PHOTO_ID, PHOTO_PHOTO from PHOTOS\nwhere \nPHOTO_TAXGRP_ID=:ataxgrpid \nand PHOTO_TAXNAME_ID=:ataxnameid;"));
    t_ro_taxon.setOrderBy(QStringLiteral("TAXNAME_LAT, TAXNAME_TAXGRP"));
    // The group selector lists the groups alphabetically.
    T_ro_group.setOrderBy(QStringLiteral("TAXGRP_NAME, TAXGRP_ID"));
    // Opened filtered to one group only: the whole table of every group would be far too
    // large to fetch at start-up.
    t_ro_attrs.setFilter(QStringLiteral("1=0"));
    t_ro_attrs.setFiltered(true);
    // The taxon view also starts with a filter that no row meets, so it stays empty until a real
    // filter replaces this one.
    t_ro_taxon.setFilter(QStringLiteral("1=0"));
    t_ro_taxon.setFiltered(true);
}

TDM::~TDM() = default;

void TDM::DataModuleCreate(const QString &programFolder, const QString &configPath)
{
    const config::Resolution r = config::resolveEditor(programFolder, configPath);
    PU = r.pu;
    const QStringList server =
        serverConnectionParams(config::readServerLogin(programFolder, configPath, QString::fromLatin1(config::kEditorIni)));
    DB_Zuderirav.serverParams = server;
    NewDB.serverParams = server;
    // When the configuration sets no path, the database keeps the name it already had.
    if (r.pathSet)
        DB_Zuderirav.databaseName = r.dbPath;
    // Any std::exception skips every later step, so a failed open leaves the transaction unstarted
    // and the views closed.
    try {
        if (!DB_Zuderirav.isOpen()) {
            // With the prompt off, the login comes only from the parameter lists.
            DB_Zuderirav.loginPrompt = false;
            DB_Zuderirav.open();
        }
        if (!Trans_readonly.isActive())
            Trans_readonly.start();
        // The views open in this order; if one throws, the ones after it stay closed.
        for (db::TableView *v : {&T_ro_group, &T_ro_kerdes, &t_ro_attrs, &t_ro_taxon})
            if (!v->isOpen())
                v->open();
    } catch (const std::exception &e) {
        dialogs().error(QString::fromUtf8(e.what()));
    }
}

void TDM::StartWrite()
{
    // Rolls back whatever an earlier failed action left active, so each write starts in a fresh
    // transaction.
    RollBackIfActive(trans_readwrite);
    trans_readwrite.start();
}

void TDM::CommitWrite()
{
    // A failed commit throws to the caller, and the transaction stays active until the next
    // StartWrite rolls it back.
    trans_readwrite.commit();
}
