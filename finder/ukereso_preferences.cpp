/*
 * Builds the database chooser and tests candidate files on a second, private connection. The
 * constructor sets up that connection with its own parameters and the main connection's server
 * parameters, lays out the widgets and wires the user's edits to dbcomboChange. FormCreate fills
 * the list with the remembered paths. Each edit or dialog pick then calls IsGoodDatabase, which
 * opens the file, reads the TAX_GROUP view, closes everything again and, on success, appends the
 * path to the list. history() hands the list back for saving.
 */
#include "finder/ukereso_preferences.h"

#include "common/dialogs.h"
#include "db/config.h"
#include "db/utree_dm.h"

#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace finder {

TPreferencesForm::TPreferencesForm(const fb::Database &mainConnection, QString programFolder, QWidget *parent)
    : QDialog(parent), IBTransaction1(IBDatabase1, readOnlyParams()),
      Test_group(IBDatabase1, IBTransaction1, QStringLiteral("TAX_GROUP"), {QStringLiteral("TAXGRP_ID")},
                 QStringLiteral("TAXGRP_ID"), this),
      m_main(mainConnection), m_programFolder(std::move(programFolder))
{
    setObjectName(QStringLiteral("TPreferencesForm"));
    setWindowTitle(QStringLiteral("Beállítások"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    resize(418, 119);
    // The test connection uses its own connection parameters but copies the main connection's
    // server parameters, so a file on the same server is reached the same way.
    IBDatabase1.params = connectionParams();
    IBDatabase1.serverParams = m_main.serverParams;

    Label1 = new QLabel(QStringLiteral("Adatbázis kiválasztása"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    dbcombo = new QComboBox(this);
    dbcombo->setObjectName(QStringLiteral("dbcombo"));
    dbcombo->setEditable(true);
    // The list grows only through the test, never by pressing Enter.
    dbcombo->setInsertPolicy(QComboBox::NoInsert);
    // The box is sized for 30 characters rather than for its longest entry, so a long remembered
    // path does not widen the dialog.
    dbcombo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    dbcombo->setMinimumContentsLength(30);
    Label1->setBuddy(dbcombo);
    RxSpeedButton1 = new QToolButton(this);
    RxSpeedButton1->setObjectName(QStringLiteral("RxSpeedButton1"));
    RxSpeedButton1->setText(QStringLiteral("..."));
    okbtn = new QPushButton(QStringLiteral("OK"), this);
    okbtn->setObjectName(QStringLiteral("okbtn"));
    okbtn->setDefault(true);
    cancelbtn = new QPushButton(QStringLiteral("Mégsem"), this);
    cancelbtn->setObjectName(QStringLiteral("cancelbtn"));

    auto *row = new QHBoxLayout;
    row->addWidget(dbcombo, 1);
    row->addWidget(RxSpeedButton1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(okbtn);
    buttons->addWidget(cancelbtn);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addLayout(row);
    layout->addStretch(1);
    layout->addLayout(buttons);

    // Only the user's changes test the file: typing, or picking from the list.
    connect(dbcombo->lineEdit(), &QLineEdit::textEdited, this, &TPreferencesForm::dbcomboChange);
    connect(dbcombo, &QComboBox::activated, this, &TPreferencesForm::dbcomboChange);
    connect(RxSpeedButton1, &QToolButton::clicked, this, &TPreferencesForm::RxSpeedButton1Click);
    connect(okbtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelbtn, &QPushButton::clicked, this, &QDialog::reject);
}

TPreferencesForm::~TPreferencesForm() = default;

void TPreferencesForm::FormCreate(const QString &configFile)
{
    // Without a usable configuration file the list starts empty.
    if (configFile.isEmpty())
        return;
    const config::IniFile ini(configFile);
    // Keys "1", "2", … are read in order until the first missing one returns the "-" default.
    // Entries after a gap are never read, and a stored value of "-" also ends the list.
    for (int i = 1;; ++i) {
        const QString value = ini.value(QStringLiteral("History"), QString::number(i), QStringLiteral("-"));
        if (value == u"-")
            break;
        dbcombo->addItem(value);
    }
}

bool TPreferencesForm::listed(const QString &path) const
{
    // File names are case-sensitive here, so two names that differ only in case are two files.
    return dbcombo->findText(path, Qt::MatchFixedString | Qt::MatchCaseSensitive) >= 0;
}

void TPreferencesForm::addToList(const QString &path)
{
    if (!listed(path))
        dbcombo->addItem(path);
}

QStringList TPreferencesForm::history() const
{
    QStringList out;
    // Entries come back in insertion order: the remembered paths first, then any path that passed
    // the test, in the order it was tested.
    for (int i = 0; i < dbcombo->count(); ++i)
        out << dbcombo->itemText(i);
    return out;
}

bool TPreferencesForm::IsGoodDatabase(const QString &instr)
{
    // The main window's open file is reported good without a second connection to it, and it is
    // not added to the list.
    if (m_main.isOpen() && instr == m_main.databaseName)
        return true;
    // A path on a server is no local file: only opening it tells whether it is good.
    if (!fb::isServerPath(instr) && !QFileInfo(instr).isFile())
        return false;
    // Opening the TAX_GROUP view is the real test, so a file that opens but lacks that table fails
    // here. On success the connection is closed again, so it stays open only while a file is
    // tested.
    try {
        IBDatabase1.databaseName = instr;
        IBDatabase1.loginPrompt = false;
        IBDatabase1.open();
        IBTransaction1.start();
        Test_group.open();
        Test_group.close();
        IBDatabase1.close();
    } catch (const std::exception &) {
        Test_group.close();
        try {
            IBDatabase1.close();
        } catch (const std::exception &) {
        }
        return false;
    }
    addToList(instr);
    return true;
}

void TPreferencesForm::dbcomboChange()
{
    // This runs for every edited character, so each keystroke opens a test connection. OK stays
    // disabled while the text names no good database.
    okbtn->setEnabled(IsGoodDatabase(dbcombo->currentText()));
}

void TPreferencesForm::RxSpeedButton1Click()
{
    FileQuestion q;
    q.title = QStringLiteral("Határozó adatbázis megnyitása");
    q.filter = QStringLiteral("Határozó adatbázisok (*.fdb)");
    q.defaultExtension = QStringLiteral("fdb");
    q.directory = m_programFolder;
    q.fileName = dbcombo->currentText();
    const QString path = dialogs().openFile(q);
    // An empty result means the dialog was cancelled, and the text and OK stay as they were.
    if (path.isEmpty())
        return;
    // setEditText does not emit textEdited, so after the absolute path is put in, the test is run
    // by hand.
    dbcombo->setEditText(QFileInfo(path).absoluteFilePath());
    dbcomboChange();
}

} // namespace finder
