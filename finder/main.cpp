#include "common/gui/application.h"
#include "common/paths.h"
#include "db/firebird.h"
#include "finder/ukereso_main.h"

int main(int argc, char **argv)
{
    KeyApplication app(argc, argv);
    // The private Firebird root must be in force before the first database call.
    fb::usePrivateRootBesideProgram();
    KeyApplication::setApplicationName(QStringLiteral("ZEPRA - Ravarorud határozó"));
    app.installHungarian();

    // The main window creates the about box and the database chooser and, once it shows,
    // loads the key of a file with a single group.
    const auto mainForm = createMainWindow<finder::TMainForm>(paths::programFolder(), paths::userConfigFolder(), nullptr,
                                                              finder::TMainForm::StartLoad::AfterShowing);
    if (!mainForm)
        return 1;
    mainForm->show();
    return app.exec();
}
