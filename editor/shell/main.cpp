// keyeditor: the key editor, the authors' program.

#include "common/gui/application.h"
#include "db/firebird.h"
#include "common/paths.h"
#include "editor/shell/uTreeEdit.h"
#include "editor/shell/utree_splash.h"

#include <QTimer>

#include <memory>

int main(int argc, char *argv[])
{
    KeyApplication app(argc, argv);
    app.installHungarian();
    // Before any database call: the private engine root lets keyfinder open the same file.
    fb::usePrivateRootBesideProgram();

    auto splash = std::make_unique<editor::TSplashScreen>();
    splash->ShowFor(editor::TSplashScreen::kShowMs);

    // The title of the program's message boxes.
    QApplication::setApplicationName(QStringLiteral("ZEPRA Ravarorud határozó keretrendszer"));

    const auto mainForm = createMainWindow<editor::TMainForm>(paths::programFolder(), paths::userConfigFolder());
    if (!mainForm)
        return 1;
    mainForm->DataModuleCreate();
    splash.reset();

    mainForm->show();
    mainForm->Timer1->start();
    return app.exec();
}
