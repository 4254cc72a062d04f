/*
 * Sets up the programs' application object: it installs the widget dialog service as the default,
 * shows exceptions that escape event handling in an error box, and loads Qt's Hungarian texts.
 */
#include "common/gui/application.h"

#include "common/gui/widgetdialogs.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <exception>

KeyApplication::KeyApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    // A function-local static, so there is one service for the whole run, still valid whenever
    // dialogs() falls back to it.
    static WidgetDialogService real;
    setDefaultDialogService(&real);
}

bool KeyApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        dialogs().error(QString::fromUtf8(e.what()));
    } catch (...) {
        dialogs().error(QStringLiteral("Ismeretlen hiba történt."));
    }
    return false;
}

void KeyApplication::installHungarian()
{
    QLocale::setDefault(QLocale(QLocale::Hungarian, QLocale::Hungary));
    auto *tr = new QTranslator(this);
    if (tr->load(QStringLiteral("qtbase_hu"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(tr);
    else
        delete tr;
}
