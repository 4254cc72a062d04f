/*
 * Shows a compiled help file that is opened only on first need: ensureLoaded registers it in a
 * private collection inside a temporary folder. From then on, pages(), pageUrl() and startPage()
 * look up page addresses through the engine, and HelpBrowser reads page and picture bytes through
 * the same engine. showContext picks a page for a context number and shows the window, and
 * syncContents keeps the contents tree on the page being shown. HelpKey is an application-wide
 * event filter that turns F1 into showContext.
 */
#include "common/gui/helpviewer.h"

#include "common/dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHelpContentWidget>
#include <QHelpEngine>
#include <QHelpFilterEngine>
#include <QKeyEvent>
#include <QShortcut>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>

namespace help {

QString contextPage(int context)
{
    return QStringLiteral("context-%1.html").arg(context);
}

void setHelpContext(QWidget *widget, int context)
{
    widget->setProperty(kContextProperty, context);
}

int helpContextOf(const QWidget *widget)
{
    // A property that is missing, not a number, or 0 or below is skipped, so the search goes on up
    // to the parent.
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        bool ok = false;
        const int context = w->property(kContextProperty).toInt(&ok);
        if (ok && context > 0)
            return context;
    }
    return 0;
}

// Reads the pages and pictures straight from the help file.
class HelpBrowser : public QTextBrowser {
public:
    // It holds a reference to the viewer's engine pointer: the browser is built before any engine
    // exists, and it sees the engine once ensureLoaded sets it.
    HelpBrowser(QHelpEngine *&engine, QWidget *parent) : QTextBrowser(parent), m_engine(engine)
    {
        setOpenExternalLinks(true);
    }
    QVariant loadResource(int type, const QUrl &url) override
    {
        if (m_engine && url.scheme() == u"qthelp")
            return m_engine->fileData(url);
        return QTextBrowser::loadResource(type, url);
    }

private:
    QHelpEngine *&m_engine;
};

HelpViewer::HelpViewer(QString qchFile, QWidget *parent)
    : QWidget(parent, Qt::Window), m_qchFile(std::move(qchFile))
{
    setObjectName(QStringLiteral("HelpViewer"));
    setWindowTitle(QStringLiteral("Súgó"));
    resize(860, 600);

    auto *bar = new QHBoxLayout;
    auto button = [&](QToolButton *&b, const char *name, const QString &text) {
        b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        bar->addWidget(b);
    };
    button(m_back, "helpBack", QStringLiteral("◀ Vissza"));
    button(m_forward, "helpForward", QStringLiteral("Előre ▶"));
    button(m_home, "helpHome", QStringLiteral("Tartalom"));
    bar->addStretch(1);

    auto *splitter = new QSplitter(this);
    m_contentsHolder = new QWidget(splitter);
    auto *holderLayout = new QVBoxLayout(m_contentsHolder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    m_browser = new HelpBrowser(m_engine, splitter);
    m_browser->setObjectName(QStringLiteral("helpBrowser"));
    splitter->addWidget(m_contentsHolder);
    splitter->addWidget(m_browser);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({230, 630});

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(splitter, 1);

    m_back->setEnabled(false);
    m_forward->setEnabled(false);
    connect(m_back, &QToolButton::clicked, m_browser, &QTextBrowser::backward);
    connect(m_forward, &QToolButton::clicked, m_browser, &QTextBrowser::forward);
    connect(m_browser, &QTextBrowser::backwardAvailable, m_back, &QToolButton::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, m_forward, &QToolButton::setEnabled);
    connect(m_home, &QToolButton::clicked, this, [this] {
        const QUrl start = startPage();
        if (start.isValid())
            m_browser->setSource(start);
    });
    connect(m_browser, &QTextBrowser::sourceChanged, this, &HelpViewer::syncContents);
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
}

HelpViewer::~HelpViewer()
{
    // The engine's database lives in the temporary folder: close it before the folder goes.
    delete m_engine;
    // Cleared because the browser, which reads this member through its reference, is destroyed
    // only later, with the other child widgets.
    m_engine = nullptr;
}

QTextBrowser *HelpViewer::browser() const
{
    return m_browser;
}

QHelpContentWidget *HelpViewer::contents() const
{
    return m_engine ? m_engine->contentWidget() : nullptr;
}

bool HelpViewer::ensureLoaded()
{
    // A failed attempt leaves m_loaded false, so each later call tries the file again.
    if (m_loaded)
        return true;
    if (!QFileInfo(m_qchFile).isFile())
        return false;
    const QString ns = QHelpEngineCore::namespaceName(m_qchFile);
    if (ns.isEmpty())
        return false;
    // A private collection per window: nothing is left behind, and a rebuilt help file is
    // always the one shown.
    auto dir = std::make_unique<QTemporaryDir>();
    if (!dir->isValid())
        return false;
    auto *engine = new QHelpEngine(dir->filePath(QStringLiteral("help.qhc")), this);
    engine->setReadOnly(false);
    engine->setUsesFilterEngine(true);
    // On failure the engine is deleted before dir goes out of scope and removes the folder holding
    // its database.
    if (!engine->setupData() || !engine->registerDocumentation(m_qchFile)) {
        delete engine;
        return false;
    }
    // m_collectionDir keeps the folder alive for as long as m_engine uses it.
    m_collectionDir = std::move(dir);
    m_engine = engine;
    m_namespace = ns;
    m_loaded = true;

    QHelpContentWidget *tree = engine->contentWidget();
    tree->setObjectName(QStringLiteral("helpContents"));
    tree->setHeaderHidden(true);
    // The contents tree exists only once there is an engine, so it joins the empty holder on the
    // first load.
    m_contentsHolder->layout()->addWidget(tree);
    connect(tree, &QHelpContentWidget::linkActivated, m_browser, [this](const QUrl &url) { m_browser->setSource(url); });
    // The tree is filled only when contentsCreated arrives; a page may already be showing by then,
    // so it is selected here.
    connect(engine->contentModel(), &QHelpContentModel::contentsCreated, this, [this] {
        m_engine->contentWidget()->expandAll();
        syncContents();
    });
    engine->contentModel()->createContents(engine->filterEngine()->activeFilter());
    return true;
}

QList<QUrl> HelpViewer::pages()
{
    if (!ensureLoaded())
        return {};
    // An empty filter name means no filter restricts the pages; only .html addresses are returned.
    return m_engine->files(m_namespace, QString(), QStringLiteral("html"));
}

QUrl HelpViewer::pageUrl(int context)
{
    // For example, context 70 matches the page whose file name is "context-70.html", in whatever
    // folder of the file it sits.
    const QString name = contextPage(context);
    for (const QUrl &url : pages())
        if (url.fileName() == name)
            return url;
    return {};
}

QUrl HelpViewer::startPage()
{
    // "index.html" when the file has one, else its first page in the order of the project.
    const QList<QUrl> all = pages();
    for (const QUrl &url : all)
        if (url.fileName() == u"index.html")
            return url;
    return all.isEmpty() ? QUrl() : all.first();
}

QByteArray HelpViewer::fileData(const QUrl &url)
{
    if (!ensureLoaded())
        return {};
    return m_engine->fileData(url);
}

bool HelpViewer::showContext(int context)
{
    if (!ensureLoaded()) {
        dialogs().error(QStringLiteral("A súgó nem nyitható meg: %1").arg(QDir::toNativeSeparators(m_qchFile)));
        return false;
    }
    // A context of 0 or below, or one with no page, falls back to the start page; when the file
    // has no pages at all, the window shows its previous page.
    QUrl url = context > 0 ? pageUrl(context) : QUrl();
    if (!url.isValid())
        url = startPage();
    if (url.isValid())
        m_browser->setSource(url);

    // Asked for from a modal dialog, the window must be modal itself, or it would be
    // shown but blocked by that dialog.
    QWidget *modal = QApplication::activeModalWidget();
    // Modality only changes while the window is hidden. A viewer opened from the main window and
    // then asked for from a dialog is hidden, made application-modal and shown again; if the
    // viewer itself is the modal widget, it goes back to non-modal.
    const Qt::WindowModality wanted = modal && modal != this ? Qt::ApplicationModal : Qt::NonModal;
    if (windowModality() != wanted) {
        hide();
        setWindowModality(wanted);
    }
    show();
    raise();
    activateWindow();
    return true;
}

void HelpViewer::syncContents()
{
    QHelpContentWidget *tree = contents();
    if (!tree)
        return;
    const QModelIndex index = tree->indexOf(m_browser->source());
    if (index.isValid())
        tree->setCurrentIndex(index);
}

// ------------------------------------------------------------------ F1

HelpKey::HelpKey(HelpViewer *viewer) : QObject(qApp), m_viewer(viewer) {}

int HelpKey::currentContext()
{
    QWidget *w = QApplication::focusWidget();
    if (!w)
        w = QApplication::activeWindow();
    return helpContextOf(w);
}

bool HelpKey::eventFilter(QObject *watched, QEvent *event)
{
    // m_viewer is a QPointer, so once the viewer has been deleted, F1 simply passes through.
    if (event->type() == QEvent::KeyPress && m_viewer) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Only a bare F1 is taken. Returning true consumes the key, so no widget sees it.
        if (key->key() == Qt::Key_F1 && key->modifiers() == Qt::NoModifier) {
            m_viewer->showContext(currentContext());
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

HelpKey *installHelpKey(HelpViewer *viewer)
{
    // One per application: a second main window (tests make many) takes F1 over.
    static QPointer<HelpKey> installed;
    // The earlier filter is removed and deleted; if the application already deleted it, the
    // QPointer is null and this step is skipped.
    if (installed) {
        qApp->removeEventFilter(installed);
        delete installed;
    }
    installed = new HelpKey(viewer);
    qApp->installEventFilter(installed);
    return installed;
}

} // namespace help
