/*
 * The identification screen. It shows a loaded key's questions as a tree and lets the user move
 * answers into a second tree of chosen answers. It filters the taxa by those answers, lists the
 * taxa that remain, and shows one taxon's names, description, link, photos and the reasons it
 * fails the answers. Arrangement chooses between two layouts. The editor gets a top bar with the
 * counters and buttons; the finder puts the check boxes over the result list and keeps the
 * counters and expand buttons hidden for another panel to take. setKey fills the tree and the
 * index vectors. Every change of answers, tolerance or name language runs RefreshSpeciesList,
 * which recomputes m_mismatches and from it the result list, the dropped list, the best-question
 * badges and the reason line. The panels are laid out by hand when eventFilter sees them resized.
 * Item data roles carry each tree node's state, answer number and node index.
 */
#include "identify/screen/identifyscreen.h"

#include <QHeaderView>

#include "common/dialogs.h"
#include "common/fitting.h"
#include "identify/aids.h"
#include "identify/screen/glyphs.h"
#include "common/jpeg.h"
#include "identify/screen/photowindow.h"
#include "identify/screen/picturebox.h"
#include "identify/screen/resultlist.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QDesktopServices>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTextBrowser>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace identify {

namespace {

// The all-questions tree's tooltip until the pointer reaches a node's label; clearChoice puts it
// back.
const QString kInitialTreeHint = QStringLiteral("Double click");
// Pixel positions of the hand-made layout. In the finder the result list starts at 60, below the
// two check boxes at 4 and 22 and the heading at 42.
constexpr int kTreeTop = 22;
constexpr int kTreeLeft = 8;
constexpr int kListTopFinder = 60;
constexpr int kListTopEditor = 20;

// Lets the screen adjust how each all-questions node is drawn.
class TreeDrawDelegate : public QStyledItemDelegate {
public:
    // Hooks the all-questions tree's drawing. initStyleOption passes each item to
    // AllQuestionsTreeCustomDraw, which greys chosen nodes, and paint adds the best-question
    // badge.
    TreeDrawDelegate(const IdentifyScreen *screen, QObject *parent) : QStyledItemDelegate(parent), m_screen(screen) {}

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        m_screen->AllQuestionsTreeCustomDraw(*option, index);
    }

public:
    // A best question carries its rank in a small badge after its text.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        // The rank comes from m_bestRank through the node index role; 0 means the node is not
        // among the best questions, so no badge is drawn.
        const int rank = m_screen->bestQuestionRank(index.data(IdentifyScreen::NodeIndexRole).toInt());
        if (rank <= 0)
            return;
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QWidget *view = opt.widget;
        const QStyle *style = view ? view->style() : QApplication::style();
        const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, view);
        const QFontMetrics fm(opt.font);
        // The badge starts 10 pixels after the end of the drawn text and is h + 4 wide. With a
        // font 15 pixels high in an 18-pixel row, h = min(16, 15) = 15, giving a 19 x 15 badge
        // centred on the row.
        const int h = std::min(opt.rect.height() - 2, fm.height());
        const QRect badge(text.left() + fm.horizontalAdvance(opt.text) + 10, opt.rect.center().y() - h / 2 + 1,
                          h + 4, h);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(214, 96, 0));
        painter->drawRoundedRect(badge, h / 2.0, h / 2.0);
        QFont bold = opt.font;
        bold.setBold(true);
        painter->setFont(bold);
        painter->setPen(Qt::white);
        painter->drawText(badge, Qt::AlignCenter, QString::number(rank));
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // The width grows by the font height plus 16, which covers the 10-pixel gap and the h + 4
        // badge. Fitting the column to its contents therefore leaves room for the badge.
        if (m_screen->bestQuestionRank(index.data(IdentifyScreen::NodeIndexRole).toInt()) > 0)
            size.rwidth() += QFontMetrics(option.font).height() + 16;
        return size;
    }

private:
    const IdentifyScreen *m_screen;
};

QTreeWidgetItem *selectedNode(const QTreeWidget *tree)
{
    // The trees allow single selection only, so the first selected item is the only one.
    const QList<QTreeWidgetItem *> items = tree->selectedItems();
    return items.isEmpty() ? nullptr : items.first();
}

int stateOf(const QTreeWidgetItem *item)
{
    // -1 marks a node that is not chosen, or a heading copy. A chosen answer carries 1 or 2, which
    // are also the indices of its icon in ImageList1.
    return item->data(0, IdentifyScreen::StateIndexRole).toInt();
}

int answerOf(const QTreeWidgetItem *item)
{
    // Heading copies in the chosen tree carry 0; a chosen answer carries the answer number of its
    // node in the all-questions tree.
    return item->data(0, IdentifyScreen::AnswerNumberRole).toInt();
}

void expandWithAllBelow(QTreeWidgetItem *item)
{
    item->setExpanded(true);
    for (int i = 0; i < item->childCount(); ++i)
        expandWithAllBelow(item->child(i));
}

QTreeWidget *makeTree(const QString &name, QWidget *parent)
{
    auto *tree = new QTreeWidget(parent);
    tree->setObjectName(name);
    tree->setColumnCount(1);
    tree->setHeaderHidden(true);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    tree->setUniformRowHeights(true);
    // Answer texts are long sentences: a horizontal scroll bar rather than cut-off text.
    tree->header()->setStretchLastSection(false);
    // Fitting the column to its contents makes the tree scroll sideways. QuestionSearchChange
    // switches to a fixed width once searching starts, and resetQuestionSearch switches back.
    tree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    return tree;
}

QToolButton *makeButton(const QString &name, const QIcon &icon, const QString &hint, QSize size, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setIcon(icon);
    b->setToolTip(hint);
    b->setFixedSize(size);
    // The icon is 8 pixels smaller than the button each way, leaving a 4-pixel margin.
    b->setIconSize(size - QSize(8, 8));
    b->setAutoRaise(true);
    return b;
}

QSplitter *makeSplitter(Qt::Orientation orientation, QWidget *parent)
{
    auto *s = new QSplitter(orientation, parent);
    s->setHandleWidth(5);
    // Panels cannot be dragged down to nothing; the panels' minimum sizes set how far a handle can
    // go.
    s->setChildrenCollapsible(false);
    s->setStyleSheet(QStringLiteral("QSplitter::handle { background-color: rgb(160, 160, 160); }"));
    return s;
}

QFont boldFont(const QFont &base)
{
    QFont f = base;
    f.setBold(true);
    return f;
}

} // namespace

IdentifyScreen::IdentifyScreen(Arrangement arrangement, QWidget *parent)
    : QWidget(parent), m_arrangement(arrangement)
{
    setObjectName(QStringLiteral("IdentifyScreen"));
    // ImageList1[i] is stateImage(i) for i from 0 to 3, and choose and SelectedQuestionsDblClick
    // index it by state.
    for (int i = 0; i < 4; ++i)
        ImageList1.push_back(glyphs::stateImage(i));

    // The buttons and check boxes are made with the screen as parent first. The builders for each
    // arrangement then re-parent them into the top bar or the result panel.
    SpeedButton2 = makeButton(QStringLiteral("SpeedButton2"), glyphs::collapseAll(),
                              QStringLiteral("Minden kérdéscsoport bezárása"), QSize(40, 40), this);
    SpeedButton3 = makeButton(QStringLiteral("SpeedButton3"), glyphs::expandAll(),
                              QStringLiteral("Minden kérdéscsoport kibontása"), QSize(40, 40), this);
    connect(SpeedButton2, &QToolButton::clicked, this, &IdentifyScreen::SpeedButton2Click);
    connect(SpeedButton3, &QToolButton::clicked, this, &IdentifyScreen::SpeedButton3Click);

    cb_withPics = new QCheckBox(QStringLiteral("Találat képekkel"), this);
    cb_withPics->setObjectName(QStringLiteral("cb_withPics"));
    cb_latnev = new QCheckBox(QStringLiteral("Fajnevek latinul"), this);
    cb_latnev->setObjectName(QStringLiteral("cb_latnev"));
    connect(cb_withPics, &QCheckBox::toggled, this, &IdentifyScreen::cb_withPicsClick);
    connect(cb_latnev, &QCheckBox::toggled, this, &IdentifyScreen::cb_latnevClick);

    buildCounters();
    buildAidsBar();

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // Only the editor builds the top bar. The finder hides the counters and expand buttons, which
    // stay available through collapseButton and expandButton.
    if (m_arrangement == Arrangement::Editor) {
        buildEditorTopBar();
        outer->addWidget(m_topBar);
    } else {
        // The finder's top panel takes these; until then they stay out of sight.
        m_counters->hide();
        SpeedButton2->hide();
        SpeedButton3->hide();
    }
    outer->addWidget(m_aidsBar);

    m_mainSplitter = makeSplitter(Qt::Horizontal, this);
    m_mainSplitter->setObjectName(QStringLiteral("MainSplitter"));
    m_leftSplitter = makeSplitter(Qt::Vertical, m_mainSplitter);
    m_leftSplitter->setObjectName(QStringLiteral("DetailsSplitter"));
    buildQuestionArea();
    buildDetailsPanel();
    buildResultPanel();
    m_leftSplitter->addWidget(Panel9);
    m_leftSplitter->addWidget(Panel8);
    m_leftSplitter->setStretchFactor(0, 1);
    m_leftSplitter->setStretchFactor(1, 0);
    m_mainSplitter->addWidget(m_leftSplitter);
    m_mainSplitter->addWidget(Panel5);
    m_mainSplitter->setStretchFactor(0, 1);
    m_mainSplitter->setStretchFactor(1, 0);
    outer->addWidget(m_mainSplitter, 1);

    // The splitters start as if the screen were 800 wide, less the 5-pixel handle. In the finder
    // that gives 556 pixels to the questions and 239 to the results.
    const int resultWidth = m_arrangement == Arrangement::Finder ? 239 : 286;
    m_mainSplitter->setSizes({800 - resultWidth - 5, resultWidth});
    m_leftSplitter->setSizes({400, 131});
    resize(800, 529);
}

// A visible hint may come from this screen's tree and show one of its pictures, so it is taken
// away with the screen.
IdentifyScreen::~IdentifyScreen()
{
    // The hint window may be showing a picture of this screen.
    if (m_lastHintNode)
        cancelGraphicHint();
}

void IdentifyScreen::buildCounters()
{
    m_counters = new QWidget(this);
    m_counters->setObjectName(QStringLiteral("Counters"));
    auto *grid = new QGridLayout(m_counters);
    grid->setContentsMargins(4, 2, 4, 2);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(2);
    SpeciesCountLabel = new QLabel(QStringLiteral("0"), m_counters);
    SpeciesCountLabel->setObjectName(QStringLiteral("SpeciesCountLabel"));
    CountLabel = new QLabel(QStringLiteral("0"), m_counters);
    CountLabel->setObjectName(QStringLiteral("CountLabel"));
    for (QLabel *l : {SpeciesCountLabel, CountLabel}) {
        l->setFont(boldFont(font()));
        // Each count label is at least six digits wide, so the bar does not shift as the counts
        // change.
        l->setMinimumWidth(l->fontMetrics().horizontalAdvance(QStringLiteral("000000")));
    }
    grid->addWidget(new QLabel(QStringLiteral("Teljes fajszám:"), m_counters), 0, 0, Qt::AlignRight);
    grid->addWidget(SpeciesCountLabel, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Szűkített fajszám:"), m_counters), 1, 0, Qt::AlignRight);
    grid->addWidget(CountLabel, 1, 1);
}

void IdentifyScreen::buildAidsBar()
{
    m_aidsBar = new QWidget(this);
    m_aidsBar->setObjectName(QStringLiteral("AidsBar"));
    auto *bar = new QHBoxLayout(m_aidsBar);
    bar->setContentsMargins(6, 3, 6, 3);
    bar->setSpacing(6);
    BestQuestionsBtn = new QPushButton(QStringLiteral("Legjobb kérdések"), m_aidsBar);
    BestQuestionsBtn->setObjectName(QStringLiteral("BestQuestionsBtn"));
    BestQuestionsBtn->setCheckable(true);
    BestQuestionsBtn->setToolTip(QStringLiteral("A maradék fajokat legjobban szétválasztó öt kérdés megjelölése"));
    NewIdentificationBtn = new QPushButton(QStringLiteral("Új határozás"), m_aidsBar);
    NewIdentificationBtn->setObjectName(QStringLiteral("NewIdentificationBtn"));
    NewIdentificationBtn->setToolTip(QStringLiteral("Minden kiválasztott válasz elvetése"));
    DroppedBtn = new QPushButton(QStringLiteral("Kiesett fajok"), m_aidsBar);
    DroppedBtn->setObjectName(QStringLiteral("DroppedBtn"));
    DroppedBtn->setCheckable(true);
    DroppedBtn->setToolTip(QStringLiteral("A válaszok miatt kiesett fajok listája a találati lista helyén"));
    auto *toleranceLabel = new QLabel(QStringLiteral("Megengedett eltérés"), m_aidsBar);
    ToleranceSpin = new QSpinBox(m_aidsBar);
    ToleranceSpin->setObjectName(QStringLiteral("ToleranceSpin"));
    // A taxon stays listed while it differs from the chosen answers in up to this many answers;
    // any change refilters the list.
    ToleranceSpin->setRange(0, 3);
    ToleranceSpin->setValue(0);
    ToleranceSpin->setToolTip(QStringLiteral("Ennyi válasz eltérése mellett is a listán marad egy faj"));
    toleranceLabel->setBuddy(ToleranceSpin);
    bar->addWidget(BestQuestionsBtn);
    bar->addWidget(NewIdentificationBtn);
    bar->addSpacing(12);
    bar->addWidget(toleranceLabel);
    bar->addWidget(ToleranceSpin);
    bar->addStretch(1);
    bar->addWidget(DroppedBtn);
    connect(BestQuestionsBtn, &QPushButton::toggled, this, &IdentifyScreen::BestQuestionsBtnClick);
    connect(NewIdentificationBtn, &QPushButton::clicked, this, &IdentifyScreen::NewIdentificationBtnClick);
    connect(DroppedBtn, &QPushButton::toggled, this, &IdentifyScreen::DroppedBtnClick);
    connect(ToleranceSpin, &QSpinBox::valueChanged, this, &IdentifyScreen::ToleranceSpinChange);
}

void IdentifyScreen::buildEditorTopBar()
{
    m_topBar = new QWidget(this);
    m_topBar->setObjectName(QStringLiteral("TopBar"));
    m_topBar->setFixedHeight(45);
    btnTestAbout = makeButton(QStringLiteral("btnTestAbout"), glyphs::information(),
                              QStringLiteral("Információ a határozóról"), QSize(40, 40), m_topBar);
    connect(btnTestAbout, &QToolButton::clicked, this, &IdentifyScreen::aboutRequested);
    // The controls made in the constructor move into the top bar here; the finder keeps them
    // elsewhere.
    SpeedButton2->setParent(m_topBar);
    SpeedButton3->setParent(m_topBar);
    auto *checks = new QVBoxLayout;
    checks->setSpacing(2);
    cb_withPics->setParent(m_topBar);
    cb_latnev->setParent(m_topBar);
    checks->addWidget(cb_withPics);
    checks->addWidget(cb_latnev);
    m_counters->setParent(m_topBar);

    auto *bar = new QHBoxLayout(m_topBar);
    bar->setContentsMargins(4, 2, 4, 2);
    bar->setSpacing(4);
    bar->addWidget(btnTestAbout);
    bar->addWidget(SpeedButton2);
    bar->addWidget(SpeedButton3);
    bar->addSpacing(8);
    bar->addLayout(checks);
    bar->addStretch(1);
    bar->addWidget(m_counters);
}

void IdentifyScreen::buildQuestionArea()
{
    Panel9 = new QWidget(m_leftSplitter);
    Panel9->setObjectName(QStringLiteral("Panel9"));
    Panel9->setMinimumHeight(120);
    AllQuestionsLabel = new QLabel(QStringLiteral("Összes kérdés"), Panel9);
    AllQuestionsLabel->setObjectName(QStringLiteral("AllQuestionsLabel"));
    AllQuestionsLabel->move(kTreeLeft, 4);
    RxLabel6 = new QLabel(QStringLiteral("Kiválasztott kérdések"), Panel9);
    RxLabel6->setObjectName(QStringLiteral("RxLabel6"));
    RxLabel6->move(kTreeLeft + 300, 4);
    AllQuestionsLabel->adjustSize();
    RxLabel6->adjustSize();

    // A way into characters with hundreds of states other than scrolling.
    QuestionSearch = new QLineEdit(Panel9);
    QuestionSearch->setObjectName(QStringLiteral("QuestionSearch"));
    QuestionSearch->setPlaceholderText(QStringLiteral("Keresés"));
    QuestionSearch->setClearButtonEnabled(true);
    QuestionSearch->setToolTip(QStringLiteral("Csak a beírt szöveget tartalmazó kérdések és válaszok látszanak"));
    connect(QuestionSearch, &QLineEdit::textChanged, this, &IdentifyScreen::QuestionSearchChange);

    AllQuestionsTree = makeTree(QStringLiteral("AllQuestionsTree"), Panel9);
    AllQuestionsTree->setItemDelegate(new TreeDrawDelegate(this, AllQuestionsTree));
    // Mouse tracking sends moves to the viewport's filter without a button held, which is how node
    // hints follow the pointer.
    AllQuestionsTree->setMouseTracking(true);
    AllQuestionsTree->setToolTip(kInitialTreeHint);
    // The viewport is filtered for mouse moves, the two trees for keys and Panel9 for resizes; all
    // of these land in eventFilter.
    AllQuestionsTree->viewport()->installEventFilter(this);
    AllQuestionsTree->installEventFilter(this);
    AllQuestionsTree->move(kTreeLeft, kTreeTop);
    connect(AllQuestionsTree, &QTreeWidget::itemDoubleClicked, this, &IdentifyScreen::AllQuestionsTreeDblClick);

    SelectedQuestions = makeTree(QStringLiteral("SelectedQuestions"), Panel9);
    // The second tree, its heading and the arrow buttons are placed roughly here; Panel9Resize
    // moves them to share the panel's width.
    SelectedQuestions->move(kTreeLeft + 300, kTreeTop);
    connect(SelectedQuestions, &QTreeWidget::itemDoubleClicked, this, &IdentifyScreen::SelectedQuestionsDblClick);
    SelectedQuestions->installEventFilter(this);

    SelectQuestionBtn = makeButton(QStringLiteral("SelectQuestionBtn"), glyphs::chooseArrow(),
                                   QStringLiteral("A kijelölt válasz kiválasztása (Enter)"),
                                   QSize(40, 40), Panel9);
    SelectQuestionBtn->move(kTreeLeft + 250, kTreeTop + 40);
    DeselectQuestionBtn = makeButton(QStringLiteral("DeselectQuestionBtn"), glyphs::dropArrow(),
                                     QStringLiteral("A kijelölt válasz elvetése (Delete); állapotváltás: szóköz"),
                                     QSize(40, 40), Panel9);
    DeselectQuestionBtn->move(kTreeLeft + 250, kTreeTop + 90);
    connect(SelectQuestionBtn, &QToolButton::clicked, this, &IdentifyScreen::SelectQuestionBtnClick);
    connect(DeselectQuestionBtn, &QToolButton::clicked, this, &IdentifyScreen::DeselectQuestionBtnClick);

    Panel9->installEventFilter(this);
}

void IdentifyScreen::buildDetailsPanel()
{
    Panel8 = new QWidget(m_leftSplitter);
    Panel8->setObjectName(QStringLiteral("Panel8"));
    Panel8->setMinimumHeight(60);
    QFont nameFont(QStringLiteral("Tahoma"));
    nameFont.setPointSize(10);
    nameFont.setBold(true);
    l_latnev = new QLabel(Panel8);
    l_latnev->setObjectName(QStringLiteral("l_latnev"));
    l_latnev->setFont(nameFont);
    l_latnev->move(8, 8);
    l_hunnev = new QLabel(Panel8);
    l_hunnev->setObjectName(QStringLiteral("l_hunnev"));
    l_hunnev->setFont(nameFont);
    l_hunnev->move(8, 30);
    // The name, reason, description and photo widgets stay hidden until a taxon is shown;
    // Panel8Resize places the photo and its buttons.
    l_latnev->hide();
    l_hunnev->hide();

    Button1 = new QPushButton(QStringLiteral("További információ"), Panel8);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(8, 62, 135, 29);
    // The button opens the taxon's link, which showDetails keeps in the button's tooltip. It is
    // enabled only when that link is not empty.
    Button1->setEnabled(false);
    connect(Button1, &QPushButton::clicked, this, &IdentifyScreen::Button1Click);

    l_reason = new QLabel(Panel8);
    l_reason->setObjectName(QStringLiteral("l_reason"));
    l_reason->setWordWrap(true);
    l_reason->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    l_reason->setStyleSheet(QStringLiteral("color: rgb(170, 0, 0);"));
    l_reason->move(8, 95);
    l_reason->hide();

    TaxonDesc = new QTextBrowser(Panel8);
    TaxonDesc->setObjectName(QStringLiteral("TaxonDesc"));
    TaxonDesc->setOpenLinks(false);
    TaxonDesc->setFrameShape(QFrame::StyledPanel);
    TaxonDesc->hide();

    Image2 = new PictureBox(Panel8);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setToolTip(QStringLiteral("Kattintásra teljes méretben"));
    Image2->hide();
    connect(Image2, &PictureBox::clicked, this, &IdentifyScreen::Image2Click);

    previmagebtn = makeButton(QStringLiteral("previmagebtn"), glyphs::previousPhoto(), QStringLiteral("Előző kép"),
                              QSize(25, 25), Panel8);
    NextImageBtn = makeButton(QStringLiteral("NextImageBtn"), glyphs::nextPhoto(), QStringLiteral("Következő kép"),
                              QSize(25, 25), Panel8);
    for (QToolButton *b : {previmagebtn, NextImageBtn}) {
        b->setAutoRaise(false);
        b->setIconSize(QSize(16, 16));
        b->setEnabled(false);
    }
    previmagebtn->move(0, 8);
    NextImageBtn->move(0, 38);
    connect(previmagebtn, &QToolButton::clicked, this, &IdentifyScreen::previmagebtnClick);
    connect(NextImageBtn, &QToolButton::clicked, this, &IdentifyScreen::NextImageBtnClick);

    Panel8->installEventFilter(this);
}

void IdentifyScreen::buildResultPanel()
{
    Panel5 = new QWidget(m_mainSplitter);
    Panel5->setObjectName(QStringLiteral("Panel5"));
    Panel5->setMinimumWidth(120);
    RxLabel4 = new QLabel(QStringLiteral("Találati lista"), Panel5);
    RxLabel4->setObjectName(QStringLiteral("RxLabel4"));
    RxLabel4->setFont(boldFont(font()));
    RxLabel4->setMinimumWidth(RxLabel4->fontMetrics().horizontalAdvance(QStringLiteral("Szűkített fajlista")) + 4);

    m_speciesModel = new SpeciesListModel(this);
    // One delegate draws both lists, so the thumbnail setting from cb_withPicsClick applies to the
    // dropped list as well.
    m_speciesDelegate = new SpeciesListDelegate(
        [this](QPainter *p, const QStyleOptionViewItem &o, const QModelIndex &i) { SpeciesListBoxDrawItem(p, o, i); },
        this);
    SpeciesListBox = new ResultListView(Panel5);
    SpeciesListBox->setObjectName(QStringLiteral("SpeciesListBox"));
    SpeciesListBox->setModel(m_speciesModel);
    SpeciesListBox->setItemDelegate(m_speciesDelegate);
    SpeciesListBox->setUniformItemSizes(true);
    SpeciesListBox->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SpeciesListBox->setSelectionMode(QAbstractItemView::SingleSelection);
    SpeciesListBox->viewport()->installEventFilter(this);
    // Mouse and keyboard both select through the selection model; the selection is in
    // place when this signal comes, unlike the current row's.
    connect(SpeciesListBox->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &IdentifyScreen::onResultSelectionChanged);
    connect(SpeciesListBox, &QListView::clicked, this, &IdentifyScreen::onResultClicked);

    // The taxa the chosen answers exclude, in the same order and names; shown in place
    // of the result list.
    m_droppedModel = new SpeciesListModel(this);
    DroppedListBox = new ResultListView(Panel5);
    DroppedListBox->setObjectName(QStringLiteral("DroppedListBox"));
    DroppedListBox->setModel(m_droppedModel);
    DroppedListBox->setItemDelegate(m_speciesDelegate);
    DroppedListBox->setUniformItemSizes(true);
    DroppedListBox->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DroppedListBox->setSelectionMode(QAbstractItemView::SingleSelection);
    DroppedListBox->hide();
    connect(DroppedListBox, &QListView::clicked, this, &IdentifyScreen::DroppedListBoxClick);
    // Selection changes while a list is being rebuilt are ignored, so refilling the list does not
    // show a taxon.
    connect(DroppedListBox->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!m_rebuildingList)
            DroppedListBoxClick();
    });

    if (m_arrangement == Arrangement::Finder) {
        cb_withPics->setParent(Panel5);
        cb_latnev->setParent(Panel5);
        cb_withPics->move(4, 4);
        cb_latnev->move(4, 22);
        RxLabel4->move(4, 42);
        SpeciesListBox->move(4, kListTopFinder);
        DroppedListBox->move(4, kListTopFinder);
    } else {
        RxLabel4->move(1, 2);
        SpeciesListBox->move(1, kListTopEditor);
        DroppedListBox->move(1, kListTopEditor);
    }
    Panel5->installEventFilter(this);
}

QAbstractButton *IdentifyScreen::collapseButton() const
{
    // collapseButton and expandButton let the panel that hosts the finder's buttons reach them.
    return SpeedButton2;
}

QAbstractButton *IdentifyScreen::expandButton() const
{
    return SpeedButton3;
}

// ---- the key -------------------------------------------------------------------------

void IdentifyScreen::setKey(Key key)
{
    // The old choice, tree items and list rows go before the key is replaced. The thumbnail cache
    // is keyed by taxon index, so it is emptied too. The orders and search index are rebuilt from
    // the new key before the tree is filled and the list refreshed.
    clearChoice();
    m_key = std::move(key);
    m_scaledThumbnails.clear();
    m_orderLatin = listOrder(m_key.SpeciesList);
    m_orderHun = listOrder(m_key.SpeciesHunList);
    m_search = TreeSearch(m_key);
    resetQuestionSearch();
    fillAllQuestionsTree();
    SpeciesCountLabel->setText(QString::number(m_key.taxonCount()));
    RefreshSpeciesList();
    AllQuestionsTree->expandAll();
    if (AllQuestionsTree->topLevelItemCount() > 0)
        AllQuestionsTree->scrollToTop();
}

void IdentifyScreen::clearKey()
{
    // Empties everything as setKey does but fills nothing; the counts and heading return to their
    // start values.
    clearChoice();
    m_key.clear();
    m_scaledThumbnails.clear();
    m_orderLatin.clear();
    m_orderHun.clear();
    m_search = TreeSearch();
    resetQuestionSearch();
    SpeciesCountLabel->setText(QStringLiteral("0"));
    CountLabel->setText(QStringLiteral("0"));
    RxLabel4->setText(QStringLiteral("Találati lista"));
    SpeciesListBox->setEmptyText(QString());
    // The reasons named answers of the key that is gone.
    l_reason->clear();
    l_reason->hide();
}

void IdentifyScreen::clearChoice()
{
    // Only a hint raised over a node of this tree is taken away; other widgets' hints stay.
    if (m_lastHintNode)
        cancelGraphicHint();
    m_lastHintNode = nullptr;
    AllQuestionsTree->setToolTip(kInitialTreeHint);
    // Clearing the models changes their selections; the flag keeps those signals from showing or
    // clearing details.
    m_rebuildingList = true;
    m_speciesModel->clear();
    m_droppedModel->clear();
    m_rebuildingList = false;
    m_bestRank.clear();
    m_mismatches.clear();
    SelectedQuestions->clear();
    // Clearing the tree deletes its items, so m_allItems is emptied right after and keeps no
    // pointers to them.
    AllQuestionsTree->clear();
    m_allItems.clear();
}

void IdentifyScreen::fillAllQuestionsTree()
{
    const size_t n = m_key.nodes.size();
    // m_allItems[i] is the tree item of node i; drop, the search and the best-question badges
    // reach nodes through it.
    m_allItems.assign(n, nullptr);
    QList<QTreeWidgetItem *> top;
    for (size_t i = 0; i < n; ++i) {
        const QuestionNode &node = m_key.nodes[i];
        auto *item = new QTreeWidgetItem(QStringList(node.text));
        item->setData(0, AnswerNumberRole, node.answerNumber);
        item->setData(0, StateIndexRole, -1);
        item->setData(0, NodeIndexRole, static_cast<int>(i));
        m_allItems[i] = item;
        // A node joins its parent only when the parent's index comes before its own. Any other
        // node becomes top level. For nodes [Q(-1), A(0), B(0)], Q is top level with A and B under
        // it.
        if (node.parent >= 0 && static_cast<size_t>(node.parent) < i)
            m_allItems[static_cast<size_t>(node.parent)]->addChild(item);
        else
            top.append(item);
    }
    AllQuestionsTree->addTopLevelItems(top);
}

QImage IdentifyScreen::hintPicture(int n) const
{
    // An index outside the hint pictures gives a null image, and the hint then shows as text.
    if (n < 0 || static_cast<size_t>(n) >= m_key.HintPicList.size())
        return {};
    return m_key.HintPicList[static_cast<size_t>(n)];
}

// ---- choosing, dropping, switching ---------------------------------------------------

void IdentifyScreen::SelectQuestionBtnClick()
{
    QTreeWidgetItem *node = selectedNode(AllQuestionsTree);
    // Only a leaf of the all-questions tree that is not yet chosen can be chosen.
    if (AllQuestionsTree->topLevelItemCount() == 0 || !node || node->childCount() > 0 || stateOf(node) != -1)
        return;
    choose(node);
}

void IdentifyScreen::choose(QTreeWidgetItem *node)
{
    // The node itself stays in the all-questions tree; state 1 makes the delegate grey it until it
    // is dropped.
    node->setData(0, StateIndexRole, 1);

    // Every ancestor, from the top-level one down to the parent; no depth limit.
    std::vector<QTreeWidgetItem *> ancestors;
    for (QTreeWidgetItem *p = node->parent(); p; p = p->parent())
        ancestors.push_back(p);
    std::reverse(ancestors.begin(), ancestors.end());

    // For example, choosing "Red" under "Flower" > "Colour" when "Flower" is already in the chosen
    // tree reuses that copy and adds a new "Colour" copy under it.
    QTreeWidgetItem *into = nullptr; // the top level of the chosen-questions tree
    for (QTreeWidgetItem *ancestor : ancestors) {
        // An ancestor copy is shared by text within its parent. Chosen options are never
        // taken for a copy, even when their text is the same.
        QTreeWidgetItem *found = nullptr;
        const int count = into ? into->childCount() : SelectedQuestions->topLevelItemCount();
        for (int i = 0; i < count && !found; ++i) {
            QTreeWidgetItem *c = into ? into->child(i) : SelectedQuestions->topLevelItem(i);
            // Only heading copies (state -1) are matched, so a chosen answer with the same text as
            // a heading never takes the heading's place.
            if (stateOf(c) == -1 && c->text(0) == ancestor->text(0))
                found = c;
        }
        if (found) {
            into = found;
            expandWithAllBelow(found);
            continue;
        }
        // A heading copy carries answer 0 and state -1, so chosenAnswers and the text match treat
        // it as a heading.
        auto *copy = new QTreeWidgetItem(QStringList(ancestor->text(0)));
        copy->setData(0, AnswerNumberRole, 0);
        copy->setData(0, StateIndexRole, -1);
        if (into) {
            into->addChild(copy);
            expandWithAllBelow(into);
        } else {
            SelectedQuestions->addTopLevelItem(copy);
        }
        into = copy;
    }

    // The copy carries the node's answer number, which is how drop finds the node again, and state
    // 1 with the green plus icon.
    auto *option = new QTreeWidgetItem(QStringList(node->text(0)));
    option->setData(0, AnswerNumberRole, answerOf(node));
    option->setData(0, StateIndexRole, 1);
    option->setIcon(0, QIcon(ImageList1[1]));
    if (into) {
        into->addChild(option);
        expandWithAllBelow(into);
    } else {
        SelectedQuestions->addTopLevelItem(option);
    }
    // The all-questions tree is redrawn so the chosen node shows grey at once.
    AllQuestionsTree->viewport()->update();
    RefreshSpeciesList();
}

void IdentifyScreen::DeselectQuestionBtnClick()
{
    QTreeWidgetItem *node = selectedNode(SelectedQuestions);
    // Headings are not dropped directly; they go once their last answer is gone.
    if (SelectedQuestions->topLevelItemCount() == 0 || !node || node->childCount() > 0)
        return;
    drop(node);
}

void IdentifyScreen::drop(QTreeWidgetItem *chosen)
{
    // The answer number is read before the item is deleted.
    const int a = answerOf(chosen);
    QTreeWidgetItem *parent = chosen->parent();
    delete chosen;
    // Headings emptied by the deletion are deleted too, from the bottom up, until one still has
    // children or the top is reached.
    while (parent && parent->childCount() == 0) {
        QTreeWidgetItem *up = parent->parent();
        delete parent;
        parent = up;
    }

    // The first node in the all-questions tree with the same answer number is marked unchosen
    // again and made current. Focus moves to it, so Enter chooses it again.
    const auto it = std::find_if(m_allItems.begin(), m_allItems.end(),
                                 [a](const QTreeWidgetItem *item) { return answerOf(item) == a; });
    if (it != m_allItems.end()) {
        QTreeWidgetItem *node = *it;
        node->setData(0, StateIndexRole, -1);
        AllQuestionsTree->setFocus();
        AllQuestionsTree->setCurrentItem(node);
        AllQuestionsTree->scrollToItem(node);
        SelectedQuestions->clearSelection();
        SelectedQuestions->setCurrentItem(nullptr);
    }
    RefreshSpeciesList();
}

void IdentifyScreen::AllQuestionsTreeDblClick()
{
    QTreeWidgetItem *node = selectedNode(AllQuestionsTree);
    // Headings and top-level nodes do nothing on a double click.
    if (AllQuestionsTree->topLevelItemCount() == 0 || !node || node->childCount() > 0 || !node->parent())
        return;
    if (stateOf(node) == -1) {
        choose(node);
        return;
    }
    const int a = answerOf(node);
    // A chosen node is dropped through its copy in the chosen tree. Making the copy current also
    // selects it, because the tree uses single selection, which is what DeselectQuestionBtnClick
    // needs.
    for (QTreeWidgetItemIterator it(SelectedQuestions); *it; ++it) {
        if (answerOf(*it) == a) {
            SelectedQuestions->setCurrentItem(*it);
            DeselectQuestionBtnClick();
            return;
        }
    }
}

void IdentifyScreen::SelectedQuestionsDblClick()
{
    QTreeWidgetItem *node = selectedNode(SelectedQuestions);
    if (!node)
        return;
    if (node->childCount() == 0) {
        // Leaves carry state 1 or 2, so 3 - state swaps between them: 1 becomes 2 (red cross) and
        // 2 becomes 1 (green plus).
        const int state = 3 - stateOf(node);
        node->setData(0, StateIndexRole, state);
        if (state == 1 || state == 2)
            node->setIcon(0, QIcon(ImageList1[static_cast<size_t>(state)]));
    }
    // The filter runs again even when a heading was double-clicked.
    RefreshSpeciesList();
}

void IdentifyScreen::SpeedButton2Click()
{
    AllQuestionsTree->collapseAll();
}

void IdentifyScreen::SpeedButton3Click()
{
    AllQuestionsTree->expandAll();
}

void IdentifyScreen::AllQuestionsTreeCustomDraw(QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // Chosen nodes are drawn silver and italic, and stay silver when selected.
    if (index.data(StateIndexRole).toInt() != 1)
        return;
    const QColor silver(192, 192, 192);
    option.font.setItalic(true);
    option.palette.setColor(QPalette::Text, silver);
    option.palette.setColor(QPalette::HighlightedText, silver);
}

std::vector<ChosenAnswer> IdentifyScreen::chosenAnswers() const
{
    std::vector<ChosenAnswer> chosen;
    // Only leaves are answers: their answer numbers and states, in the chosen tree's order.
    for (QTreeWidgetItemIterator it(SelectedQuestions); *it; ++it)
        if ((*it)->childCount() == 0)
            chosen.push_back({answerOf(*it), stateOf(*it)});
    return chosen;
}

// ---- the filter and the result list ---------------------------------------------------

void IdentifyScreen::RefreshSpeciesList()
{
    // With tolerance 0 the plain filter gives 0 for each fitting taxon and -1 for the rest;
    // otherwise the tolerant filter gives counts of mismatches.
    const std::vector<ChosenAnswer> chosen = chosenAnswers();
    const int tolerance = ToleranceSpin->value();
    // Per taxon: its mismatches when listed, -1 when dropped.
    if (tolerance == 0) {
        const std::vector<char> fits = filterSpecies(m_key, chosen);
        m_mismatches.assign(fits.size(), 0);
        for (size_t t = 0; t < fits.size(); ++t)
            m_mismatches[t] = fits[t] ? 0 : -1;
    } else {
        m_mismatches = filterWithTolerance(m_key, chosen, tolerance);
    }

    const bool latin = cb_latnev->isChecked();
    // The listed taxa follow the order of the shown names. For mismatches [0, -1, 2] and order [2,
    // 0, 1], the list is [2, 0].
    const std::vector<int> &order = latin ? m_orderLatin : m_orderHun;
    std::vector<int> listed;
    listed.reserve(order.size());
    for (int t : order)
        if (static_cast<size_t>(t) < m_mismatches.size() && m_mismatches[static_cast<size_t>(t)] >= 0)
            listed.push_back(t);
    const int count = static_cast<int>(listed.size());

    m_rebuildingList = true;
    const QStringList &names = latin ? m_key.SpeciesList : m_key.SpeciesHunList;
    // The counts reach the model only when a tolerance lets taxa with mismatches stay on the list.
    if (tolerance == 0)
        m_speciesModel->setRows(names, std::move(listed));
    else
        m_speciesModel->setRows(names, std::move(listed), m_mismatches);
    m_rebuildingList = false;
    // The empty-list text shows only when the key has taxa, so an empty key shows a blank list.
    SpeciesListBox->setEmptyText(m_key.taxonCount() > 0 ? QStringLiteral("Nincs a válaszoknak megfelelő faj")
                                                        : QString());
    // The dropped list and the badges read m_mismatches and the new rows, so they are updated
    // after both.
    updateDroppedList();
    updateBestQuestions();

    // The shown taxon stays shown; when the answers exclude it (or it fits only with
    // mismatches), the panel says so.
    if (m_shownTaxon >= 0 && static_cast<size_t>(m_shownTaxon) < m_mismatches.size()) {
        // The lead tells whether the taxon was opened from the dropped list or has left the result
        // list.
        const int m = m_mismatches[static_cast<size_t>(m_shownTaxon)];
        if (m < 0)
            showReasons(m_shownTaxon, m_shownDropped ? QStringLiteral("Kiesett: ")
                                                     : QStringLiteral("Már nincs a találati listán: "));
        else if (m > 0)
            showReasons(m_shownTaxon, QStringLiteral("Eltérés: "));
        else
            showReasons(-1, QString());
    }

    CountLabel->setText(QString::number(count));
    // The heading shows whether the list is complete or narrowed.
    RxLabel4->setText(count == m_key.taxonCount() ? QStringLiteral("Teljes fajlista")
                                                  : QStringLiteral("Szűkített fajlista"));
}

void IdentifyScreen::updateDroppedList()
{
    std::vector<int> dropped;
    // With the dropped list hidden, its model holds no rows, so nothing is computed for it.
    if (DroppedBtn->isChecked()) {
        const std::vector<int> &order = cb_latnev->isChecked() ? m_orderLatin : m_orderHun;
        for (int t : order)
            if (static_cast<size_t>(t) < m_mismatches.size() && m_mismatches[static_cast<size_t>(t)] < 0)
                dropped.push_back(t);
    }
    m_rebuildingList = true;
    m_droppedModel->setRows(cb_latnev->isChecked() ? m_key.SpeciesList : m_key.SpeciesHunList, std::move(dropped));
    m_rebuildingList = false;
}

void IdentifyScreen::updateBestQuestions()
{
    std::vector<int> ranks(m_key.nodes.size(), 0);
    if (BestQuestionsBtn->isChecked()) {
        // Ranks count from 1 in the order bestQuestions returns them, over the taxa listed now;
        // nodes outside the result keep 0.
        const std::vector<RankedQuestion> best = bestQuestions(m_key, m_speciesModel->taxa(), chosenAnswers());
        for (size_t i = 0; i < best.size(); ++i)
            ranks[static_cast<size_t>(best[i].node)] = static_cast<int>(i) + 1;
    }
    // An unchanged ranking returns here, so a refresh that moves no badge does not resize or
    // scroll the tree.
    if (ranks == m_bestRank)
        return;
    m_bestRank = std::move(ranks);
    // The badges widen the column.
    AllQuestionsTree->header()->resizeSections(QHeaderView::ResizeToContents);
    AllQuestionsTree->viewport()->update();
    // The best question is of no help out of sight: it is scrolled into view (its group
    // opened), unless the search has it hidden.
    const auto first = std::find(m_bestRank.begin(), m_bestRank.end(), 1);
    if (first != m_bestRank.end()) {
        QTreeWidgetItem *item = m_allItems[static_cast<size_t>(first - m_bestRank.begin())];
        // Its options too, as far as the tree's height allows.
        if (!item->isHidden()) {
            // The last option is scrolled to first and the question itself after it. The question
            // is then visible with as many of its options below it as the tree's height allows.
            if (item->childCount() > 0)
                AllQuestionsTree->scrollToItem(item->child(item->childCount() - 1), QAbstractItemView::EnsureVisible);
            AllQuestionsTree->scrollToItem(item, QAbstractItemView::EnsureVisible);
        }
    }
}

int IdentifyScreen::bestQuestionRank(int node) const
{
    // A node index outside the ranks gives 0, so no badge is drawn for it.
    return node >= 0 && static_cast<size_t>(node) < m_bestRank.size() ? m_bestRank[static_cast<size_t>(node)] : 0;
}

QString IdentifyScreen::detailsReason() const
{
    // Empty while the reason line is hidden, even if the label still holds text.
    return l_reason->isHidden() ? QString() : l_reason->text();
}

void IdentifyScreen::showReasons(int taxon, const QString &lead)
{
    // A taxon out of range hides and empties the reason line.
    if (taxon < 0 || static_cast<size_t>(taxon) >= m_key.AttrList.size()) {
        l_reason->clear();
        l_reason->hide();
        return;
    }
    const std::vector<ChosenAnswer> chosen = chosenAnswers();
    QStringList lines;
    // One sentence for each answer the taxon fails, joined with "; "; the tooltip carries the
    // whole text when the label cuts it.
    for (const Exclusion &e : exclusions(m_key.AttrList[static_cast<size_t>(taxon)], chosen))
        lines << describeExclusion(m_key, e);
    l_reason->setText(lead + lines.join(QStringLiteral("; ")));
    l_reason->setToolTip(l_reason->text());
    l_reason->show();
    // The description ends above the reason line while that shows, so the panel is laid out again.
    Panel8Resize();
}

void IdentifyScreen::BestQuestionsBtnClick()
{
    updateBestQuestions();
}

void IdentifyScreen::NewIdentificationBtnClick()
{
    // As if every chosen answer were dropped: the all-questions tree has no chosen node
    // left and the filter runs once.
    if (m_lastHintNode)
        cancelGraphicHint();
    // The chosen tree is emptied and every node of the all-questions tree unmarked; the filter
    // then runs only once.
    SelectedQuestions->clear();
    for (QTreeWidgetItem *item : m_allItems)
        item->setData(0, StateIndexRole, -1);
    AllQuestionsTree->viewport()->update();
    RefreshSpeciesList();
}

void IdentifyScreen::DroppedBtnClick()
{
    const bool dropped = DroppedBtn->isChecked();
    updateDroppedList();
    // Both lists share one geometry through Panel5Resize, so one simply replaces the other.
    DroppedListBox->setVisible(dropped);
    SpeciesListBox->setVisible(!dropped);
    Panel5Resize();
}

void IdentifyScreen::ToleranceSpinChange()
{
    RefreshSpeciesList();
}

void IdentifyScreen::DroppedListBoxClick()
{
    const QModelIndex current = DroppedListBox->currentIndex();
    // A current row that is not selected, as after the list was emptied, shows nothing.
    if (!current.isValid() || !DroppedListBox->selectionModel()->isSelected(current))
        return;
    const int t = m_droppedModel->taxonAt(current.row());
    // When a result row was selected, clearing that selection runs SpeciesListBoxClick, whose
    // clearDetails resets m_shownDropped. The flag is therefore set only after showDetails.
    SpeciesListBox->clearSelection();
    showDetails(t);
    m_shownDropped = true;
    showReasons(t, QStringLiteral("Kiesett: "));
}

void IdentifyScreen::cb_withPicsClick()
{
    // The shared delegate changes for both lists, but only the result list is repainted here.
    m_speciesDelegate->setThumbnails(cb_withPics->isChecked());
    SpeciesListBox->viewport()->update();
}

void IdentifyScreen::cb_latnevClick()
{
    // The other language's names need a different order, so the list is rebuilt.
    RefreshSpeciesList();
}

void IdentifyScreen::SpeciesListBoxDrawItem(QPainter *painter, const QStyleOptionViewItem &option,
                                            const QModelIndex &index) const
{
    const QRect r = option.rect;
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    const QPalette &pal = option.palette;

    painter->save();
    QColor background = selected ? pal.color(QPalette::Highlight) : pal.color(QPalette::Base);
    // Odd rows that are not selected take the tooltip background, so the rows alternate.
    if (index.row() % 2 == 1 && !selected)
        background = pal.color(QPalette::ToolTipBase);
    painter->fillRect(r, background);
    const QColor ink = selected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text);
    painter->setPen(QPen(ink, 1, Qt::DotLine));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(r.adjusted(0, 0, -1, -1));

    const QFont bold = boldFont(option.font);
    const QFontMetrics fm(bold);
    painter->setFont(bold);
    painter->setPen(ink);
    const QRect nameRect(r.left() + 5, r.top() + 1, r.width() - 6, fm.height());
    // The name is bold and elided at the right, one font height tall, at the top of the row.
    painter->drawText(nameRect, Qt::AlignLeft | Qt::AlignTop,
                      fm.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, nameRect.width()));

    const int t = index.data(SpeciesListModel::TaxonRole).toInt();
    if (t >= 0 && static_cast<size_t>(t) < m_key.JPEGImageList1.size()) {
        try {
            const Thumbnail &thumb = m_key.JPEGImageList1[static_cast<size_t>(t)];
            // The thumbnail goes below the name, 4 pixels under the text. When the fitting yields
            // no box, the row keeps only its text.
            const auto box = pictures::fitIntoThumbnailBox(thumb.size(),
                                                           QPoint(r.left() + 5, r.top() + fm.height() + 4));
            if (box) {
                // Decoding and scaling a photo costs more than drawing it, and rows are drawn
                // again at every scroll: the scaled pictures of recent rows are kept.
                const QRect target = box->toRect();
                const QImage *cached = m_scaledThumbnails.object(t);
                QImage scaled = cached ? *cached : QImage();
                // A cached picture is reused only at the exact target size. When the rows' size
                // changes, the picture is decoded and scaled again and replaces the cached one.
                if (scaled.size() != target.size()) {
                    scaled = thumb.image(target.size()).scaled(target.size(), Qt::IgnoreAspectRatio,
                                                               Qt::SmoothTransformation);
                    // The cost is the picture's size in kilobytes, and at least 1, so small
                    // pictures still count against the cache's limit.
                    const qsizetype kb = std::max<qsizetype>(1, scaled.sizeInBytes() / 1024);
                    m_scaledThumbnails.insert(t, new QImage(scaled), kb);
                }
                painter->drawImage(target, scaled);
            }
        } catch (...) {
            // A thumbnail that cannot be drawn leaves the row with its text only.
        }
    }
    painter->restore();
}

void IdentifyScreen::onResultSelectionChanged()
{
    // Selections that come from rebuilding the model show nothing.
    if (m_rebuildingList)
        return;
    // A selection made by a mouse press is marked, so the click that follows does not show the
    // taxon a second time.
    if (m_listPressed)
        m_changedByPress = true;
    SpeciesListBoxClick();
}

void IdentifyScreen::onResultClicked()
{
    // A click that made the row current has shown it already; a click on the shown row
    // shows it afresh, from its first photo.
    if (m_changedByPress) {
        m_changedByPress = false;
        return;
    }
    SpeciesListBoxClick();
}

// ---- the details of a taxon -----------------------------------------------------------

void IdentifyScreen::clearDetails()
{
    // Everything is hidden and m_shownTaxon becomes -1, so RefreshSpeciesList writes no reasons
    // until a taxon is shown again.
    Image2->hide();
    l_latnev->hide();
    l_hunnev->hide();
    TaxonDesc->hide();
    l_reason->hide();
    m_shownDropped = false;
    // The photo buttons act on the shown taxon only: its old photos go before anything
    // else can fail.
    m_photos.clear();
    m_photoIndex = -1;
    previmagebtn->setEnabled(false);
    NextImageBtn->setEnabled(false);
    m_shownTaxon = -1;
    Button1->setToolTip(QString());
    Button1->setEnabled(false);
}

void IdentifyScreen::SpeciesListBoxClick()
{
    clearDetails();
    const QModelIndex current = SpeciesListBox->currentIndex();
    const bool selected = current.isValid() && SpeciesListBox->selectionModel()->isSelected(current);
    // No selected row leaves the panel empty.
    if (!selected)
        return;

    const int t = m_speciesModel->taxonAt(current.row());
    showDetails(t);
    // A listed taxon with mismatches gets its reasons; a taxon that fits exactly leaves the reason
    // line hidden.
    const int m = static_cast<size_t>(t) < m_mismatches.size() ? m_mismatches[static_cast<size_t>(t)] : 0;
    if (m > 0)
        showReasons(t, QStringLiteral("Eltérés: "));
}

void IdentifyScreen::showDetails(int t)
{
    Image2->hide();
    l_latnev->hide();
    l_hunnev->hide();
    TaxonDesc->hide();
    l_reason->hide();
    m_photos.clear();
    m_photoIndex = -1;
    previmagebtn->setEnabled(false);
    NextImageBtn->setEnabled(false);
    const auto ti = static_cast<size_t>(t);
    // The photo source is given the taxon's id from Fajok, and 0 when the index is out of range.
    const int id = ti < m_key.Fajok.size() ? m_key.Fajok[ti] : 0;
    m_shownTaxon = t;

    m_shownPicture.clear();
    // The first photo is decoded at the photo box's size, and its bytes are kept so
    // redecodeShownPicture can decode it larger later.
    const QImage thumb = ti < m_key.JPEGImageList1.size() ? m_key.JPEGImageList1[ti].image(photoBox()) : QImage();
    if (thumb.width() > 0) {
        Image2->setImage(thumb);
        m_shownPicture = m_key.JPEGImageList1[ti].jpeg();
    } else {
        Image2->clear();
    }

    l_latnev->setText(m_key.SpeciesList.value(t));

    // Photos come from the source when one is set. Otherwise the only photo is the thumbnail's
    // bytes, if it has any.
    if (m_photoSource) {
        m_photos = m_photoSource(id);
    } else if (ti < m_key.JPEGImageList1.size() && !m_key.JPEGImageList1[ti].isEmpty()) {
        m_photos = {m_key.JPEGImageList1[ti].jpeg()};
    }
    m_photoIndex = m_photos.empty() ? -1 : 0;
    // Stepping makes sense only with two or more photos.
    const bool several = m_photos.size() >= 2;
    previmagebtn->setEnabled(several);
    NextImageBtn->setEnabled(several);

    l_hunnev->setText(m_key.SpeciesHunList.value(t));
    const QString link = m_key.LinkList.value(t);
    Button1->setToolTip(link);
    Button1->setEnabled(!link.isEmpty());

    TaxonDesc->setPlainText(m_key.DescList.value(t));
    // The description shows only when it holds more than whitespace.
    TaxonDesc->setVisible(!TaxonDesc->toPlainText().trimmed().isEmpty());

    for (QLabel *l : {l_latnev, l_hunnev})
        l->adjustSize();
    Panel8Resize();
    Image2->setCursor(m_photos.empty() ? Qt::ArrowCursor : Qt::PointingHandCursor);
    Image2->show();
    l_latnev->show();
    l_hunnev->show();
}

void IdentifyScreen::Image2Click()
{
    // With no taxon or no photos, a click does nothing; otherwise the photos open at the one
    // shown, or at the first.
    if (m_shownTaxon < 0 || m_photos.empty())
        return;
    // The photo window is made on the first click and reused after that.
    if (!m_photoWindow)
        m_photoWindow = new PhotoWindow(this);
    m_photoWindow->setPhotos(m_photos, std::max(0, m_photoIndex), m_key.SpeciesList.value(m_shownTaxon));
    m_photoWindow->show();
    m_photoWindow->raise();
    m_photoWindow->activateWindow();
}

QSize IdentifyScreen::photoBox() const
{
    // Before the panel has its size a picture is decoded small, and afresh once it grows.
    return Image2->size().expandedTo(QSize(1, 1));
}

void IdentifyScreen::showPhoto(int index)
{
    Image2->clear();
    m_shownPicture.clear();
    // Callers keep the index within m_photos.
    const QByteArray &bytes = m_photos[static_cast<size_t>(index)];
    // An empty photo field holds no picture, as an empty hint picture field does.
    if (bytes.isEmpty())
        return;
    try {
        // A picture that fails to decode is reported in a dialog and leaves the box empty.
        Image2->setImage(pictures::decodeJpeg(bytes, pictures::Colours::Full, photoBox()));
        m_shownPicture = bytes;
    } catch (const std::exception &e) {
        dialogs().error(QString::fromLocal8Bit(e.what()));
    }
}

void IdentifyScreen::redecodeShownPicture()
{
    // Decoded for the box it had; a larger box needs more of the picture.
    if (m_shownPicture.isEmpty() || Image2->image().isNull())
        return;
    try {
        // The picture can be decoded at eighths of its size. At the scale the current box needs,
        // its width is ceil(width × eighths / 8). For a 1600-pixel photo at 2 eighths that is 400
        // pixels, so a 200-pixel image is decoded again.
        const QSize declared = pictures::jpegSize(m_shownPicture);
        const int eighths = pictures::dctScaleEighths(declared, photoBox(), pictures::Fit::Inside);
        if ((qint64(declared.width()) * eighths + 7) / 8 > Image2->image().width())
            Image2->setImage(pictures::decodeJpeg(m_shownPicture, pictures::Colours::Full, photoBox()));
    } catch (...) {
        // It decoded before; should it fail now, the smaller picture stays.
    }
}

void IdentifyScreen::NextImageBtnClick()
{
    if (m_photos.empty())
        return;
    // Stepping stops at the last photo rather than wrapping round, and the photo is shown again
    // even then.
    if (static_cast<size_t>(m_photoIndex + 1) < m_photos.size())
        ++m_photoIndex;
    showPhoto(m_photoIndex);
}

void IdentifyScreen::previmagebtnClick()
{
    if (m_photos.empty())
        return;
    // Stops at the first photo.
    if (m_photoIndex > 0)
        --m_photoIndex;
    showPhoto(m_photoIndex);
}

void IdentifyScreen::Button1Click()
{
    // The link is kept in the button's tooltip; fromUserInput also accepts a link without a
    // scheme.
    QDesktopServices::openUrl(QUrl::fromUserInput(Button1->toolTip()));
}

// ---- layout -----------------------------------------------------------------------------

void IdentifyScreen::Panel5Resize()
{
    const int top = SpeciesListBox->y();
    // The finder keeps a 4-pixel margin each side and 5 at the bottom; the editor keeps 1.
    if (m_arrangement == Arrangement::Finder)
        SpeciesListBox->resize(Panel5->width() - 8, Panel5->height() - top - 5);
    else
        SpeciesListBox->resize(Panel5->width() - 2, Panel5->height() - top - 1);
    // The dropped list copies the result list's geometry, so switching lists keeps the same place.
    DroppedListBox->setGeometry(SpeciesListBox->geometry());
}

void IdentifyScreen::Panel8Resize()
{
    // The photo is a square the panel's height less 10 on a side, placed 40 pixels from the right
    // edge, where the stepping buttons stand. At 700 x 131 the side is 121, the photo starts at
    // 539 and the buttons at 665.
    const int side = Panel8->height() - 10;
    Image2->setGeometry(Panel8->width() - side - 40, 5, side, side);
    // The box may just have grown, so the shown photo may need decoding at a larger scale.
    redecodeShownPicture();
    previmagebtn->move(Panel8->width() - 35, previmagebtn->y());
    NextImageBtn->move(previmagebtn->x(), NextImageBtn->y());
    // The names end before the photo rather than run under it.
    const int nameWidth = std::max(0, Image2->x() - 16);
    for (QLabel *l : {l_latnev, l_hunnev})
        l->resize(std::min(l->sizeHint().width(), nameWidth), l->sizeHint().height());
    // The reason line takes the names' width and the rest of the panel's height below y = 95.
    l_reason->resize(nameWidth, std::max(0, Panel8->height() - l_reason->y() - 2));
    // The description fills the room right of the link button, above the reason line
    // while that shows.
    const int descLeft = Button1->geometry().right() + 8;
    const int descTop = Button1->y() - 6;
    const int descBottom = l_reason->isVisible() ? l_reason->y() - 3 : Panel8->height() - 4;
    TaxonDesc->setGeometry(descLeft, descTop, std::max(0, Image2->x() - 8 - descLeft),
                           std::max(0, descBottom - descTop));
}

void IdentifyScreen::Panel9Resize()
{
    // Each tree gets half of the width less 67. At 800 pixels, w = 366: the left tree ends at 373,
    // the buttons stand at 376 to 415, and the right tree starts at 420.
    const int height = Panel9->height() - AllQuestionsTree->y() - 5;
    const int w = (Panel9->width() - 67) / 2;
    AllQuestionsTree->resize(w, height);
    SelectedQuestions->setGeometry(w + 54, SelectedQuestions->y(), w, height);
    SelectQuestionBtn->move(w + 10, SelectQuestionBtn->y());
    DeselectQuestionBtn->move(w + 10, DeselectQuestionBtn->y());
    // The heading stays over its tree in both programs.
    RxLabel6->move(SelectedQuestions->x(), RxLabel6->y());
    const int searchLeft = AllQuestionsLabel->geometry().right() + 10;
    // The search box runs from 10 pixels after the heading to the left tree's right edge, at least
    // 60 wide and as tall as the room above the tree.
    QuestionSearch->setGeometry(searchLeft, 1, std::max(60, AllQuestionsTree->geometry().right() - searchLeft + 1),
                                AllQuestionsTree->y() - 2);
}

// ---- the search in the all-questions tree ---------------------------------------------

void IdentifyScreen::resetQuestionSearch()
{
    // Blocked so that emptying the box does not run QuestionSearchChange on items that are being
    // replaced.
    const QSignalBlocker block(QuestionSearch);
    QuestionSearch->clear();
    m_expandedBeforeSearch.clear();
    AllQuestionsTree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
}

void IdentifyScreen::QuestionSearchChange()
{
    // shown is indexed by node, like m_allItems.
    const std::vector<char> shown = m_search.shown(QuestionSearch->text());
    const bool searching = !QuestionSearch->text().trimmed().isEmpty();
    // The tree as it was before the search is kept, and given back when the box empties.
    if (searching && m_expandedBeforeSearch.empty()) {
        m_expandedBeforeSearch.assign(m_allItems.size(), 0);
        for (size_t i = 0; i < m_allItems.size(); ++i)
            m_expandedBeforeSearch[i] = m_allItems[i]->isExpanded();
    }
    // Fitting the column to its contents asks every row for its size at each layout, which
    // takes far longer than the search on a key of thousands of options. From the first
    // search on, the column keeps the width that fits the whole tree (and so any part of
    // it) until the next key.
    QHeaderView *header = AllQuestionsTree->header();
    if (searching && header->sectionResizeMode(0) == QHeaderView::ResizeToContents) {
        const int width = header->sectionSize(0);
        header->setSectionResizeMode(0, QHeaderView::Interactive);
        header->resizeSection(0, width);
    }
    AllQuestionsTree->setUpdatesEnabled(false);
    // Only items whose hidden or expanded state differs are touched, with drawing off until the
    // end, since each change costs layout time.
    for (size_t i = 0; i < m_allItems.size() && i < shown.size(); ++i) {
        QTreeWidgetItem *item = m_allItems[i];
        const bool hide = !shown[i];
        if (item->isHidden() != hide)
            item->setHidden(hide);
        if (searching && !hide && item->childCount() > 0 && !item->isExpanded())
            item->setExpanded(true);
    }
    if (!searching && !m_expandedBeforeSearch.empty()) {
        for (size_t i = 0; i < m_allItems.size() && i < m_expandedBeforeSearch.size(); ++i)
            if (m_allItems[i]->isExpanded() != static_cast<bool>(m_expandedBeforeSearch[i]))
                m_allItems[i]->setExpanded(m_expandedBeforeSearch[i]);
        m_expandedBeforeSearch.clear();
    }
    AllQuestionsTree->setUpdatesEnabled(true);
    // The current node, when still visible, is brought into view under the new filter.
    if (QTreeWidgetItem *current = AllQuestionsTree->currentItem(); current && !current->isHidden())
        AllQuestionsTree->scrollToItem(current);
}

// ---- picture hints --------------------------------------------------------------------

QString IdentifyScreen::NodeHint(QTreeWidgetItem *tn) const
{
    if (!tn)
        return {};
    // A node's hint is found by the node index the item carries.
    return m_key.QuestionHintList.value(tn->data(0, NodeIndexRole).toInt());
}

bool IdentifyScreen::onNodeLabel(const QPoint &pos) const
{
    // Checks whether pos falls on the node's icon and text. The label's width comes from the
    // delegate's size hint, which includes any badge, measured from the cell's left.
    const QModelIndex index = AllQuestionsTree->indexAt(pos);
    if (!index.isValid())
        return false;
    const QRect cell = AllQuestionsTree->visualRect(index);
    QStyleOptionViewItem option;
    option.initFrom(AllQuestionsTree);
    option.font = AllQuestionsTree->font();
    option.fontMetrics = QFontMetrics(option.font);
    option.decorationSize = AllQuestionsTree->iconSize().isValid() ? AllQuestionsTree->iconSize() : QSize(16, 16);
    option.features = QStyleOptionViewItem::HasDisplay;
    option.rect = cell;
    const int labelWidth = AllQuestionsTree->itemDelegate()->sizeHint(option, index).width();
    return pos.x() >= cell.left() && pos.x() < cell.left() + labelWidth && pos.y() >= cell.top() &&
           pos.y() <= cell.bottom();
}

QTreeWidgetItem *IdentifyScreen::rowNodeAt(const QPoint &pos) const
{
    // The column ends after the longest text, but the row goes on to the tree's right
    // edge, and all of it is the node's row.
    const QHeaderView *header = AllQuestionsTree->header();
    // x is clamped into the column, so a point past the text, out to the tree's right edge, still
    // finds the row's node.
    const int columnRight = header->sectionViewportPosition(0) + header->sectionSize(0) - 1;
    return AllQuestionsTree->itemAt(QPoint(std::min(pos.x(), columnRight), pos.y()));
}

void IdentifyScreen::AllQuestionsTreeMouseMove(const QPoint &pos)
{
    QTreeWidgetItem *tn = rowNodeAt(pos);
    // Moving within the same node leaves its hint alone.
    if (tn == m_lastHintNode)
        return;
    // The old hint goes before the tree's tooltip changes. The new one appears when the hint
    // filter next sees a tooltip event for the tree.
    cancelGraphicHint();
    if (tn && onNodeLabel(pos)) {
        m_lastHintNode = tn;
        AllQuestionsTree->setToolTip(NodeHint(tn));
    }
}

bool IdentifyScreen::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Resize:
        if (watched == Panel5)
            Panel5Resize();
        else if (watched == Panel8)
            Panel8Resize();
        else if (watched == Panel9)
            Panel9Resize();
        break;
    case QEvent::MouseMove:
        if (watched == AllQuestionsTree->viewport())
            AllQuestionsTreeMouseMove(static_cast<QMouseEvent *>(event)->position().toPoint());
        break;
    case QEvent::KeyPress: {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Enter chooses in the all-questions tree, Delete drops in the chosen tree, and Space
        // swaps a chosen leaf's state; these keys are used up here.
        if (watched == AllQuestionsTree && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            SelectQuestionBtnClick();
            return true;
        }
        if (watched == SelectedQuestions && key->key() == Qt::Key_Delete) {
            DeselectQuestionBtnClick();
            return true;
        }
        if (watched == SelectedQuestions && key->key() == Qt::Key_Space) {
            QTreeWidgetItem *node = selectedNode(SelectedQuestions);
            if (node && node->childCount() == 0)
                SelectedQuestionsDblClick();
            return true;
        }
        break;
    }
    case QEvent::MouseButtonPress:
        // A press on the result list is tracked for onResultSelectionChanged and onResultClicked,
        // so a click that selects a row shows it only once.
        if (watched == SpeciesListBox->viewport()) {
            m_listPressed = true;
            m_changedByPress = false;
        }
        break;
    case QEvent::MouseButtonRelease:
        if (watched == SpeciesListBox->viewport())
            m_listPressed = false;
        break;
    default:
        break;
    }
    // Every other event goes on as usual.
    return QWidget::eventFilter(watched, event);
}

} // namespace identify
