/*
 * Implements the dialog service with Qt's standard boxes. Every message box and file dialog is
 * parented to the active modal dialog, or else to the active window. Message boxes are titled with
 * the application's display name, or with its plain name when that is empty.
 */
#include "common/gui/widgetdialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace {
QWidget *parentWindow()
{
    // A modal dialog comes first, so the new box belongs to the window that is currently taking
    // input.
    QWidget *w = QApplication::activeModalWidget();
    if (!w)
        w = QApplication::activeWindow();
    return w;
}

QString applicationTitle()
{
    const QString name = QApplication::applicationDisplayName();
    return name.isEmpty() ? QApplication::applicationName() : name;
}

QString withExtension(QString path, const QString &ext)
{
    // For example, "kulcs" with the extension "fdb" becomes "kulcs.fdb", while "kulcs.txt" and a
    // cancelled, empty path stay as they are.
    if (!path.isEmpty() && !ext.isEmpty() && QFileInfo(path).suffix().isEmpty())
        path += u'.' + ext;
    return path;
}
} // namespace

void WidgetDialogService::error(const QString &text)
{
    QMessageBox::critical(parentWindow(), applicationTitle(), text, QMessageBox::Ok);
}

void WidgetDialogService::information(const QString &text)
{
    QMessageBox::information(parentWindow(), applicationTitle(), text, QMessageBox::Ok);
}

bool WidgetDialogService::confirm(const QString &text)
{
    return QMessageBox::question(parentWindow(), applicationTitle(), text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::Yes) != QMessageBox::No;
}

QString WidgetDialogService::openFile(const FileQuestion &q)
{
    const QString start = q.fileName.isEmpty() ? q.directory : QFileInfo(QDir(q.directory), q.fileName).filePath();
    // Without a custom button text the static dialog is enough; a label needs a dialog object of
    // its own.
    if (q.acceptLabel.isEmpty())
        return QFileDialog::getOpenFileName(parentWindow(), q.title, start, q.filter);
    QFileDialog dialog(parentWindow(), q.title, start, q.filter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setLabelText(QFileDialog::Accept, q.acceptLabel);
    if (!q.defaultExtension.isEmpty())
        dialog.setDefaultSuffix(q.defaultExtension);
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().constFirst() : QString();
}

QString WidgetDialogService::saveFile(const FileQuestion &q)
{
    const QString start = q.fileName.isEmpty() ? q.directory : QFileInfo(QDir(q.directory), q.fileName).filePath();
    // A cancelled dialog gives an empty path, which withExtension leaves empty.
    return withExtension(QFileDialog::getSaveFileName(parentWindow(), q.title, start, q.filter), q.defaultExtension);
}
