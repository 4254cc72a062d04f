/*
 * Builds and runs the question page: a tree view over a QuestionTreeModel, its context menu,
 * expand and collapse buttons, export and import buttons, and a server list box shown only in one
 * mode. Each user action (insert, edit, delete, drag, check box) first changes the model and then
 * writes the change through a QuestionStore made from the page context's database connections.
 * When a write throws, storing reloads the tree from the database and passes the exception on.
 * Every action except the check box then flags the matrix for reload, and successful changes emit
 * treeChanged so other pages read the new rows.
 */
#include "editor/questions/questionpage.h"

#include "common/dialogs.h"
#include "common/gui/helpviewer.h"
#include "common/gui/waitcursor.h"
#include "db/utree_dm.h"
#include "editor/questions/kerdestree.h"
#include "editor/questions/questionglyphs.h"
#include "editor/questions/questionstore.h"
#include "editor/questions/treefile.h"
#include "editor/questions/utree_kerdes.h"
#include "editor/shell/pagecontext.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollBar>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

namespace editor {

QuestionPage::QuestionPage(PageContext &context, QWidget *parent) : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("TabSheet1"));
    help::setHelpContext(this, kHelpContext);

    m_model = new QuestionTreeModel(this);
    // A check box change goes straight to the database through KerdesTreeChecking.
    connect(m_model, &QuestionTreeModel::exportToggled, this, &QuestionPage::KerdesTreeChecking);

    KerdesTree = new KerdesTreeView(this);
    KerdesTree->setModel(m_model);
    // The menu items' enabled states follow the selection.
    connect(KerdesTree->selectionModel(), &QItemSelectionModel::selectionChanged, this, &QuestionPage::updatePopup);
    connect(KerdesTree, &KerdesTreeView::insertRequested, this, &QuestionPage::jkrds1Click);
    connect(KerdesTree, &KerdesTreeView::editRequested, this, &QuestionPage::Krdsszerkesztse1Click);
    connect(KerdesTree, &KerdesTreeView::deleteRequested, this, &QuestionPage::Krdstrlse1Click);
    connect(KerdesTree, &KerdesTreeView::nodeDropped, this, &QuestionPage::KerdesTreeDragDrop);
    connect(KerdesTree, &QWidget::customContextMenuRequested, this, &QuestionPage::showPopup);

    pm_kerdestree = new QMenu(this);
    pm_kerdestree->setObjectName(QStringLiteral("pm_kerdestree"));
    auto action = [this](const char *name, const QString &caption, const QKeySequence &key) {
        QAction *a = pm_kerdestree->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        // Shown as a reminder; the tree itself handles the keys.
        a->setShortcut(key);
        // With WidgetShortcut the keys act only while the menu itself has focus, so they do not
        // clash with the tree's own key handling.
        a->setShortcutContext(Qt::WidgetShortcut);
        return a;
    };
    jkrds1 = action("jkrds1", QStringLiteral("Új kérdés"), QKeySequence(Qt::Key_Insert));
    Krdsszerkesztse1 = action("Krdsszerkesztse1", QStringLiteral("Kérdés szerkesztése"), QKeySequence(Qt::Key_Return));
    Krdstrlse1 = action("Krdstrlse1", QStringLiteral("Kérdés törlése"), QKeySequence(Qt::Key_Delete));
    connect(jkrds1, &QAction::triggered, this, &QuestionPage::jkrds1Click);
    connect(Krdsszerkesztse1, &QAction::triggered, this, &QuestionPage::Krdsszerkesztse1Click);
    connect(Krdstrlse1, &QAction::triggered, this, &QuestionPage::Krdstrlse1Click);

    auto toolButton = [this](const char *name, const QIcon &icon, const QString &hint) {
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setIcon(icon);
        b->setIconSize(QSize(22, 22));
        b->setToolTip(hint);
        b->setAutoRaise(true);
        return b;
    };
    SpeedButton1 = toolButton("SpeedButton1", questionglyphs::expandAll(), QStringLiteral("Minden kérdéscsoport kibontása"));
    SpeedButton4 = toolButton("SpeedButton4", questionglyphs::collapseAll(), QStringLiteral("Minden kérdéscsoport bezárása"));
    connect(SpeedButton1, &QToolButton::clicked, this, &QuestionPage::FullExpand);
    connect(SpeedButton4, &QToolButton::clicked, this, &QuestionPage::FullCollapse);

    Button3 = new QPushButton(questionglyphs::exportTree(), QStringLiteral("Kérdésfa exportja"), this);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button4 = new QPushButton(questionglyphs::importTree(), QStringLiteral("Kérdésfa importja"), this);
    Button4->setObjectName(QStringLiteral("Button4"));
    Button4->setToolTip(QStringLiteral("Korábban rögzített kérdésfa beolvasása, jelenlegivel összefésülése"));
    connect(Button3, &QPushButton::clicked, this, &QuestionPage::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &QuestionPage::Button4Click);

    m_memoPanel = new QWidget(this);
    m_memoPanel->setObjectName(QStringLiteral("FajlistaPanel"));
    auto *memoLabel = new QLabel(QStringLiteral("A szerver fajlistája (azonosító=latin név, soronként)"), m_memoPanel);
    memoLabel->setWordWrap(true);
    FajlistaMemo = new QPlainTextEdit(m_memoPanel);
    FajlistaMemo->setObjectName(QStringLiteral("FajlistaMemo"));
    FajlistaMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    memoLabel->setBuddy(FajlistaMemo);
    auto *memoLayout = new QVBoxLayout(m_memoPanel);
    memoLayout->setContentsMargins(0, 0, 0, 0);
    memoLayout->addWidget(memoLabel);
    memoLayout->addWidget(FajlistaMemo, 1);
    // Only the server list mode of the web export reads the box.
    m_memoPanel->setVisible(false);

    auto *keys = new QLabel(QStringLiteral("Új kérdés: Insert  ·  Szerkesztés: Enter vagy Shift + dupla kattintás  ·  "
                                           "Törlés: Delete  ·  Áthelyezés: húzással"),
                            this);
    keys->setObjectName(QStringLiteral("KeysLabel"));
    keys->setWordWrap(true);
    QPalette muted = keys->palette();
    // The text takes the palette's disabled text colour for a muted look.
    muted.setColor(QPalette::WindowText, muted.color(QPalette::Disabled, QPalette::WindowText));
    keys->setPalette(muted);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(2);
    buttons->addWidget(SpeedButton1);
    buttons->addWidget(SpeedButton4);
    buttons->addStretch(1);
    buttons->addWidget(Button3);
    buttons->addSpacing(6);
    buttons->addWidget(Button4);

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("QuestionSplitter"));
    splitter->addWidget(KerdesTree);
    splitter->addWidget(m_memoPanel);
    // The tree gets three parts of any extra width for the box's one.
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);
    splitter->setChildrenCollapsible(false);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);
    layout->addLayout(buttons);
    layout->addWidget(splitter, 1);
    layout->addWidget(keys);

    // One editor dialog is made here and reused; each action calls Initialize before filling and
    // showing it.
    EditKerdesForm = new TEditKerdesForm(this);
    // Sets the menu's enabled states for the still-empty tree.
    updatePopup();
}

QuestionPage::~QuestionPage() = default;

QString QuestionPage::deleteQuestion(bool subtree)
{
    // The caller asks for the subtree wording when the node has children.
    return (subtree ? QStringLiteral("Valóban törli a kijelölt kérdés-részfát?")
                    : QStringLiteral("Valóban törli a kijelölt kérdést?")) +
           QStringLiteral(" Ez a folyamat nem visszafordítható!");
}

QString QuestionPage::matrixDataQuestion()
{
    return QStringLiteral("A törlendő kérdés(ek)hez tartozik kitöltött határozóadat! Mégis törli?");
}

QString QuestionPage::fileOpenError()
{
    return QStringLiteral("Hiba a file megnyitása közben!");
}

QString QuestionPage::fileWriteError()
{
    return QStringLiteral("Hiba a file írása közben! A file nem készült el.");
}

QString QuestionPage::groupMismatchError()
{
    return QStringLiteral("A csoportnév nem egyezik!");
}

QuestionStore QuestionPage::store() const
{
    TDM &dm = m_context.dm();
    // Each call builds a new QuestionStore from the data module's database and its read-only and
    // read-write transactions.
    return QuestionStore(dm.DB_Zuderirav, dm.Trans_readonly, dm.trans_readwrite);
}

template <typename Work> void QuestionPage::storing(Work &&work, bool reloadMatrix)
{
    // Any exception from work triggers a reload of the tree from the database and is then
    // rethrown, so the caller's error handling still runs.
    try {
        work();
    } catch (...) {
        reloadAfterFailure(reloadMatrix);
        throw;
    }
}

void QuestionPage::reloadAfterFailure(bool reloadMatrix)
{
    // The tree shows what the database holds: no node is left with an id that no row has,
    // for later children to be stored under.
    const KerdesNode *selected = KerdesTree->selectedNode();
    // The id is kept rather than the pointer, because the reload destroys every node; 0, held by
    // the top and by unsaved nodes, means nothing to reselect.
    const qint32 selectedId = selected ? selected->data.NodeId : 0;
    try {
        LoadQuestionTree();
        FullExpand();
        // With selectedId 0 the loop condition ends the search at once.
        for (KerdesNode *n = m_model->top(); n && selectedId != 0; n = n->nextPreorder())
            if (n->data.NodeId == selectedId) {
                KerdesTree->selectNode(n);
                break;
            }
    } catch (...) {
        // The error that brought us here is the one to show.
    }
    if (reloadMatrix)
        m_context.setReloadMatrixNeeded(true);
}

void QuestionPage::LoadQuestionTree()
{
    // The server list box is visible exactly when the data module's PU flag is set.
    m_memoPanel->setVisible(m_context.dm().PU);
    if (!m_context.hasGroup()) {
        // Without a group the model is emptied and the view shows nothing.
        m_model->resetTree(nullptr);
    } else {
        WaitCursor wait;
        // rebuild leaves the tree empty if loading throws; the wait cursor lasts until the end of
        // this block.
        m_model->rebuild([this] { return store().loadTree(m_context.groupId(), m_context.groupName()); });
    }
    updatePopup();
    emit treeChanged();
}

void QuestionPage::FullExpand()
{
    KerdesTree->expandAll();
}

void QuestionPage::FullCollapse()
{
    KerdesTree->collapseAll();
}

void QuestionPage::ReOrderNodes()
{
    // Does nothing without a tree; otherwise the whole tree from the top is handed to the store.
    if (KerdesNode *top = m_model->top())
        store().reorderNodes(*top);
}

void QuestionPage::ModifyQuestion(KerdesNode &node)
{
    QuestionStore::Contents contents;
    contents.text = EditKerdesForm->E_kerdes->text();
    contents.hint = EditKerdesForm->M_hint->toPlainText();
    // The picture goes into contents only when the dialog reports it changed; otherwise that field
    // is left unset.
    if (EditKerdesForm->HintPicChanged)
        contents.picture = EditKerdesForm->pictureBytes();
    store().modifyQuestion(node, contents);
}

void QuestionPage::jkrds1Click()
{
    KerdesNode *top = m_model->top();
    if (!top)
        return;
    EditKerdesForm->Initialize();
    if (EditKerdesForm->exec() == QDialog::Accepted) {
        KerdesNode *selected = KerdesTree->selectedNode();
        // The new question goes under the selected node, or under the top node when nothing is
        // selected.
        KerdesNode *parent = selected ? selected : top;
        TKerdesNodeData d;
        d.NodeText = cutNodeText(EditKerdesForm->E_kerdes->text());
        // A new question starts checked for export.
        d.NodeExport = true;
        // The node appears in the view with NodeId 0 until insertQuestion returns its id.
        KerdesNode *node = m_model->appendChild(parent, std::move(d));

        // The parent at the top of the view with its new child below it.
        if (selected)
            KerdesTree->expandRecursively(m_model->indexOf(selected));
        else
            KerdesTree->expandAll();
        // The parent is scrolled to the top first; processEvents lets the view lay out the newly
        // expanded rows before the second scroll, and excluding user input keeps clicks from
        // running in between.
        KerdesTree->scrollTo(m_model->indexOf(parent), QAbstractItemView::PositionAtTop);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        KerdesTree->scrollTo(m_model->indexOf(node), QAbstractItemView::EnsureVisible);

        storing([&] {
            // Steps in order: insert the row, write the whole tree's order, give the node its id,
            // then store its text, hint and picture. If any step throws, storing reloads the tree,
            // which replaces the node added above.
            const qint32 id = store().insertQuestion(m_context.groupId(), EditKerdesForm->E_kerdes->text());
            ReOrderNodes();
            node->data.NodeId = id;
            ModifyQuestion(*node);
        });
        emit treeChanged();
    }
    // The matrix is flagged even when the dialog was cancelled.
    m_context.setReloadMatrixNeeded(true);
}

void QuestionPage::Krdsszerkesztse1Click()
{
    KerdesNode *node = KerdesTree->selectedNode();
    // The top node and nodes not yet stored (id 0) cannot be edited.
    if (!node || node->data.NodeId == 0)
        return;
    EditKerdesForm->Initialize();
    EditKerdesForm->E_kerdes->setText(node->data.NodeText);
    const QuestionStore s = store();
    EditKerdesForm->M_hint->setPlainText(s.hint(m_context.groupId(), node->data.NodeId));
    // false means the stored picture could not be read; the dialog still opens after the error.
    if (!EditKerdesForm->setPictureBytes(s.hintPicture(node->data.NodeId)))
        dialogs().error(QStringLiteral("A kérdéshez tárolt kép nem olvasható, ezért nem látható. "
                                       "Új kép betöltésével vagy a kép törlésével cserélhető."));
    if (EditKerdesForm->exec() == QDialog::Accepted) {
        // The node keeps at most kMaxNodeText characters of the text.
        node->data.NodeText = cutNodeText(EditKerdesForm->E_kerdes->text());
        KerdesTree->expandRecursively(m_model->indexOf(node));
        storing([&] { ModifyQuestion(*node); });
        // Reached only when storing succeeded, so the view redraws the text that was stored.
        m_model->nodeChanged(node);
        emit treeChanged();
    }
    m_context.setReloadMatrixNeeded(true);
}

void QuestionPage::Krdstrlse1Click()
{
    KerdesNode *node = KerdesTree->selectedNode();
    // The top node and nodes not yet stored (id 0) cannot be deleted.
    if (!node || node->data.NodeId == 0)
        return;
    if (dialogs().confirm(deleteQuestion(node->hasChildren()))) {
        const QuestionStore s = store();
        // A second confirmation is asked only when the subtree has filled matrix data; declining
        // it changes nothing.
        if (s.hasMatrixData(m_context.groupId(), *node) && !dialogs().confirm(matrixDataQuestion()))
            return;
        // The database is changed before the model: if the delete throws, the tree is reloaded and
        // removeNode is skipped.
        storing([&] { s.deleteSubtree(m_context.groupId(), *node); });
        m_model->removeNode(node);
        emit treeChanged();
    }
    m_context.setReloadMatrixNeeded(true);
}

void QuestionPage::KerdesTreeChecking(KerdesNode *node)
{
    // The flag of this node only; the grid keeps showing the flags of its last load.
    storing([&] { store().setExport(node->data.NodeId, node->data.NodeExport); }, false);
}

void QuestionPage::KerdesTreeDragDrop()
{
    // Writes the tree's current order to the database.
    storing([&] { ReOrderNodes(); });
    m_context.setReloadMatrixNeeded(true);
    emit treeChanged();
}

void QuestionPage::Button3Click()
{
    ExportKerdestree();
}

void QuestionPage::Button4Click()
{
    ImportKerdestree();
}

void QuestionPage::ExportKerdestree()
{
    KerdesNode *top = m_model->top();
    if (!top)
        return;
    FileQuestion q;
    q.title = QStringLiteral("Válassza ki a mentendő file-t!");
    q.filter = QStringLiteral("Szöveg file-ok (*.txt)");
    q.defaultExtension = QStringLiteral("txt");
    const QString path = dialogs().saveFile(q);
    if (path.isEmpty())
        return;
    // Written beside the old file and put in its place only when complete: a failed write
    // never leaves an existing file half overwritten.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        dialogs().error(fileOpenError());
        return;
    }
    FullExpand();
    // A failed writeTree or a failed commit both discard the new file without touching an existing
    // one.
    if (!treefile::writeTree(file, *top) || !file.commit()) {
        file.cancelWriting();
        dialogs().error(fileWriteError());
        return;
    }
    dialogs().information(QStringLiteral("Kész!"));
}

void QuestionPage::ImportKerdestree()
{
    KerdesNode *top = m_model->top();
    if (!top)
        return;
    FileQuestion q;
    q.title = QStringLiteral("Kérdésfa importja");
    q.filter = QStringLiteral("Szöveg file-ok (*.txt)");
    q.defaultExtension = QStringLiteral("txt");
    const QString path = dialogs().openFile(q);
    if (path.isEmpty())
        return;
    // nullopt means the file could not be read.
    const std::optional<QStringList> lines = treefile::readLines(path);
    if (!lines) {
        dialogs().error(fileOpenError());
        return;
    }
    // The file must name the currently shown group.
    if (!treefile::namesGroup(*lines, m_context.groupName())) {
        dialogs().error(groupMismatchError());
        return;
    }
    const std::vector<treefile::Entry> entries = treefile::entries(*lines);
    // Every entry is checked before any change, so a rejected file leaves the tree as it was.
    if (const auto problem = treefile::firstUnstorable(entries)) {
        dialogs().error(treefile::unstorableMessage(*problem));
        return;
    }
    WaitCursor wait;
    // The model changes first; storeNew then writes the new nodes and ReOrderNodes their
    // positions. If either throws, the reload drops whatever was merged but not stored.
    treefile::merge(*m_model, entries);
    storing([&] {
        store().storeNew(*top, m_context.groupId());
        ReOrderNodes();
    });
    m_context.setReloadMatrixNeeded(true);
    emit treeChanged();
}

void QuestionPage::updatePopup()
{
    const KerdesNode *node = KerdesTree->selectedNode();
    // The top node is not a question, so edit and delete stay off for it; a new question needs
    // only a tree.
    const bool question = node && !node->isTop();
    jkrds1->setEnabled(m_model->top() != nullptr);
    Krdsszerkesztse1->setEnabled(question);
    Krdstrlse1->setEnabled(question);
}

void QuestionPage::showPopup(const QPoint &pos)
{
    // Refreshed right before showing, so the enabled states match the current tree and selection.
    updatePopup();
    // The request's position is in viewport coordinates, hence the mapping from the viewport to
    // the screen.
    pm_kerdestree->popup(KerdesTree->viewport()->mapToGlobal(pos));
}

} // namespace editor
