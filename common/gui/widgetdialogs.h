#pragma once
// The real dialog service: message boxes and file dialogs.

#include "common/dialogs.h"

// The real service: QMessageBox and QFileDialog, parented to the active window.
class WidgetDialogService : public DialogService {
public:
    void error(const QString &text) override;
    void information(const QString &text) override;
    bool confirm(const QString &text) override;
    QString openFile(const FileQuestion &q) override;
    QString saveFile(const FileQuestion &q) override;
};
