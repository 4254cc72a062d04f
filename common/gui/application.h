#pragma once

#include "common/dialogs.h"

#include <QApplication>

#include <memory>
#include <new>
#include <utility>

// The general error handler: an exception that leaves an event handler is shown in an
// error box with its message, and the program goes on.
class KeyApplication : public QApplication {
    Q_OBJECT
public:
    KeyApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;

    // Loads Qt's Hungarian texts for the standard buttons ("Igen", "Nem", "Mégse").
    void installHungarian();
};

// The message when the main window cannot be built for want of memory (its key lists).
inline const QString kInitFailedText = QStringLiteral("Hiba a program inicializálása közben!");

// Builds a program's main window. When memory runs out while it makes its lists, what was
// made is freed on the way out, the error box says so, and nothing comes back: the program
// then ends instead of running on with half a window.
template <class Window, class... Args>
std::unique_ptr<Window> createMainWindow(Args &&...args)
{
    try {
        return std::make_unique<Window>(std::forward<Args>(args)...);
    } catch (const std::bad_alloc &) {
        dialogs().error(kInitFailedText);
        return nullptr;
    }
}
