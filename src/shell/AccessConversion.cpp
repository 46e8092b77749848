/*
 * Turns an Access file standing under the program's database name into the program's own database,
 * on the calling thread and before it returns. It leaves at once when the file is no Access file,
 * then makes sure that nobody has it open, and runs the import with a catalogue step while a
 * dialog follows the progress. The notice is built from the import's result and from what the
 * catalogue step recorded, so it appears only after a conversion that did not throw.
 */
#include "shell/AccessConversion.h"

#include "core/Errors.h"
#include "core/FileNames.h"
#include "core/TranslationTable.h"
#include "data/AccessImport.h"
#include "data/CatalogueConversion.h"
#include "db/Database.h"
#include "db/LockFile.h"
#include "os/ApplicationTitle.h"
#include "os/MessageBox.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QProgressDialog>

namespace {

QString summary(const AccessImport::Result& result, const CatalogueConversion& catalogue,
                const TranslationTable& language)
{
    QStringList lines{language.translate(QStringLiteral("[ACCESS_CONVERTITO]"))};
    for (const auto& [table, rows] : result.rowsPerTable)
        lines << QStringLiteral("%1: %2").arg(table).arg(rows);
    if (!result.ignored.isEmpty())
        lines << language.translate(QStringLiteral("[ACCESS_IGNORATI]")) + QLatin1Char(' ')
                     + result.ignored.join(QStringLiteral(", "));
    lines << language.translate(QStringLiteral("[ACCESS_CONSERVATO]")) + QLatin1Char(' ')
                 + QDir::toNativeSeparators(result.keptAs);
    lines << catalogue.summary([&language](const QString& text) { return language.translate(text); });
    // The steps not done come last, after an empty line and indented under their own heading, and
    // the heading is left out when there are none.
    if (!result.notDone.isEmpty()) {
        lines << QString() << language.translate(QStringLiteral("[ACCESS_NON_FATTO]"));
        for (const UserText& step : result.notDone)
            lines << QStringLiteral("  ") + step.text([&language](const QString& t) { return language.translate(t); });
    }
    return lines.join(QLatin1Char('\n'));
}

}

void convertAccessDatabase(const QString& dataDir, const TranslationTable& language, QWidget* parent)
{
    // Copied from Windows, the file may well be "ENOCELL.MDB"; it becomes
    // "enocell.mdb", the name the program opens.
    const QString database = dataDir + QStringLiteral("enocell.mdb");
    const QString found = FileNames::resolveCase(database);
    if (!AccessImport::isAccessFile(found))
        return;
    // A lock file is tested as the start's housekeeping tests it: one that a
    // killed conversion left behind holds nobody, and goes.
    const QString lock = FileNames::resolveCase(db::Database::lockFileFor(found));
    if (QFileInfo::exists(lock)) {
        // The probe lives only in this block, so it is gone before the conversion below opens the
        // file.
        db::LockFile probe(lock);
        if (!probe.acquireAlone())
            throw AppError(UserText("[ERR_ACCESS_IN_USO]",
                                    "%1 is still an Access database of the Windows program, and another copy of "
                                    "Enocell has it open (%2). Close it and start again to convert it",
                                    {QDir::toNativeSeparators(found), QDir::toNativeSeparators(lock)}));
    }

    const QString title = applicationTitle();
    QProgressDialog progress(parent);
    progress.setWindowTitle(title);
    progress.setLabelText(language.translate(QStringLiteral("[ACCESS_CONVERSIONE]")));
    progress.setCancelButton(nullptr); // the program cannot start on a half-converted file
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(1000);
    // The import runs on this thread, so the window is repainted only through setValue, which
    // processes events for a modal dialog. The maximum is set on each call because the total is
    // known only here.
    AccessImport import([&progress](qint64 done, qint64 total) {
        progress.setMaximum(int(total));
        progress.setValue(int(done));
    });
    CatalogueConversion catalogue;
    import.setCatalogueStep(&catalogue);
    AccessImport::Result result;
    try {
        // `found` is the name as it is on disk, `database` the one the program opens; they may
        // differ in case.
        result = import.convertInPlace(found, database);
    } catch (const AppError& e) {
        // The cause is nested as the second argument, so its own text is kept within this message.
        throw AppError(UserText("[ERR_ACCESS_NON_CONVERTITO]",
                                "The Access database %1 could not be converted, and no file was changed. %2",
                                {QDir::toNativeSeparators(found), e.text()}));
    }
    // Hides the dialog and stops its delayed appearance, so that it cannot come up over the
    // notice.
    progress.reset();
    MessageBox::current().show(MessageBox::Kind::Notice, title, summary(result, catalogue, language), parent);
}
