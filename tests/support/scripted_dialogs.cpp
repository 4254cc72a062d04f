/*
 * Stands in for the dialog service during a test. The constructor installs the object and keeps
 * the service it replaced. Each question is logged and then matched against the front of the
 * answer queue. The destructor puts the earlier service back and fails the test if any answers are
 * still queued. Answers must therefore be queued in the same order as the code under test asks its
 * questions.
 */
#include "tests/support/scripted_dialogs.h"

#include <QTest>

namespace {
// Gives the readable kind name for failure messages; the final "?" is reached only for a value
// outside the enumerators.
const char *kindName(ScriptedDialogs::Kind k)
{
    switch (k) {
    case ScriptedDialogs::Kind::Error: return "error";
    case ScriptedDialogs::Kind::Information: return "information";
    case ScriptedDialogs::Kind::Confirm: return "confirmation";
    case ScriptedDialogs::Kind::OpenFile: return "open-file question";
    case ScriptedDialogs::Kind::SaveFile: return "save-file question";
    }
    return "?";
}
} // namespace

// setDialogService hands back the service it replaced; it is kept so the destructor can reinstall
// it.
ScriptedDialogs::ScriptedDialogs() : m_previous(setDialogService(this)) {}

ScriptedDialogs::~ScriptedDialogs()
{
    // The earlier service is reinstalled first, whatever the leftover check then reports.
    setDialogService(m_previous);
    if (!m_answers.empty()) {
        QString left;
        for (const auto &a : m_answers)
            left += QString::fromLatin1(kindName(a.kind)) + u' ';
        QTest::qFail(qPrintable(QStringLiteral("unused dialog answers: ") + left), __FILE__, __LINE__);
    }
}

QStringList ScriptedDialogs::texts() const
{
    QStringList out;
    for (const auto &a : m_asked)
        out << a.text;
    return out;
}

// The question is recorded before it is checked, so texts() and lastText() include unexpected
// questions too. A wrong kind leaves the queue front in place, so the remaining answers are not
// shifted, and the caller gets an empty string.
QString ScriptedDialogs::take(Kind kind, const QString &text)
{
    m_asked.push_back({kind, text});
    if (m_answers.empty() || m_answers.front().kind != kind) {
        m_failed = true;
        QTest::qFail(qPrintable(QStringLiteral("unexpected %1: %2").arg(QString::fromLatin1(kindName(kind)), text)),
                     __FILE__, __LINE__);
        return {};
    }
    const QString v = m_answers.front().value;
    m_answers.pop_front();
    return v;
}

void ScriptedDialogs::error(const QString &text) { take(Kind::Error, text); }
void ScriptedDialogs::information(const QString &text) { take(Kind::Information, text); }
// Any answer other than "no" counts as yes, so an unexpected confirmation, which gets an empty
// string, returns true.
bool ScriptedDialogs::confirm(const QString &text) { return take(Kind::Confirm, text) != u"no"; }
// File questions are matched and recorded by their title only.
QString ScriptedDialogs::openFile(const FileQuestion &q) { return take(Kind::OpenFile, q.title); }
QString ScriptedDialogs::saveFile(const FileQuestion &q) { return take(Kind::SaveFile, q.title); }
