/*
 * The finder's main window: a read-only connection to one database file, a selector of its taxon
 * groups and an identify screen showing the selected group's key. Picking a group locates it in
 * T_ro_group and runs OpenDatabase, which loads the key through tmpquery and tmpquery2 with the
 * window disabled and the progress in the status bar; the screen later reads photos through
 * tmpquery as well. The tools button switches files and empties the key. The ini file keeps the
 * file history, the window geometry and the panel sizes, read at creation and first showing and
 * written on close.
 */
#include "finder/ukereso_main.h"

#include "finder/buttonpictures.h"
#include "db/config.h"
#include "common/dialogs.h"
#include "identify/screen/glyphs.h"
#include "identify/screen/graphichintwindow.h"
#include "common/gui/helpviewer.h"
#include "identify/screen/identifyscreen.h"
#include "identify/loader.h"
#include "identify/photos.h"
#include "finder/ukereso_about.h"
#include "finder/ukereso_preferences.h"
#include "db/utree_dm.h"
#include "common/gui/waitcursor.h"

#include <QCloseEvent>
#include <QApplication>
#include <QCoreApplication>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QLocale>
#include <QProgressBar>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QSignalBlocker>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace finder {

namespace {

// The window placement and the panel sizes, in a section of their own.
const QString kPlacement = QStringLiteral("TMainForm");
// Screen children whose geometry is saved on close; only Panel5's Width and Panel8's Height are
// read back.
const char *const kPanels[] = {"Panel5", "Panel8"};
// Same order as the values written in FormClose: height, left, top, width.
const char *const kPanelProperties[] = {"Height", "Left", "Top", "Width"};

// Flat 40 by 40 buttons with 32-pixel icons, raised only under the mouse.
QToolButton *pictureButton(const char *name, const QIcon &icon, const QString &hint, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setIcon(icon);
    b->setIconSize(QSize(32, 32));
    b->setFixedSize(40, 40);
    b->setToolTip(hint);
    b->setAutoRaise(true);
    return b;
}

QString withSlash(QString folder)
{
    // Appends a slash only to a non-empty folder lacking one, e.g. "prog" becomes "prog/"; an
    // empty folder stays empty, so HelpFile is then a bare file name.
    if (!folder.isEmpty() && !folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

} // namespace

TMainForm::TMainForm(const QString &programFolder, const QString &userFolder, QWidget *parent, StartLoad startLoad)
    : QMainWindow(parent), Trans_readonly(DB_Zuderirav, readOnlyParams()), tmpquery(DB_Zuderirav, Trans_readonly),
      tmpquery2(DB_Zuderirav, Trans_readonly),
      T_ro_group(DB_Zuderirav, Trans_readonly, QStringLiteral("TAX_GROUP"),
                 {QStringLiteral("TAXGRP_ID"), QStringLiteral("TAXGRP_NAME"), QStringLiteral("TAXGRP_LAT"),
                  QStringLiteral("TAXGRP_DESC"), QStringLiteral("TAXGRP_CREATOR"), QStringLiteral("TAXGRP_VERZIO")},
                 QStringLiteral("TAXGRP_ID"), this)
{
    // The parameters are set before FormCreate opens the connection.
    DB_Zuderirav.params = connectionParams();
    // The selector lists the groups alphabetically.
    T_ro_group.setOrderBy(QStringLiteral("TAXGRP_NAME, TAXGRP_ID"));
    ProgramFolder = withSlash(programFolder);

    buildWindow();
    FormCreate(userFolder);

    AboutBox = new TAboutBox(this);
    PreferencesForm = new TPreferencesForm(DB_Zuderirav, ProgramFolder, this);
    PreferencesForm->FormCreate(ConfigFile);

    // Start: the groups of the file; a single group is selected, which loads its key.
    fillGroupCombo();
    // Only a file with exactly one group selects it by itself; with AfterShowing the load waits
    // for showEvent, otherwise setting index 0 here fires SelectedGroupComboChange and loads the
    // key during construction.
    if (T_ro_group.isOpen() && T_ro_group.rowCount() == 1) {
        if (startLoad == StartLoad::AfterShowing)
            m_startPending = true;
        else
            SelectedGroupCombo->setCurrentIndex(0);
    }
}

void TMainForm::startLoadAfterShowing()
{
    // The flag is cleared first, so the load starts at most once whatever the number of showings.
    if (!m_startPending)
        return;
    m_startPending = false;
    // The empty window is drawn first; the load then shows its progress in it.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // The group is chosen only if it is still the file's single group and nothing is selected yet.
    if (T_ro_group.isOpen() && T_ro_group.rowCount() == 1 && SelectedGroupCombo->currentIndex() < 0)
        SelectedGroupCombo->setCurrentIndex(0);
}

TMainForm::~TMainForm()
{
    // The screen's photo source reads through this window's queries: it goes before them.
    delete Screen;
    Screen = nullptr;
}

void TMainForm::buildWindow()
{
    setObjectName(QStringLiteral("TMainForm"));
    setWindowTitle(QStringLiteral("ZEPRA - Ravarorud határozó"));
    setWindowIcon(pictures::program());
    help::setHelpContext(this, HelpContext);

    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("Central"));
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Created first because its collapse, expand and counter widgets are moved into the top panel
    // below.
    Screen = new identify::IdentifyScreen(identify::IdentifyScreen::Arrangement::Finder, central);

    Panel7 = new QFrame(central);
    Panel7->setObjectName(QStringLiteral("Panel7"));
    Panel7->setFixedHeight(50);
    Panel7->setFrameShape(QFrame::StyledPanel);
    auto *top = new QHBoxLayout(Panel7);
    // Btn_exit keeps 50 pixels from the right edge: 40 for itself, 10 of margin with the frame.
    top->setContentsMargins(6, 0, 10 - Panel7->frameWidth(), 0);
    top->setSpacing(4);

    auto *groupBox = new QVBoxLayout;
    groupBox->setSpacing(1);
    groupBox->setContentsMargins(0, 2, 8, 2);
    GroupLabel = new QLabel(QStringLiteral("Kiválasztott csoport"), Panel7);
    GroupLabel->setObjectName(QStringLiteral("GroupLabel"));
    SelectedGroupCombo = new QComboBox(Panel7);
    SelectedGroupCombo->setObjectName(QStringLiteral("SelectedGroupCombo"));
    SelectedGroupCombo->setMaxVisibleItems(8);
    SelectedGroupCombo->setMinimumWidth(180);
    SelectedGroupCombo->setMaximumWidth(260);
    SelectedGroupCombo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    SelectedGroupCombo->setMinimumContentsLength(16);
    GroupLabel->setBuddy(SelectedGroupCombo);
    groupBox->addWidget(GroupLabel);
    groupBox->addWidget(SelectedGroupCombo);
    top->addLayout(groupBox);

    btnTestAbout = pictureButton("btnTestAbout", identify::glyphs::information(),
                                 QStringLiteral("Információ a határozóról"), Panel7);
    top->addWidget(btnTestAbout);
    // These widgets belong to the screen; reparenting a widget hides it, so each is shown again.
    for (QAbstractButton *b : {Screen->collapseButton(), Screen->expandButton()}) {
        b->setParent(Panel7);
        b->show();
        top->addWidget(b);
    }
    btn_help = pictureButton("btn_help", pictures::help(), QStringLiteral("Súgó indítása"), Panel7);
    top->addWidget(btn_help);
    QWidget *counters = Screen->countersWidget();
    counters->setParent(Panel7);
    counters->show();
    top->addSpacing(6);
    top->addWidget(counters);
    btnTools = pictureButton("btnTools", pictures::tools(), QStringLiteral("Beállítások, eszközök"), Panel7);
    top->addWidget(btnTools);
    top->addStretch(1);
    Btn_exit = pictureButton("Btn_exit", pictures::exit(), QStringLiteral("Kilépés a programból"), Panel7);
    top->addWidget(Btn_exit);

    layout->addWidget(Panel7);
    layout->addWidget(Screen, 1);
    setCentralWidget(central);

    // The status area appears only while a long key load shows its progress.
    LoadPhaseLabel = new QLabel(this);
    LoadPhaseLabel->setObjectName(QStringLiteral("LoadPhaseLabel"));
    LoadProgressBar = new QProgressBar(this);
    LoadProgressBar->setObjectName(QStringLiteral("LoadProgressBar"));
    // Progress is counted in permille, 0 to 1000.
    LoadProgressBar->setRange(0, 1000);
    LoadProgressBar->setTextVisible(false);
    LoadProgressBar->setFixedWidth(220);
    statusBar()->setObjectName(QStringLiteral("StatusBar"));
    statusBar()->setSizeGripEnabled(false);
    statusBar()->addWidget(LoadPhaseLabel, 1);
    statusBar()->addPermanentWidget(LoadProgressBar);
    statusBar()->hide();

    setMinimumSize(MinimumWidth, MinimumHeight);
    resize(800, 579);

    connect(SelectedGroupCombo, &QComboBox::currentIndexChanged, this, &TMainForm::SelectedGroupComboChange);
    connect(btnTestAbout, &QToolButton::clicked, this, &TMainForm::btnTestAboutClick);
    connect(btn_help, &QToolButton::clicked, this, &TMainForm::btn_helpClick);
    connect(btnTools, &QToolButton::clicked, this, &TMainForm::btnToolsClick);
    connect(Btn_exit, &QToolButton::clicked, this, &TMainForm::Btn_exitClick);

    // Photos of the clicked taxon; an unreadable photo is reported and the details show none.
    Screen->setPhotoSource([this](int taxonId) -> std::vector<QByteArray> {
        try {
            // Reads with the group set by OpenDatabase, which emptyKey resets to 0.
            return identify::loadTaxonPhotos(tmpquery, m_loadedGroup, taxonId);
        } catch (const std::exception &e) {
            dialogs().error(QString::fromUtf8(e.what()));
            return {};
        }
    });
}

void TMainForm::FormCreate(const QString &userFolder)
{
    HelpFile = ProgramFolder + QStringLiteral("zepra_keres.qch");
    // An empty ConfigFile turns off the geometry restore, the panel restore and all saving on
    // close.
    ConfigFile = config::prepareUserConfig(userFolder, QString::fromLatin1(config::kFinderIni));

    const config::Resolution found = config::resolveFinder(ProgramFolder, ConfigFile);
    DB_Zuderirav.serverParams =
        serverConnectionParams(config::readServerLogin(ProgramFolder, ConfigFile, QString::fromLatin1(config::kFinderIni)));
    // A database path from the configuration replaces the one in connectionParams only when it was
    // set.
    if (found.pathSet)
        DB_Zuderirav.databaseName = found.dbPath;
    try {
        openConnection();
    } catch (const std::exception &e) {
        // The window opens all the same: the chooser is the way to another file.
        dialogs().error(QString::fromUtf8(e.what()));
    }

    identify::installGraphicHints();
    Help = new help::HelpViewer(HelpFile, this);
    help::installHelpKey(Help);

    if (!ConfigFile.isEmpty()) {
        const config::IniFile ini(ConfigFile);
        const QByteArray geometry =
            QByteArray::fromBase64(ini.value(kPlacement, QStringLiteral("Geometry")).toLatin1());
        // A missing or empty Geometry entry keeps the size set in buildWindow.
        if (!geometry.isEmpty())
            restoreGeometry(geometry);
    }
}

void TMainForm::openConnection()
{
    // Each step runs only if it is not yet done, so the call can be repeated after a file switch
    // or a partly failed open.
    if (!DB_Zuderirav.isOpen()) {
        DB_Zuderirav.loginPrompt = false;
        DB_Zuderirav.open();
    }
    if (!Trans_readonly.isActive())
        Trans_readonly.start();
    if (!T_ro_group.isOpen())
        T_ro_group.open();
}

void TMainForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!m_panelsRestored) {
        m_panelsRestored = true;
        restorePanels();
    }
    // A zero timer starts the load after showEvent has returned, so the window can be drawn first.
    if (m_startPending)
        QTimer::singleShot(0, this, &TMainForm::startLoadAfterShowing);
}

// The panel sizes only mean something once the window has its size, so they are applied
// at the first showing.
void TMainForm::restorePanels()
{
    if (ConfigFile.isEmpty())
        return;
    // Activating the layout first gives the splitters their real sizes, which the split below
    // divides.
    if (centralWidget()->layout())
        centralWidget()->layout()->activate();
    const config::IniFile ini(ConfigFile);
    auto apply = [&](const char *panel, const char *property) {
        auto *w = Screen->findChild<QWidget *>(QString::fromLatin1(panel));
        auto *splitter = w ? qobject_cast<QSplitter *>(w->parentWidget()) : nullptr;
        bool ok = false;
        const int size =
            ini.value(kPlacement, QString::fromLatin1(panel) + u'.' + QString::fromLatin1(property)).toInt(&ok);
        // A missing panel, a non-numeric or non-positive value, or a splitter without exactly two
        // parts leaves the sizes as they are.
        if (!splitter || !ok || size <= 0 || splitter->count() != 2)
            return;
        const QList<int> sizes = splitter->sizes();
        const int total = sizes[0] + sizes[1];
        const int index = splitter->indexOf(w);
        QList<int> wanted{0, 0};
        wanted[index] = size;
        // The saved size goes to the named panel and the rest, at least 1 pixel, to its sibling: a
        // total of 700 and a saved 250 give 250 and 450, a saved 800 gives 800 and 1.
        wanted[1 - index] = std::max(total - size, 1);
        splitter->setSizes(wanted);
    };
    apply("Panel5", "Width");
    apply("Panel8", "Height");
}

void TMainForm::fillGroupCombo()
{
    // Signals are blocked so that clearing and refilling load no key; the list ends with nothing
    // selected.
    const QSignalBlocker block(SelectedGroupCombo);
    SelectedGroupCombo->clear();
    if (T_ro_group.isOpen())
        for (int row = 0; row < T_ro_group.rowCount(); ++row)
            SelectedGroupCombo->addItem(T_ro_group.value(row, QStringLiteral("TAXGRP_NAME")).toString(),
                                        T_ro_group.value(row, QStringLiteral("TAXGRP_ID")));
    SelectedGroupCombo->setCurrentIndex(-1);
    updateGroupComboWidth();
}

// Long group names: the whole name is the selector's tooltip, and its list is as wide as
// its longest entry.
void TMainForm::updateGroupComboWidth()
{
    int widest = 0;
    const QFontMetrics fm(SelectedGroupCombo->view()->font());
    for (int i = 0; i < SelectedGroupCombo->count(); ++i)
        widest = std::max(widest, fm.horizontalAdvance(SelectedGroupCombo->itemText(i)));
    // Room beyond the text: the popup's frame on both sides, 16 more pixels and a scroll bar's
    // width, so the longest name is not cut when the list scrolls.
    const int frame = 2 * SelectedGroupCombo->view()->frameWidth() + 16 +
                      SelectedGroupCombo->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // The popup is never narrower than the selector itself.
    SelectedGroupCombo->view()->setMinimumWidth(std::max(SelectedGroupCombo->width(), widest + frame));
    SelectedGroupCombo->setToolTip(SelectedGroupCombo->currentText());
}

void TMainForm::SelectedGroupComboChange()
{
    SelectedGroupCombo->setToolTip(SelectedGroupCombo->currentText());
    // With no group selected only the tooltip changes.
    if (SelectedGroupCombo->currentIndex() < 0)
        return;
    try {
        // locate moves T_ro_group onto the chosen row, whose fields OpenDatabase reads for the
        // about data; a failure in either is shown as a message.
        T_ro_group.locate(QStringLiteral("TAXGRP_ID"), SelectedGroupCombo->currentData());
        OpenDatabase();
    } catch (const std::exception &e) {
        dialogs().error(QString::fromUtf8(e.what()));
    }
}

void TMainForm::OpenDatabase()
{
    const int id = SelectedGroupCombo->currentData().toInt();
    // endLoad is destroyed before wait on every exit, a thrown load error included, so the window
    // is enabled again and the status bar hidden before the cursor returns.
    WaitCursor wait;
    // Nothing can be chosen until the key is whole: the window is disabled (so clicks
    // during the load are dropped, not replayed afterwards) and shows the load's progress
    // once it lasts.
    m_loading = true;
    m_clock.start();
    m_loadStarted = m_clock.elapsed();
    m_lastProgress = -1;
    m_focusBeforeLoad = QApplication::focusWidget();
    centralWidget()->setEnabled(false);
    struct EndLoad {
        TMainForm *w;
        ~EndLoad() { w->endLoadProgress(); }
    } endLoad{this};
    // The old key goes before the load, so the screen never holds two groups' keys at once.
    Screen->clearKey();
    identify::Key key;
    key.about = {T_ro_group.fieldText(QStringLiteral("TAXGRP_NAME")), T_ro_group.fieldText(QStringLiteral("TAXGRP_LAT")),
                 T_ro_group.fieldText(QStringLiteral("TAXGRP_CREATOR")),
                 T_ro_group.fieldText(QStringLiteral("TAXGRP_VERZIO")),
                 T_ro_group.fieldText(QStringLiteral("TAXGRP_DESC"))};
    AboutBox->setGroup(key.about);
    // Set before the load, so photo reads during and after it use this group.
    m_loadedGroup = id;
    const auto progress = [this](const identify::LoadProgress &p) { showLoadProgress(p); };
    try {
        identify::loadFinderKey(key, tmpquery, tmpquery2, id, progress);
    } catch (...) {
        // On a failed load the part already loaded is still handed to the screen, then the error
        // goes on to SelectedGroupComboChange's message.
        Screen->setKey(std::move(key));
        throw;
    }
    Screen->setKey(std::move(key));
}

void TMainForm::showLoadProgress(const identify::LoadProgress &p)
{
    using Phase = identify::LoadProgress::Phase;
    const qint64 now = m_clock.elapsed();
    // Loads shorter than ProgressDelayMs show no progress at all.
    if (now - m_loadStarted < ProgressDelayMs)
        return;
    // Often enough for a bar that moves, rare enough not to slow the load.
    if (m_lastProgress >= 0 && now - m_lastProgress < 50 && p.done != 0 && p.done < p.expected)
        return;
    // Reports within 50 ms of the last drawn one are skipped unless it is the first one, has done
    // 0 or has reached expected; this time becomes the new mark.
    m_lastProgress = now;

    QString phase;
    switch (p.phase) {
    case Phase::Questions: phase = QStringLiteral("Kérdések betöltése"); break;
    case Phase::Hints: phase = QStringLiteral("Magyarázatok és rajzok betöltése"); break;
    case Phase::Taxa: phase = QStringLiteral("Fajok betöltése"); break;
    case Phase::Photos: phase = QStringLiteral("Fényképek betöltése"); break;
    case Phase::Values: phase = QStringLiteral("Mátrix betöltése"); break;
    }
    const QLocale hu(QLocale::Hungarian, QLocale::Hungary);
    int permille = -1;
    if (p.expected > 0) {
        // Capped at 1000: done 1500 of expected 3000 gives 500, done 3100 of 3000 still gives
        // 1000.
        permille = static_cast<int>(std::min<long long>(1000, p.done * 1000 / p.expected));
        // Counts use Hungarian digit grouping; only the matrix phase adds " sor" after them.
        phase += QStringLiteral(": %1 / %2").arg(hu.toString(p.done), hu.toString(p.expected));
        if (p.phase == Phase::Values)
            phase += QStringLiteral(" sor");
    } else if (p.done > 0) {
        phase += QStringLiteral(": %1").arg(hu.toString(p.done));
    }
    LoadPhaseLabel->setText(phase);
    if (permille < 0) {
        LoadProgressBar->setRange(0, 0); // a busy bar: the end is not known yet
    } else {
        LoadProgressBar->setRange(0, 1000);
        LoadProgressBar->setValue(permille);
    }
    statusBar()->show();
    // Emitted with -1 when the total is not known.
    emit loadProgressShown(phase, permille);
    // Draws the window; input is dropped by the disabled widgets.
    QCoreApplication::processEvents();
}

// Runs from EndLoad's destructor after every OpenDatabase, whether the load succeeded or threw.
void TMainForm::endLoadProgress()
{
    m_loading = false;
    statusBar()->hide();
    LoadPhaseLabel->clear();
    centralWidget()->setEnabled(true);
    // Disabling took the focus away; it goes back where it was.
    if (m_focusBeforeLoad && m_focusBeforeLoad->isEnabled() && m_focusBeforeLoad->isVisible())
        m_focusBeforeLoad->setFocus();
    m_focusBeforeLoad = nullptr;
}

void TMainForm::emptyKey()
{
    Screen->clearKey();
    AboutBox->clearGroup();
    // The photo source no longer names the old group.
    m_loadedGroup = 0;
}

void TMainForm::btnToolsClick()
{
    const QString current = DB_Zuderirav.databaseName;
    // The chooser opens with the current file in its edit text and in its list.
    PreferencesForm->dbcombo->setEditText(current);
    if (!current.isEmpty())
        PreferencesForm->addToList(current);
    // OK follows the file shown, not the last file typed before a cancel.
    PreferencesForm->dbcomboChange();
    if (PreferencesForm->exec() != QDialog::Accepted)
        return;

    // If the open fails, the error is shown and T_ro_group stays closed, so fillGroupCombo leaves
    // the selector empty.
    const QString chosen = PreferencesForm->dbcombo->currentText();
    try {
        T_ro_group.close();
        DB_Zuderirav.close();
        DB_Zuderirav.databaseName = chosen;
        openConnection();
    } catch (const std::exception &e) {
        dialogs().error(QString::fromUtf8(e.what()));
    }
    // Nothing of the old file's key may stay: its connection is gone. No group is chosen,
    // and no taxon of the old file is shown.
    emptyKey();
    Screen->clearDetails();
    fillGroupCombo();
}

void TMainForm::btnTestAboutClick()
{
    AboutBox->exec();
}

void TMainForm::btn_helpClick()
{
    Help->showContext(HelpContext);
}

void TMainForm::Btn_exitClick()
{
    // Goes through closeEvent, so exit is refused during a load and otherwise the settings are
    // saved.
    close();
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    // The load draws the window between its rows; closing it then would pull the
    // queries from under the loader.
    if (m_loading) {
        event->ignore();
        return;
    }
    FormClose();
    QMainWindow::closeEvent(event);
}

void TMainForm::FormClose()
{
    if (ConfigFile.isEmpty())
        return;
    config::IniFile ini(ConfigFile);
    // The section is rewritten whole, so entries beyond the new count do not survive.
    ini.removeSection(QStringLiteral("History"));
    // Numbered without gaps: reading stops at the first missing number. A name that
    // cannot be kept on one line is left out rather than break the file.
    int n = 0;
    // Numbers count only accepted entries: if the second of three paths is refused, the third is
    // written as 2.
    for (const QString &path : PreferencesForm->history())
        if (ini.setValue(QStringLiteral("History"), QString::number(n + 1), path))
            ++n;

    ini.setValue(kPlacement, QStringLiteral("Geometry"), QString::fromLatin1(saveGeometry().toBase64()));
    for (const char *panel : kPanels) {
        const auto *w = Screen->findChild<QWidget *>(QString::fromLatin1(panel));
        if (!w)
            continue;
        const QRect g = w->geometry();
        // Written in the order of kPanelProperties; restorePanels reads back one of the four per
        // panel.
        const int values[] = {g.height(), g.left(), g.top(), g.width()};
        for (int i = 0; i < 4; ++i)
            ini.setValue(kPlacement, QString::fromLatin1(panel) + u'.' + QString::fromLatin1(kPanelProperties[i]),
                         QString::number(values[i]));
    }
    // The file is written once, after every value is set.
    ini.save();
}

} // namespace finder
