/*
 * A tools dialog with three stacked buttons of one fixed size: copy the selected group to another
 * database, export it for the web server, and close. The two export buttons only emit signals, so
 * the work is done by whatever is connected to them. The owner calls UpdateButtons before showing
 * the dialog to enable or disable them. Close accepts the dialog.
 */
#include "editor/shell/utree_tools.h"

#include "editor/shell/editorglyphs.h"
#include "common/gui/helpviewer.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace editor {

TPreferencesForm::TPreferencesForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TPreferencesForm"));
    setWindowTitle(QStringLiteral("Eszközök és beállítások"));
    help::setHelpContext(this, kHelpContext);

    // Builds each button alike: 397×40 with a 24-pixel icon, named for findChild lookups.
    auto button = [this](const char *name, const QString &text, const QIcon &icon) {
        auto *b = new QPushButton(icon, text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setFixedSize(397, 40);
        b->setIconSize(QSize(24, 24));
        // Auto-default is off so that pressing Enter never triggers an export; only BitBtn4, made
        // default below, answers Enter.
        b->setAutoDefault(false);
        return b;
    };
    btnExpDB = button("btnExpDB", QStringLiteral("Kijelölt csoport exportálása másik adatbázisba"), glyphs::exportDb());
    btnExpDB->setToolTip(QStringLiteral("A kijelölt csoport adatait egy másik, akár újonnan létrehozandó adatbázisba lehet exportálni. \n"
                                        "Később ez az adatbázis pl. átadható további feltöltésre."));
    btn_expsql = button("btn_expsql", QStringLiteral("Kijelölt csoport exportálása Zepra szerver számára"), glyphs::exportWeb());
    btn_expsql->setToolTip(QStringLiteral("A kijelölt csoport adatait a Zepra szerver számára feldolgozható formába alakítja át. "
                                          "A készített összes file-e el kell juttatni a szerver üzemeltetőinek."));
    BitBtn4 = button("BitBtn4", QStringLiteral("Kilépés a főprogramhoz"), glyphs::exitDoor());
    BitBtn4->setDefault(true);

    connect(btnExpDB, &QPushButton::clicked, this, &TPreferencesForm::btnExpDBClick);
    connect(btn_expsql, &QPushButton::clicked, this, &TPreferencesForm::btn_expsqlClick);
    connect(BitBtn4, &QPushButton::clicked, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(10);
    layout->addWidget(btnExpDB);
    layout->addWidget(btn_expsql);
    layout->addSpacing(14);
    layout->addWidget(BitBtn4);
    // The dialog takes the layout's size hint and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Example: with a group chosen but the matrix needing a reload, the copy is enabled and the web
// export is disabled; with no group chosen, both are disabled.
void TPreferencesForm::UpdateButtons(bool groupChosen, bool reloadMatrixNeeded)
{
    btnExpDB->setEnabled(groupChosen);
    btn_expsql->setEnabled(groupChosen && !reloadMatrixNeeded);
}

void TPreferencesForm::btnExpDBClick()
{
    emit exportToNewDBRequested();
    // The copy shows windows of its own; this dialog comes back to the front.
    raise();
    // activateWindow returns keyboard focus as well, which raise alone does not.
    activateWindow();
}

void TPreferencesForm::btn_expsqlClick()
{
    emit exportToMysqlRequested();
}

} // namespace editor
