/*
 * Replaces the program's tooltips. An application-wide event filter catches each tooltip event and
 * finds the widget's hint text, from a header section, an item view cell, a tab or the widget's
 * own tooltip. It hands that text, with a way to fetch hint pictures, to one shared hint window.
 * The window reads optional <PIC>n</PIC> markup, sizes itself either for text alone or for a
 * framed picture with text beside it, keeps itself on the screen and paints both forms. The
 * globals g_window and g_filter hold the single window and filter. The filter remembers which
 * widget and text the visible hint belongs to, so a repeated tooltip does not move it, and a
 * single-shot timer hides the hint after ten seconds.
 */
#include "identify/screen/graphichintwindow.h"

#include "common/fitting.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTabBar>
#include <QTextDocumentFragment>
#include <QTimer>

#include <algorithm>

namespace identify {

namespace {

// The hint hides itself after ten seconds, and it opens 2 pixels right of and 16 below the
// pointer, so it does not cover what the pointer is on.
constexpr int kHideAfterMs = 10000;
const QPoint kOffsetFromPointer(2, 16);

// Sets the referenced flag for as long as the object lives and clears it in the destructor.
// ActivateHint uses it so FActivating is true exactly while that call runs, however the call ends.
class FlagWhileAlive {
public:
    explicit FlagWhileAlive(bool &flag) : m_flag(flag) { m_flag = true; }
    ~FlagWhileAlive() { m_flag = false; }

private:
    bool &m_flag;
};

} // namespace

// A frameless top-level tooltip window that takes no focus and is shown without activation. The
// window the user works in therefore keeps its keyboard focus while a hint appears.
TGraphicHintWindow::TGraphicHintWindow(QWidget *owner)
    : QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(QStringLiteral("TGraphicHintWindow"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    QFont f(QStringLiteral("Times New Roman"));
    f.setPointSize(10);
    setFont(f);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);
}

QRect TGraphicHintWindow::calcHintRect(const QString &text) const
{
    // With no screen, a 1024-pixel width is assumed. The max keeps the wrap width at least 242: on
    // a 1920-pixel screen text wraps at 960, on a 400-pixel one at 242.
    const QScreen *screen = QGuiApplication::primaryScreen();
    // A long text is wrapped at half the screen's width rather than run along one line
    // off the screen's edge; a text that fits keeps its one line.
    const int maxWidth = std::max(PictureHintWidth, (screen ? screen->geometry().width() : 1024) / 2);
    // Measuring within a rectangle of zero height, with word wrap on, gives the full height of the
    // wrapped text.
    const QRect r = fontMetrics().boundingRect(QRect(0, 0, maxWidth, 0), Qt::AlignLeft | Qt::TextWordWrap, text);
    // The toolkit's margins, and one pixel each side for the window's edge.
    return QRect(0, 0, r.width() + 8, r.height() + 4);
}

QSize TGraphicHintWindow::pictureHintSize(const QString &caption, QSize desk) const
{
    // The text is drawn right of the 122-pixel picture frame, with 3 pixels of edges
    // above and below it.
    const auto textHeight = [&](int width) {
        return fontMetrics()
            .boundingRect(QRect(0, 0, width - 122, 0), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, caption)
            .height();
    };
    // Starts from the 242 x 122 frame, leaving a text column of 120 pixels beside the 122-pixel
    // picture square.
    QSize size(PictureHintWidth, PictureHintHeight);
    int needed = textHeight(size.width()) + 3;
    // The text column fits in 119 pixels of height, so the hint keeps its basic size.
    if (needed <= size.height())
        return size;
    // Widening 60 pixels at a time makes the text shorter, until it fits within half the desk's
    // height (at least 122) or the next step would pass the desk's width. On a 1920 x 1080 desk,
    // text 600 pixels high at width 242 is widened to 302, 362 and so on, until it is no more than
    // 540 high.
    const int half = std::max(PictureHintHeight, desk.height() / 2);
    while (needed > half && size.width() + 60 <= std::max(PictureHintWidth, desk.width())) {
        size.rwidth() += 60;
        needed = textHeight(size.width()) + 3;
    }
    // The height follows whatever the text still needs, plus 2, and never drops below 122.
    size.setHeight(std::max(PictureHintHeight, needed + 2));
    return size;
}

QRect TGraphicHintWindow::fitPicture(int w, int h)
{
    // When the fitting yields no target rectangle, the result is an empty QRect.
    const auto target = pictures::fitIntoHintFrame(QSize(w, h));
    return target ? target->toRect() : QRect();
}

QRect TGraphicHintWindow::pictureTarget() const
{
    // The same test as paintEvent, so the target is empty exactly when the window paints a text
    // hint.
    if (PicName.trimmed().isEmpty() || m_picture.isNull())
        return {};
    return fitPicture(m_picture.width(), m_picture.height());
}

void TGraphicHintWindow::ActivateHint(QRect rect, const QString &hint, const PictureLookup &pictures)
{
    FlagWhileAlive activating(FActivating);

    // The previous hint's picture and name are dropped first, so a text hint never shows the last
    // picture.
    m_caption = hint;
    PicName.clear();
    m_picture = QImage();

    // "<PIC>" is 5 characters and "</PIC>" 6. The caption is the text before the markup plus up to
    // 1000 characters after it. For "Leaf<PIC>3</PIC> shape", a = 4 and b = 10, the name is "3"
    // and the caption is "Leaf shape".
    const qsizetype a = hint.indexOf(QLatin1String("<PIC>"));
    const qsizetype b = a < 0 ? -1 : hint.indexOf(QLatin1String("</PIC>"), a + 5);
    // Without a closing tag the whole hint is the caption, and rect keeps the size the caller
    // measured.
    if (b >= 0) {
        const QString name = hint.mid(a + 5, b - a - 5);
        m_caption = hint.left(a) + hint.mid(b + 6, 1000);
        bool isNumber = false;
        const int n = name.trimmed().toInt(&isNumber);
        // A picture is looked up only when the name parses as an integer and a lookup was
        // supplied. A null or zero-sized image leaves a text hint.
        const QImage picture = isNumber && pictures ? pictures(n) : QImage();
        if (picture.width() > 0 && picture.height() > 0) {
            PicName = name.toLocal8Bit();
            m_picture = picture;
            // A long text makes the window grow rather than be cut off.
            const QScreen *at = QGuiApplication::screenAt(rect.topLeft());
            if (!at)
                at = QGuiApplication::primaryScreen();
            rect.setSize(pictureHintSize(m_caption, at ? at->geometry().size() : QSize(1024, 768)));
        } else {
            // The markup names no picture: the hint shows as text.
            rect.setSize(calcHintRect(m_caption).size());
        }
    }

    // The geometry is set first, so that width() and height() below already give the window's
    // final size.
    setGeometry(rect);

    // Keep the whole window on the desktop.
    const QScreen *screen = QGuiApplication::screenAt(rect.topLeft());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QRect desk = screen->geometry();
        // The bottom and right edges are pulled in first and the left and top edges last. A window
        // larger than the screen therefore shows its top-left corner. On a screen spanning x 0 to
        // 1919, a 242-wide hint at left 1800 would end at 2042, so it moves to 1678.
        if (rect.top() + height() > desk.bottom() + 1)
            rect.moveTop(desk.bottom() + 1 - height());
        if (rect.left() + width() > desk.right() + 1)
            rect.moveLeft(desk.right() + 1 - width());
        if (rect.left() < desk.left())
            rect.moveLeft(desk.left());
        if (rect.top() < desk.top())
            rect.moveTop(desk.top());
    }
    // Only the top-left point is moved; the size set above stays.
    setGeometry(QRect(rect.topLeft(), size()));
    show();
    update();
}

void TGraphicHintWindow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setPen(Qt::black);
    QRect r = rect().adjusted(1, 1, 0, 0);

    // A text hint is centred vertically: y is half the window's height minus half the height of
    // the wrapped text.
    if (PicName.trimmed().isEmpty() || m_picture.isNull()) {
        const QRect text = fontMetrics().boundingRect(QRect(0, 0, width() - 4, 0), Qt::AlignLeft | Qt::TextWordWrap,
                                                      m_caption);
        const int y = (r.bottom() + 1) / 2 - text.height() / 2;
        p.drawText(QRect(2, y, width() - 4, text.height()), Qt::AlignLeft | Qt::TextWordWrap, m_caption);
    } else {
        p.setPen(QColor(128, 128, 128));
        p.setBrush(Qt::white);
        p.drawRect(QRect(0, 0, 122, 122)); // outline on 0 and 122, as a 123 x 123 frame
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // The image is drawn into the rectangle from pictureTarget, that is, fitted into the
        // framed square.
        p.drawImage(pictureTarget(), m_picture);

        // The caption column starts at x = 122, on the frame's right edge, and is centred in the
        // room right of the picture, 1 pixel in from the top and bottom.
        r.setLeft(r.left() + 121);
        r.setTop(r.top() + 1);
        r.setBottom(r.bottom() - 1);
        p.setPen(Qt::black);
        p.drawText(r, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, m_caption);
    }

    // The hint window's own edge, so that a white hint stands out on a white window.
    p.setPen(QColor(128, 128, 128));
    p.setBrush(Qt::NoBrush);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

namespace {

// A guarded pointer, so that it reads null once the window is deleted at quit and every function
// here stops using it.
QPointer<TGraphicHintWindow> g_window;

// Sends every tooltip of the program to the hint window and takes the hint away when
// the user acts.
class GraphicHintFilter : public QObject {
public:
    using QObject::QObject;

    // Tooltip events go to showFor. A leave, press, double click, key, wheel or window
    // deactivation on any object other than the hint window takes the hint away. Apart from a
    // handled tooltip, the filter returns false, so every event still reaches its target.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::ToolTip:
            if (watched->isWidgetType())
                return showFor(static_cast<QWidget *>(watched), static_cast<QHelpEvent *>(event));
            break;
        case QEvent::Leave:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::Wheel:
        case QEvent::WindowDeactivate:
            if (watched != g_window)
                cancelGraphicHint();
            break;
        default:
            break;
        }
        return false;
    }

private:
    static QString hintOf(QWidget *w, QPoint pos)
    {
        // For a header with a model, the section's tooltip is returned even when it is empty, and
        // the header's own tooltip is then not consulted.
        if (auto *header = qobject_cast<QHeaderView *>(w)) {
            const int section = header->logicalIndexAt(pos);
            if (section >= 0 && header->model())
                return header->model()->headerData(section, header->orientation(), Qt::ToolTipRole).toString();
        }
        // The event arrives at a view's viewport, so the cell under pos is found through the
        // parent view. An empty cell tooltip falls through to the later cases.
        if (auto *view = qobject_cast<QAbstractItemView *>(w ? w->parentWidget() : nullptr);
            view && view->viewport() == w) {
            const QString text = view->indexAt(pos).data(Qt::ToolTipRole).toString();
            if (!text.isEmpty())
                return text;
        }
        if (auto *tabs = qobject_cast<QTabBar *>(w)) {
            const int tab = tabs->tabAt(pos);
            if (tab >= 0 && !tabs->tabToolTip(tab).isEmpty())
                return tabs->tabToolTip(tab);
        }
        return w->toolTip();
    }

    static TGraphicHintWindow::PictureLookup picturesFor(QWidget *w)
    {
        // Walks up from the widget to the first ancestor (or the widget itself) that supplies hint
        // pictures. The lambda holds a guarded pointer to that widget, so it returns a null image
        // once the widget is gone. With no such ancestor the lookup is empty, and picture markup
        // becomes a text hint.
        for (QWidget *x = w; x; x = x->parentWidget()) {
            if (auto *source = dynamic_cast<HintPictureSource *>(x)) {
                QPointer<QWidget> guard(x);
                return [guard, source](int n) { return guard ? source->hintPicture(n) : QImage(); };
            }
        }
        return {};
    }

    // Shows the hint of w when it has one; otherwise Qt passes the event on to the parent.
    bool showFor(QWidget *w, QHelpEvent *help)
    {
        // With no text, the event is not accepted and Qt passes it on to the parent.
        QString text = hintOf(w, help->pos());
        if (text.isEmpty())
            return false;
        // The window draws plain text, so any rich text other than picture markup is reduced to
        // plain text first.
        if (!text.contains(QLatin1String("<PIC>")) && Qt::mightBeRichText(text))
            text = QTextDocumentFragment::fromHtml(text).toPlainText();
        // Accepting the event keeps Qt from showing its own tooltip, even when the hint window
        // does not exist.
        help->accept();
        if (!g_window)
            return true;
        // The same widget and text while the hint shows: the hint stays put instead of following
        // the pointer.
        if (g_window->isVisible() && m_owner == w && m_text == text)
            return true; // the same hint stays where it is
        m_owner = w;
        m_text = text;
        // The hint opens at the pointer plus the offset, with the size of the text alone.
        // ActivateHint resizes it for a picture and moves it back onto the screen.
        QRect rect = g_window->calcHintRect(text);
        rect.moveTopLeft(help->globalPos() + kOffsetFromPointer);
        g_window->ActivateHint(rect, text, picturesFor(w));
        // Each new hint restarts the ten-second timer that hides it.
        m_hideTimer.start(kHideAfterMs);
        return true;
    }

public:
    // These are public so that installGraphicHints and cancelGraphicHint can reach the filter's
    // timer, owner and text.
    QPointer<QWidget> m_owner;
    QString m_text;
    QTimer m_hideTimer;
};

GraphicHintFilter *g_filter = nullptr;

} // namespace

void installGraphicHints()
{
    // A second call, or a call before the application object exists, does nothing.
    if (g_window || !qApp)
        return;
    g_window = new TGraphicHintWindow();
    // The window has no parent widget, so it is deleted at quit by deleteLater. The filter is a
    // child of the application object.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, g_window.data(), &QObject::deleteLater);
    g_filter = new GraphicHintFilter(qApp);
    g_filter->m_hideTimer.setSingleShot(true);
    // When the single-shot timer fires, it hides the hint and forgets its owner.
    QObject::connect(&g_filter->m_hideTimer, &QTimer::timeout, [] { cancelGraphicHint(); });
    qApp->installEventFilter(g_filter);
}

TGraphicHintWindow *graphicHintWindow()
{
    return g_window;
}

// Forgetting the owner and text as well means the next tooltip on the same widget shows the hint
// again, instead of being taken for the one already showing.
void cancelGraphicHint()
{
    if (g_window)
        g_window->hide();
    if (g_filter) {
        g_filter->m_hideTimer.stop();
        g_filter->m_owner = nullptr;
        g_filter->m_text.clear();
    }
}

} // namespace identify
