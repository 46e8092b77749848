/*
 * Shows the modal dialogs that ask for a file to open or save, through one replaceable object.
 * current() hands out the installed object, or a built-in one when none is set. openFile builds
 * its own QFileDialog; given a describe callback, it lays a proxy over the dialog's file model so
 * that the type column can show the callback's text. saveFile goes straight to Qt's static
 * function.
 */
#include "os/FileDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHash>
#include <QIdentityProxyModel>
#include <QTreeView>

namespace {
FileDialogs realDialogs;
FileDialogs* installed = nullptr;

// The dialog's detail list with what describes each file in place of its
// type. The name column stays the file's name: that is what gets chosen.
class DescribedFiles : public QIdentityProxyModel {
public:
    static constexpr int kTypeColumn = 2;
    DescribedFiles(FileDialogs::Describe describe, QObject* parent)
        : QIdentityProxyModel(parent), m_describe(std::move(describe))
    {}
    // Asks the callback only for the display text of column 2, on a row that is no folder. An
    // empty answer falls back to the type text from the source model.
    QVariant data(const QModelIndex& index, int role) const override
    {
        const QVariant shown = QIdentityProxyModel::data(index, role);
        if (role != Qt::DisplayRole || index.column() != kTypeColumn)
            return shown;
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        // The file system model understands only its own indexes, so the proxy's index is mapped
        // back first.
        if (!files || files->isDir(mapToSource(index)))
            return shown;
        const QString path = files->filePath(mapToSource(index));
        // Views ask for the same cell again and again while painting, so answers are kept by path,
        // empty ones included, for as long as this proxy lives.
        auto known = m_described.find(path);
        if (known == m_described.end())
            known = m_described.insert(path, m_describe(path));
        return known->isEmpty() ? shown : QVariant(*known);
    }

private:
    FileDialogs::Describe m_describe;
    mutable QHash<QString, QString> m_described; // read once per file
};

}

QString FileDialogs::openFile(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
                              const QString& presetFile, const Describe& describe)
{
    QFileDialog dialog(parent, caption, dir, filter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (describe) {
        // The toolkit's own dialog, whose list can name each file.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        // The dialog owns the proxy as its parent and makes its own file model the proxy's source.
        dialog.setProxyModel(new DescribedFiles(describe, &dialog));
        dialog.setViewMode(QFileDialog::Detail);
        // These are minimums: a width of 640 grows to 720, one of 900 stays.
        dialog.resize(qMax(dialog.width(), 720), qMax(dialog.height(), 420));
        // Every column wide enough for what it holds, once the folder is read.
        if (auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView")))
            if (auto* files = dialog.findChild<QFileSystemModel*>())
                QObject::connect(files, &QFileSystemModel::directoryLoaded, list, [list] {
                    for (int column = 0; column < list->model()->columnCount(); ++column)
                        list->resizeColumnToContents(column);
                });
    }
    if (!presetFile.isEmpty()) {
        // The preset file's folder takes the place of dir.
        dialog.setDirectory(QFileInfo(presetFile).absolutePath());
        dialog.selectFile(presetFile);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return QDir::toNativeSeparators(dialog.selectedFiles().first());
}

QString FileDialogs::saveFile(QWidget* parent, const QString& caption, const QString& dir, const QString& filter)
{
    return QFileDialog::getSaveFileName(parent, caption, dir, filter);
}

FileDialogs& FileDialogs::current() { return installed ? *installed : realDialogs; }

// Just the pointer is kept, so the object must stay alive until another call replaces it.
void FileDialogs::install(FileDialogs* dialogs) { installed = dialogs; }
