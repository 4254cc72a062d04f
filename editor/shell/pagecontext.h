#pragma once
// What a page of the editor sees of the program: the selected group, the data module, the
// dialog service, the progress window and the two matrix flags. Pages never reach the main
// window itself, so a page can be built and tested on its own context.

#include "common/dialogs.h"

#include <QObject>
#include <QString>

class TDM;

namespace editor {

class TProgressForm;

class PageContext : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool MatrixModified READ matrixModified WRITE setMatrixModified NOTIFY matrixModifiedChanged)
    Q_PROPERTY(bool ReloadMatrixNeeded READ reloadMatrixNeeded WRITE setReloadMatrixNeeded NOTIFY reloadMatrixNeededChanged)
public:
    explicit PageContext(QObject *parent = nullptr) : QObject(parent) {}

    // The selected group: its id (0 when none) and its name as the selector shows it.
    virtual qint64 groupId() const = 0;
    virtual QString groupName() const = 0;
    bool hasGroup() const { return groupId() > 0; }
    // The id as decimal text, "" when none.
    QString groupIdText() const { return hasGroup() ? QString::number(groupId()) : QString(); }

    virtual TDM &dm() const = 0;
    virtual TProgressForm &progress() const = 0;
    DialogService &dialogs() const { return ::dialogs(); }

    // The matrix grid holds unsaved changes.
    bool matrixModified() const { return m_matrixModified; }
    void setMatrixModified(bool on)
    {
        if (on == m_matrixModified)
            return;
        m_matrixModified = on;
        emit matrixModifiedChanged(on);
    }
    // The matrix grid is out of date (questions or taxa changed since it was loaded).
    bool reloadMatrixNeeded() const { return m_reloadMatrixNeeded; }
    void setReloadMatrixNeeded(bool on)
    {
        if (on == m_reloadMatrixNeeded)
            return;
        m_reloadMatrixNeeded = on;
        emit reloadMatrixNeededChanged(on);
    }

signals:
    void matrixModifiedChanged(bool on);
    void reloadMatrixNeededChanged(bool on);

private:
    bool m_matrixModified = false;
    bool m_reloadMatrixNeeded = false;
};

} // namespace editor
