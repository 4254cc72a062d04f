// Runs the editor's group copy without windows, for the test that kills it in the middle:
//   copychild <source.fdb> <group id> <group name> <target.fdb> [--step]
// Every progress report and every message goes to standard output as one line ("begin 19",
// "pos 5", "alive", "end", "information Kész!" ...). With --step the program waits after
// each line until a line arrives on standard input, so the test can kill it at that point.
#include "common/dialogs.h"
#include "db/firebird.h"
#include "db/utree_dm.h"
#include "editor/exports/groupcopy.h"

#include "tools/childlines.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

using childlines::say;

class LineDialogs : public DialogService {
public:
    explicit LineDialogs(QString target) : m_target(std::move(target)) {}
    void error(const QString &text) override { say(QStringLiteral("error ") + text); }
    void information(const QString &text) override { say(QStringLiteral("information ") + text); }
    bool confirm(const QString &text) override
    {
        say(QStringLiteral("confirm ") + text);
        return true;
    }
    QString openFile(const FileQuestion &) override { return {}; }
    QString saveFile(const FileQuestion &) override { return m_target; }

private:
    QString m_target;
};

class LineProgress : public exports::CopyProgress {
public:
    void begin(int maximum) override { say(QStringLiteral("begin %1").arg(maximum)); }
    void moveTo(int position) override { say(QStringLiteral("pos %1").arg(position)); }
    void alive() override { say(QStringLiteral("alive")); }
    void end() override { say(QStringLiteral("end")); }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 5) {
        std::fprintf(stderr, "usage: copychild <source.fdb> <group id> <group name> <target.fdb> [--step]\n");
        return 2;
    }
    childlines::stepping = args.contains(QStringLiteral("--step"));
    fb::usePrivateRootBesideProgram();

    LineDialogs dialogs(args.at(4));
    setDialogService(&dialogs);
    TDM dm;
    dm.DB_Zuderirav.databaseName = args.at(1);
    dm.DataModuleCreate(QString(), QString());
    LineProgress progress;
    exports::ExportToNewDB(dm, args.at(2).toLongLong(), args.at(3), dialogs, progress);
    setDialogService(nullptr);
    return 0;
}
