// Building a program's main window: out of memory while it makes its lists, the lists made
// so far are freed, the error box says so, and no window comes back.
#include "common/gui/application.h"
#include "tests/support/scripted_dialogs.h"

#include <QTest>
#include <QWidget>

namespace {

int liveLists = 0;

struct List {
    List() { ++liveLists; }
    ~List() { --liveLists; }
};

class Window : public QWidget {
public:
    // Makes `made` lists, then runs out of memory when `fails` is set.
    Window(int made, bool fails) : m_lists(static_cast<std::size_t>(made))
    {
        if (fails)
            throw std::bad_alloc();
    }

private:
    std::vector<List> m_lists;
};

} // namespace

class TestApplication : public QObject {
    Q_OBJECT
private slots:
    void mainWindowBuiltOrReported_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::newRow("built") << false;
        QTest::newRow("out of memory after two lists") << true;
    }

    void mainWindowBuiltOrReported()
    {
        QFETCH(bool, fails);
        ScriptedDialogs dialogs;
        if (fails)
            dialogs.expectError();
        const auto w = createMainWindow<Window>(2, fails);
        QCOMPARE(w == nullptr, fails);
        QCOMPARE(dialogs.texts(), fails ? QStringList{"Hiba a program inicializálása közben!"} : QStringList{});
        QCOMPARE(liveLists, fails ? 0 : 2);
    }
};

QTEST_MAIN(TestApplication)
#include "tst_application.moc"
