/*
 * A dialog for editing groups: a read-only grid over the data module's group view, an edit frame
 * and a row of buttons. Grid and view keep each other in step in both directions. A click or a
 * current-row change moves the view's current row, and the view's currentChanged and refreshed
 * signals reselect the grid row, with m_syncingSelection stopping that selection from being
 * written back. Clicking a row loads it into the fields unless DataModified is set, and Insert
 * clears the fields. OK then writes an update or an insert and refreshes the view. Edit mode is
 * simply OK and Cancel being shown.
 */
#include "editor/shell/utree_groups.h"

#include "db/groupstore.h"
#include "db/writescope.h"

#include "common/dialogs.h"
#include "editor/shell/editorglyphs.h"
#include "common/gui/helpviewer.h"
#include "db/utree_dm.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace editor {

namespace {

// The object name lets the field be found by name; maxLength caps what the user can type.
QLineEdit *lineEdit(QWidget *parent, const char *name, int maxLength)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(maxLength);
    return e;
}

// The buddy lets the label's mnemonic move focus to the field. An empty hint leaves the field's
// own tooltip untouched.
QLabel *fieldLabel(const QString &text, const QString &hint, QWidget *buddy, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setToolTip(hint);
    l->setBuddy(buddy);
    if (!hint.isEmpty())
        buddy->setToolTip(hint);
    return l;
}

// Auto-default is off, so Enter in a line edit does not press one of these buttons.
QPushButton *button(QWidget *parent, const char *name, const QString &text, const QIcon &icon, const QString &hint)
{
    auto *b = new QPushButton(icon, text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(hint);
    b->setIconSize(QSize(20, 20));
    b->setAutoDefault(false);
    b->setMinimumWidth(110);
    return b;
}

// Insert and Exit both ask this before clearing fields that hold unsaved edits.
const QString kDiscardQuestion = QStringLiteral("Elveti a függőben lévő módosításokat?");

} // namespace

TGroupForm::TGroupForm(TDM &dm, QWidget *parent) : QDialog(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("TGroupForm"));
    setWindowTitle(QStringLiteral("Csoportok adatainak kezelése"));
    help::setHelpContext(this, kHelpContext);
    resize(645, 405);

    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    // The grid shows only these three columns of T_ro_group. The id is not shown; it is read with
    // fieldText when a row is loaded.
    m_model = new db::TableViewModel(m_dm.T_ro_group,
                                     {QStringLiteral("TAXGRP_NAME"), QStringLiteral("TAXGRP_LAT"), QStringLiteral("TAXGRP_CREATOR")},
                                     {QStringLiteral("Csoport neve"), QStringLiteral("Csoport Latin megnevezése"), QStringLiteral("Készítő")},
                                     this);
    DBGrid1->setModel(m_model);
    // The grid never edits. All changes go through the fields below it.
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setAlternatingRowColors(true);
    DBGrid1->verticalHeader()->setDefaultSectionSize(22);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    DBGrid1->setColumnWidth(0, 220);
    DBGrid1->setColumnWidth(1, 220);

    auto *frame = new QGroupBox(QStringLiteral("Csoport adatai"), this);
    frame->setObjectName(QStringLiteral("GroupBox1"));
    e_id = lineEdit(frame, "e_id", 12);
    // Never editable, but readable: the generator gives the id.
    e_id->setReadOnly(true);
    e_id->setFocusPolicy(Qt::NoFocus);
    // Painting Base in the Window colour makes the read-only id field look different from the
    // editable ones.
    QPalette idPalette = e_id->palette();
    idPalette.setColor(QPalette::Base, idPalette.color(QPalette::Window));
    e_id->setPalette(idPalette);
    e_id->setFixedWidth(90);
    E_Grpname = lineEdit(frame, "E_Grpname", 80);
    e_grplat = lineEdit(frame, "e_grplat", 80);
    e_creator = lineEdit(frame, "e_creator", 100);
    e_verzio = lineEdit(frame, "e_verzio", 12);
    e_verzio->setFixedWidth(120);
    m_grpdesc = new QPlainTextEdit(frame);
    m_grpdesc->setObjectName(QStringLiteral("m_grpdesc"));
    m_grpdesc->setTabChangesFocus(true);
    m_grpdesc->setFixedHeight(72);
    l_fajszam = new QLabel(QStringLiteral("0 db"), frame);
    l_fajszam->setObjectName(QStringLiteral("l_fajszam"));

    auto *grid = new QGridLayout(frame);
    grid->addWidget(fieldLabel(QStringLiteral("Azonosító"), QStringLiteral("A csoport belső azonosítója"), e_id, frame), 0, 0);
    auto *idRow = new QHBoxLayout;
    idRow->addWidget(e_id);
    idRow->addSpacing(24);
    idRow->addWidget(new QLabel(QStringLiteral("Eddigi fajszám"), frame));
    idRow->addWidget(l_fajszam);
    idRow->addStretch(1);
    grid->addLayout(idRow, 0, 1);
    grid->addWidget(fieldLabel(QStringLiteral("Csoport neve"), QStringLiteral("A csoport neve, ez látszik a határozó fejlécében"),
                               E_Grpname, frame),
                    1, 0);
    grid->addWidget(E_Grpname, 1, 1);
    grid->addWidget(fieldLabel(QStringLiteral("Csoport latin neve"),
                               QStringLiteral("A csoport latin neve, ha értelmezhető. Ez látszik másodikként a csoport neve mögött a határozóban"),
                               e_grplat, frame),
                    2, 0);
    grid->addWidget(e_grplat, 2, 1);
    grid->addWidget(fieldLabel(QStringLiteral("Készítő"), QStringLiteral("A csoport határozóját létrehozó személy neve"), e_creator, frame),
                    3, 0);
    auto *creatorRow = new QHBoxLayout;
    creatorRow->addWidget(e_creator, 1);
    creatorRow->addSpacing(12);
    creatorRow->addWidget(fieldLabel(QStringLiteral("Verzió"), QString(), e_verzio, frame));
    creatorRow->addWidget(e_verzio);
    grid->addLayout(creatorRow, 3, 1);
    grid->addWidget(fieldLabel(QStringLiteral("Leírás"), QStringLiteral("Pársoros opcionális leírás a csoportról."), m_grpdesc, frame),
                    4, 0, Qt::AlignTop);
    grid->addWidget(m_grpdesc, 4, 1);
    grid->setColumnStretch(1, 1);

    btnInsert = button(this, "btnInsert", QStringLiteral("Új csoport"), glyphs::newItem(), QStringLiteral("Új csoport létrehozása"));
    btnDelete = button(this, "btnDelete", QStringLiteral("Törlés"), glyphs::deleteItem(), QStringLiteral("Csoport törlése"));
    btnOk = button(this, "btnOk", QStringLiteral("Rögzítés"), glyphs::accept(),
                   QStringLiteral("Kijelölt csoport módosításának jóváhagyása"));
    btnCancel = button(this, "btnCancel", QStringLiteral("Elvetés"), glyphs::cancel(),
                       QStringLiteral("Kijelölt csoport módosításának elvetése"));
    btnexit = button(this, "btnexit", QStringLiteral("Kilépés"), glyphs::exitDoor(),
                     QStringLiteral("Kilépés a csoportszerkesztőből"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnInsert);
    buttons->addWidget(btnDelete);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    buttons->addStretch(1);
    buttons->addWidget(btnexit);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(DBGrid1, 1);
    layout->addWidget(frame);
    layout->addLayout(buttons);

    // The view's current row is set first because DBGrid1CellClick reads its fields through
    // fieldText on the current row.
    connect(DBGrid1, &QTableView::clicked, this, [this](const QModelIndex &index) {
        m_dm.T_ro_group.setCurrent(index.row());
        DBGrid1CellClick();
    });
    // Keyboard moves through the grid update the view as well. The guard skips the echo of a
    // selection that selectCurrentRow itself made.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &current) {
        if (!m_syncingSelection && current.isValid())
            m_dm.T_ro_group.setCurrent(current.row());
    });
    // Whenever the view's position changes, or the view is refreshed after a write, the grid
    // selection follows it.
    connect(&m_dm.T_ro_group, &db::TableView::currentChanged, this, &TGroupForm::selectCurrentRow);
    connect(&m_dm.T_ro_group, &db::TableView::refreshed, this, &TGroupForm::selectCurrentRow);
    connect(btnInsert, &QPushButton::clicked, this, &TGroupForm::btnInsertClick);
    connect(btnDelete, &QPushButton::clicked, this, &TGroupForm::btnDeleteClick);
    connect(btnOk, &QPushButton::clicked, this, &TGroupForm::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &TGroupForm::btnCancelClick);
    connect(btnexit, &QPushButton::clicked, this, &TGroupForm::btnExitClick);
    // e_id is connected too. Every setText while a row is loaded therefore sets DataModified,
    // which is why the loaders reset the flag after filling the fields.
    for (QLineEdit *e : {e_id, E_Grpname, e_grplat, e_creator, e_verzio})
        connect(e, &QLineEdit::textChanged, this, &TGroupForm::e_idChange);
    connect(m_grpdesc, &QPlainTextEdit::textChanged, this, &TGroupForm::m_grpdescChange);

    // FormCreate.
    ResetForm();
}

// isHidden reports an explicit hide, so the answer holds even while the dialog itself is not
// shown, when isVisible would be false.
bool TGroupForm::inEditMode() const
{
    return !btnOk->isHidden();
}

QString TGroupForm::deleteQuestion(const QString &groupName)
{
    return QStringLiteral("Valóban törli a(z) „%1” csoportot?\n"
                          "A csoporttal együtt véglegesen törlődik minden kérdése, faja, a fajok fotói "
                          "és a teljes tulajdonság-mátrixa is!")
        .arg(groupName);
}

// The selection is redone on every show, because the view's current row may have moved while the
// dialog was hidden.
void TGroupForm::showEvent(QShowEvent *event)
{
    selectCurrentRow();
    QDialog::showEvent(event);
}

void TGroupForm::selectCurrentRow()
{
    m_syncingSelection = true;
    const int row = m_dm.T_ro_group.current();
    // A current row of -1 (no record) or one past the model's rows clears the selection instead.
    // Delete is enabled only while a current row exists.
    if (row >= 0 && row < m_model->rowCount()) {
        const QModelIndex index = m_model->index(row, 0);
        DBGrid1->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        DBGrid1->scrollTo(index);
    } else {
        DBGrid1->selectionModel()->clearSelection();
    }
    m_syncingSelection = false;
    btnDelete->setEnabled(row >= 0);
}

// Clearing the fields fires their change signals, so callers must reset DataModified after calling
// this.
void TGroupForm::ClearFields()
{
    for (QLineEdit *e : {e_id, E_Grpname, e_grplat, e_creator, e_verzio})
        e->clear();
    m_grpdesc->clear();
}

// e_id is left out of this list and stays read-only. Enabling the fields also puts focus on the
// name field.
void TGroupForm::EnableFields(bool on)
{
    for (QWidget *w : std::initializer_list<QWidget *>{E_Grpname, e_grplat, e_creator, e_verzio, m_grpdesc})
        w->setEnabled(on);
    if (on)
        E_Grpname->setFocus();
}

void TGroupForm::ShowEditButtons(bool on)
{
    // The two button pairs are mutually exclusive, and inEditMode depends on exactly this.
    btnOk->setVisible(on);
    btnCancel->setVisible(on);
    btnInsert->setVisible(!on);
    btnDelete->setVisible(!on);
}

void TGroupForm::ResetForm()
{
    ClearFields();
    EnableFields(false);
    ShowEditButtons(false);
    // This must be set last, because the ClearFields call above has already set the flag through
    // the change signals.
    DataModified = false;
}

void TGroupForm::e_idChange()
{
    DataModified = true;
}

void TGroupForm::m_grpdescChange()
{
    DataModified = true;
}

void TGroupForm::DBGrid1CellClick()
{
    // Pending edits stay in the fields with their identifier; only the list moves.
    if (DataModified)
        return;
    // Edit buttons go on first; the current record's values then replace whatever the fields held.
    ShowEditButtons(true);
    ClearFields();
    const db::TableView &groups = m_dm.T_ro_group;
    e_id->setText(groups.fieldText(QStringLiteral("TAXGRP_ID")));
    E_Grpname->setText(groups.fieldText(QStringLiteral("TAXGRP_NAME")));
    e_grplat->setText(groups.fieldText(QStringLiteral("TAXGRP_LAT")));
    e_creator->setText(groups.fieldText(QStringLiteral("TAXGRP_CREATOR")));
    e_verzio->setText(groups.fieldText(QStringLiteral("TAXGRP_VERZIO")));
    m_grpdesc->setPlainText(groups.fieldText(QStringLiteral("TAXGRP_DESC")));
    E_Grpname->setCursorPosition(0);
    EnableFields(true);
    // The setText calls above marked the form modified, so a freshly loaded row starts unmodified.
    DataModified = false;
    // The species count uses the read-only transaction with the id just loaded. An empty or
    // non-numeric id converts to 0.
    l_fajszam->setText(QString::number(db::GroupStore(m_dm.DB_Zuderirav, m_dm.Trans_readonly)
                                           .count(db::GroupPart::Taxa, e_id->text().toLongLong())) +
                       QStringLiteral(" db"));
}

void TGroupForm::btnInsertClick()
{
    // The user is asked only when edits are pending. Declining keeps the current fields as they
    // are.
    if (DataModified && !dialogs().confirm(kDiscardQuestion))
        return;
    // Any open read-write transaction is rolled back before a fresh, empty record is started.
    m_dm.RollBackIfActive(m_dm.trans_readwrite);
    ShowEditButtons(true);
    ClearFields();
    EnableFields(true);
    DataModified = false;
}

// Returns true only when a row with exactly this name is found and its name is non-empty.
bool TGroupForm::nameExists(const QString &name)
{
    // Bound as a parameter, so that a name with an apostrophe is looked up like any other.
    fb::Query &q = m_dm.tmpquery;
    q.close();
    q.setSql(QString());
    q.setSql(QStringLiteral("select taxgrp_name from tax_group where taxgrp_name=:name;"));
    q.setString(QStringLiteral("name"), name);
    bool found = false;
    try {
        q.open();
        found = !q.eof() && !q.field(0).asString().isEmpty();
    } catch (...) {
        q.close();
        throw;
    }
    q.close();
    return found;
}

void TGroupForm::btnOkClick()
{
    // OK with no changes just leaves edit mode and writes nothing.
    if (!DataModified) {
        ResetForm();
        return;
    }
    // The name is trimmed first, so a name of only spaces counts as empty. The error then keeps
    // the form in edit mode.
    const QString name = E_Grpname->text().trimmed();
    if (name.isEmpty()) {
        dialogs().error(QStringLiteral("A csoportnév nem lehet üres!"));
        return;
    }
    fb::Query &exec = m_dm.tmpExecSQL;
    exec.close();
    exec.setSql(QString());
    // A non-empty e_id means a row loaded from the grid, which is updated by its id. An empty e_id
    // means a new group whose id the database assigns. The duplicate-name check runs only on the
    // insert path.
    if (!e_id->text().isEmpty()) {
        exec.setSql(QStringLiteral("update tax_group set taxgrp_name=:name, taxgrp_lat=:lat,taxgrp_desc=:desc,"
                                   "taxgrp_creator=:creator,taxgrp_verzio=:verz\nwhere taxgrp_id=:id ;"));
        exec.setInteger(QStringLiteral("id"), e_id->text().toLongLong());
    } else {
        if (nameExists(name)) {
            dialogs().error(QStringLiteral("A csoportnév már létezik!"));
            return;
        }
        exec.setSql(QStringLiteral("Insert into tax_group (taxgrp_name,taxgrp_lat,taxgrp_desc,taxgrp_creator,taxgrp_verzio) "
                                   "values (:name,:lat,:desc,:creator,:verz);"));
    }
    // The remaining values are bound for both statements, and each is trimmed like the name.
    exec.setString(QStringLiteral("name"), name);
    exec.setString(QStringLiteral("lat"), e_grplat->text().trimmed());
    exec.setString(QStringLiteral("creator"), e_creator->text().trimmed());
    exec.setString(QStringLiteral("verz"), e_verzio->text().trimmed());
    exec.setMemo(QStringLiteral("desc"), m_grpdesc->toPlainText().trimmed());

    // The statement runs inside the read-write transaction that inWriteScope provides.
    db::inWriteScope(m_dm.trans_readwrite, [&](fb::Transaction &) { exec.execute(); });

    // After the write the fields are cleared and the view is refreshed; its refreshed signal then
    // reselects the current row in the grid.
    ResetForm();
    m_dm.T_ro_group.refresh();
}

void TGroupForm::btnCancelClick()
{
    ResetForm();
}

void TGroupForm::btnExitClick()
{
    // Exit asks the same discard question, rolls back any open read-write transaction and closes
    // the dialog with accept.
    if (DataModified && !dialogs().confirm(kDiscardQuestion))
        return;
    m_dm.RollBackIfActive(m_dm.trans_readwrite);
    ResetForm();
    accept();
}

void TGroupForm::btnDeleteClick()
{
    const db::TableView &groups = m_dm.T_ro_group;
    bool numeric = false;
    // The id is parsed with a success flag. With no current row or a non-numeric id, the method
    // does nothing.
    const qint64 id = groups.fieldText(QStringLiteral("TAXGRP_ID")).toLongLong(&numeric);
    if (groups.current() < 0 || !numeric)
        return;
    if (!dialogs().confirm(deleteQuestion(groups.fieldText(QStringLiteral("TAXGRP_NAME")))))
        return;
    // No cascading rules in the database: every row that carries the group's id goes in one
    // transaction, so a failure leaves the group whole.
    db::WriteScope write(m_dm.trans_readwrite);
    db::GroupStore(m_dm.DB_Zuderirav, write.transaction()).deleteGroup(id);
    // The commit runs only after deleteGroup has returned.
    write.commit();
    ResetForm();
    // The fields were just cleared, so the count label goes back to zero to match them.
    l_fajszam->setText(QStringLiteral("0 db"));
    m_dm.T_ro_group.refresh();
}

} // namespace editor
