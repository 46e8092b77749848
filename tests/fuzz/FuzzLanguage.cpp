#include "FuzzTargets.h"

#include "core/TextDecoding.h"
#include "core/TextLines.h"
#include "core/TranslationTable.h"

namespace fuzz_targets {

void languageFile(const QByteArray& bytes)
{
    // The file up to a NUL byte, the texts to translate after it; without one,
    // the file's own lines are the texts, so a whole language file is a seed.
    const qsizetype nul = bytes.indexOf('\0');
    const QByteArrayView file = nul < 0 ? QByteArrayView(bytes) : QByteArrayView(bytes).first(nul);
    TranslationTable table(splitLines(decodeUtf8OrWindows1252(file)));
    const QString texts = decodeUtf8OrWindows1252(nul < 0 ? file : QByteArrayView(bytes).sliced(nul + 1));
    for (const QString& text : splitLines(texts))
        (void)table.translate(text);
    (void)table.translate(texts);
}

}
