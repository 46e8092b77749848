/*
 * Asks for file names through Qt's dialogs, unless a replacement is installed for current() to
 * hand out.
 */
#include "os/FileDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace {
FileDialogs realDialogs;
FileDialogs* installed = nullptr;
}

QString FileDialogs::openFile(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
                              const QString& presetFile)
{
    QFileDialog dialog(parent, caption, dir, filter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // A preset file overrides dir: the dialog opens in that file's folder with the file selected.
    if (!presetFile.isEmpty()) {
        dialog.setDirectory(QFileInfo(presetFile).absolutePath());
        dialog.selectFile(presetFile);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    // Qt names files with forward slashes; an opened name is given the platform's separators,
    // while saveFile() returns Qt's form.
    return QDir::toNativeSeparators(dialog.selectedFiles().first());
}

QString FileDialogs::saveFile(QWidget* parent, const QString& caption, const QString& dir, const QString& filter)
{
    return QFileDialog::getSaveFileName(parent, caption, dir, filter);
}

FileDialogs& FileDialogs::current() { return installed ? *installed : realDialogs; }

void FileDialogs::install(FileDialogs* dialogs) { installed = dialogs; }
