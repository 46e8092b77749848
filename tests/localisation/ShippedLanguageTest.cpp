/*
 * Holds the shipped language files against the program's sources and data, and against each other.
 * tokensUsed() scans the sources, forms, SQL scripts and report templates, adds kCatalogue and
 * maps each token to the place it was first seen; every language file must have a value for each.
 * englishBesideTokens() gathers the wordings written in the code, to be compared with english.lng.
 * The other tests check the form of the files, their names, placeholders and manuals. The scanners
 * have a test of their own, as a scan that finds nothing would leave nothing to fail.
 */
#include "TestMain.h"

#include "core/TranslationTable.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QTest>

// Every shipped language file must give a value for every token that the
// program or its shipped data can pass through the translation. The tokens are
// gathered from the sources and data files each time the test runs, so a token
// added anywhere later is caught here.
namespace {
// Set by the build. The sources are looked for in "../src" beside this folder, so the tests need
// the project's own layout.
const QString kShare = QStringLiteral(ENOCELL_SHARE_DIR);
// The data-driven tests run once for each name here, so a new language is checked only after it is
// added. language.ini is the one the others are compared with.
const QStringList kLanguageFiles = {"language.ini", "english.lng", "italiano.lng"};

// The tokens of the program's own windows, code and messages.
const QStringList kCatalogue = {
    "[AIUTO_INFO]",
    "[AIUTO_LINGUA]",
    "[AIUTO_MANUALE]",
    "[AIUTO_SITO]",
    "[ANNO]",
    "[ANNOTAZIONI]",
    "[ANNULLA]",
    "[A_DATA]",
    "[BICCHIERE]",
    "[CANCELLAZIONE_RIF]",
    "[CANCELLA_STORICO]",
    "[CANC_OK]",
    "[CARICAMENTO]",
    "[CARICO]",
    "[CARICO_LINGUA]",
    "[CARTA_VINI]",
    "[CODICE]",
    "[CONFERMA]",
    "[CONFERMA_CANCELLA]",
    "[CONTENITORE]",
    "[DATA_UCARICO]",
    "[DA_DATA]",
    "[DEGUSTAZIONE]",
    "[DESCRIZIONE]",
    "[DESCRIZIONE_SOFTWARE]",
    "[DO_CANCELLA]",
    "[ERR_INSUFFICIENTI]",
    "[FORNITORE]",
    "[GIACENZA]",
    "[GRADI]",
    "[GRUPPO]",
    "[HINT_ANNULLA]",
    "[HINT_AVANTI]",
    "[HINT_CANCELLA]",
    "[HINT_CONFERMA]",
    "[HINT_DEGU]",
    "[HINT_ESCI]",
    "[HINT_INDIETRO]",
    "[HINT_MODIFICA]",
    "[HINT_NUOVO]",
    "[HINT_PRIMO]",
    "[HINT_TABELLA]",
    "[HINT_ULTIMO]",
    "[INFORMAZIONI]",
    "[MANUALE]",
    "[MANUTENZIONE]",
    "[MENU_AIUTO]",
    "[MENU_CAR_SCAR]",
    "[MENU_MANUTENZIONE]",
    "[MENU_MOD_PRINT]",
    "[MENU_SCHEDE]",
    "[MENU_STAMPE]",
    "[MENU_USCITA]",
    "[MOVIMENTI]",
    "[MSG_OBB_DESCR]",
    "[ORDINE]",
    "[POSIZIONE]",
    "[PREZZO_ACQUISTO]",
    "[PREZZO_VENDITA]",
    "[PRODUTTORE]",
    "[PUNTI1]",
    "[PUNTI2]",
    "[PUNTI3]",
    "[QUANTITA]",
    "[REGIONE]",
    "[RICARICO]",
    "[RICERCA]",
    "[SCADENZA]",
    "[SCARICO]",
    "[SCHEDA]",
    "[SELEZIONE]",
    "[SOLO_CARTA]",
    "[SOTTOSCORTA]",
    "[SPLASH]",
    "[STAMPE]",
    "[TIPOLOGIA]",
    "[TITOLO]",
    "[TUTTI]",
    "[UTENTE]",
    "[VERSIONE]",
    "[VITIGNO]",
    "[ZONA]",
};

// A file that cannot be opened reads as empty, so a test that depends on the content has to check
// for that itself.
QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Bytes that are not UTF-8 become replacement characters. The tokens are plain ASCII and are found
// all the same.
QString readText(const QString& path) { return QString::fromUtf8(readBytes(path)); }

// The contents of the string literals of a C++ source (ordinary, prefixed and
// raw), comments and character literals skipped.
QStringList cppStringLiterals(const QString& src)
{
    // A single pass in which each branch moves i past the whole construct it recognises, so a
    // quote inside a comment or literal opens nothing. A prefix such as u, or a call such as
    // QStringLiteral, is consumed as an identifier and the quote after it is met as an ordinary
    // one.
    QStringList literals;
    const qsizetype n = src.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = src[i];
        if (src.mid(i, 2) == "//") {
            // indexOf() gives -1 when the comment is the end of the source; the loop then stops
            // with the literals found so far.
            i = src.indexOf(u'\n', i);
            if (i < 0)
                break;
        } else if (src.mid(i, 2) == "/*") {
            i = src.indexOf("*/", i + 2);
            if (i < 0)
                break;
            i += 2;
        } else if (c == u'"' || c == u'\'') {
            // Character literals are walked like strings but not kept; otherwise a '"' in the code
            // would open a string.
            qsizetype j = i + 1;
            QString text;
            // A line end stops the walk too, so an unpaired quote, such as an apostrophe in an
            // #error text, costs one line and not the rest of the source.
            while (j < n && src[j] != c && src[j] != u'\n') {
                // The backslash is copied together with the character after it, so an escaped
                // quote does not end the literal. The text keeps its escapes as they are written
                // in the source.
                if (src[j] == u'\\' && j + 1 < n)
                    text += src[j++];
                text += src[j++];
            }
            if (c == u'"')
                literals << text;
            i = j + 1;
        } else if (c.isLetterOrNumber() || c == u'_') {
            // A whole identifier or number (with its digit separators), so that
            // only a raw-string prefix opens a raw string.
            const bool number = c.isDigit();
            // In 1'000 the apostrophe belongs to the number. Left to the quote branch it would
            // open a character literal and hide the rest of the line.
            const qsizetype start = i;
            while (i < n && (src[i].isLetterOrNumber() || src[i] == u'_' || (number && src[i] == u'\'')))
                ++i;
            static const QStringList rawPrefixes = {"R", "u8R", "uR", "UR", "LR"};
            if (i < n && src[i] == u'"' && rawPrefixes.contains(src.mid(start, i - start))) {
                const qsizetype open = src.indexOf(u'(', i + 1);
                // For u8R"x(raw [MSG_C] ")x" the delimiter built here is )x" and the lone quote
                // before it stays part of the content.
                const QString delimiter = ")" + src.mid(i + 1, open - i - 1) + "\"";
                const qsizetype close = src.indexOf(delimiter, open);
                literals << src.mid(open + 1, close - open - 1);
                i = close < 0 ? n : close + delimiter.size();
            }
        } else {
            ++i;
        }
    }
    return literals;
}

// The contents of the single-quoted literals of an SQL script.
QStringList sqlStringLiterals(const QString& sql)
{
    QStringList literals;
    // A doubled quote stays inside the literal and is then reduced to one: 'it''s' gives it's. The
    // pattern also accepts line ends, so a literal may run over several lines.
    static const QRegularExpression literal("'((?:[^']|'')*)'");
    for (const auto& m : literal.globalMatch(sql))
        literals << m.captured(1).replace("''", "'");
    return literals;
}

// Bracketed upper-case names, as the program writes its tokens. A name
// followed by a sort direction is a column quoted in a sort list, and the
// report engine's own variables are values, not tokens.
QStringList tokensIn(const QString& text)
{
    // [Descrizione] fails at its first small letter, and [ID] ASC is refused by the lookahead,
    // which wants one space and the whole word ASC or DESC.
    static const QRegularExpression token(R"(\[[A-Z&][A-Z0-9_&]*\](?! (?:ASC|DESC)\b))");
    static const QStringList reportVariables{"[DATE]", "[TIME]", "[TOTALPAGES]", "[SELECTION]"};
    QStringList found;
    for (const auto& m : token.globalMatch(text)) {
        // The "&" marks a menu's shortcut letter and plays no part in the lookup, so [MENU_&E] is
        // counted as [MENU_E].
        const QString name = m.captured(0).remove(u'&');
        if (!reportVariables.contains(name))
            found << name;
    }
    return found;
}

// Token -> first place it was seen.
using Uses = QMap<QString, QString>;

// The first place seen is kept, so the order of the calls in tokensUsed() decides which place a
// failure names.
void collect(Uses& uses, const QStringList& texts, const QString& where)
{
    for (const QString& text : texts)
        for (const QString& t : tokensIn(text))
            if (!uses.contains(t))
                uses.insert(t, where);
}

Uses tokensUsed()
{
    Uses uses;
    const QString srcDir = QDir::cleanPath(kShare + "/../src");
    QDirIterator sources(srcDir, {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
    while (sources.hasNext()) {
        const QString path = sources.next();
        // Places are recorded relative to src, as "localisation/LanguageChange.cpp"; a test below
        // relies on that form.
        collect(uses, cppStringLiterals(readText(path)), QDir(srcDir).relativeFilePath(path));
    }
    QDirIterator forms(srcDir, {"*.ui"}, QDir::Files, QDirIterator::Subdirectories);
    while (forms.hasNext()) {
        const QString path = forms.next();
        // The texts of a form are XML content and not C++ literals, so the whole file is searched.
        // The templates below are treated the same way.
        collect(uses, {readText(path)}, QDir(srcDir).relativeFilePath(path));
    }
    for (const QString& name : QDir(kShare + "/db").entryList({"*.sql"}, QDir::Files))
        collect(uses, sqlStringLiterals(readText(kShare + "/db/" + name)), "db/" + name);
    for (const QString& name : QDir(kShare + "/templates").entryList({"*.frf"}, QDir::Files))
        collect(uses, {readText(kShare + "/templates/" + name)}, "templates/" + name);
    // Added last, so that a token also found by a scan keeps the place where it is really written.
    for (const QString& t : kCatalogue)
        if (!uses.contains(t))
            uses.insert(t, "the catalogue of the program's own texts");
    return uses;
}

QString languagePath(const QString& name) { return kShare + "/lang/" + name; }

// Token -> the English wording written beside it in the sources, as in
// UserText("[ERR_X]", "Cannot " "open %1"): what a user reads when the
// language in use has no value for the token.
QMap<QString, QString> englishBesideTokens()
{
    // Matches an opening bracket, a token literal, a comma and one or more literals in a row; a
    // variable after the comma gives no match. The raw string needs its "re" delimiter because the
    // pattern itself contains a bracket followed by a quote.
    static const QRegularExpression pair(R"re(\(\s*"(\[[A-Z][A-Z0-9_]*\])"\s*,\s*((?:"(?:[^"\\]|\\.)*"\s*)+))re");
    static const QRegularExpression piece(R"re("((?:[^"\\]|\\.)*)")re");
    QMap<QString, QString> english;
    const QString srcDir = QDir::cleanPath(kShare + "/../src");
    QDirIterator sources(srcDir, {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
    while (sources.hasNext()) {
        const QString text = readText(sources.next());
        for (const auto& m : pair.globalMatch(text)) {
            // Adjacent literals are joined as the compiler joins them: "Cannot " and "open %1"
            // become "Cannot open %1".
            QString wording;
            for (const auto& p : piece.globalMatch(m.captured(2)))
                wording += p.captured(1).replace("\\\"", "\"").replace("\\\\", "\\");
            english.insert(m.captured(1), wording);
        }
    }
    return english;
}

QSet<QString> placeholdersIn(const QString& text)
{
    // The result is a set because a translation may reorder or repeat its arguments: "%1 in %2"
    // and "%2: %1" both give %1 and %2.
    static const QRegularExpression placeholder("%[1-9]");
    QSet<QString> found;
    for (const auto& m : placeholder.globalMatch(text))
        found << m.captured(0);
    return found;
}

QSet<QString> namesIn(const TranslationTable& table)
{
    QSet<QString> names;
    // The name is what stands before the first "=", and a line without one has no name. Upper case
    // makes names comparable that the lookup treats as equal.
    for (const QString& line : table.lines())
        if (line.contains(u'='))
            names << line.section(u'=', 0, 0).toUpper();
    return names;
}
}

class ShippedLanguageTest : public QObject {
    Q_OBJECT
private slots:
    void scannersFindTokensWhereTheProgramWritesThem()
    {
        // Each line sets a trap: tokens in both kinds of comment, a bracket as a character
        // literal, a quote inside a raw string, a digit separator, an escaped quote, and two sort
        // lists. Only the five names expected below may come out.
        const QString src = "// \"[IN_COMMENT]\"\n"
                            "/* \"[IN_BLOCK]\" */ auto a = QStringLiteral(\"   [MSG_A]   \"); char c = '[';\n"
                            "auto b = u\"x [MSG_B]\"_s; auto r = u8R\"x(raw [MSG_C] \")x\"; int k = 1'000;\n"
                            "auto s = \"a\\\"[MSG_D]\"; auto sort = \"[ID] ASC\"; auto sql = \"[Descrizione] ASC\";\n"
                            "auto m = \"[MENU_&E]\";\n";
        QStringList found;
        for (const QString& lit : cppStringLiterals(src))
            found << tokensIn(lit);
        QCOMPARE(found, (QStringList{"[MSG_A]", "[MSG_B]", "[MSG_C]", "[MSG_D]", "[MENU_E]"}));
        QCOMPARE(sqlStringLiterals("VALUES (1, '[ORD_X]', 'it''s'), (2, '[ORD_Y]')"),
                 (QStringList{"[ORD_X]", "it's", "[ORD_Y]"}));
    }

    // The set drops duplicates, so the size is right only when all 82 names differ. Adding or
    // removing a token means changing this number as well.
    void catalogueIsComplete() { QCOMPARE(QSet<QString>(kCatalogue.begin(), kCatalogue.end()).size(), 82); }

    // One row for each language file; the other data functions of this class call this one to get
    // the same rows.
    void everyShippedFileTranslatesEveryTokenInUse_data()
    {
        QTest::addColumn<QString>("file");
        for (const QString& f : kLanguageFiles)
            QTest::newRow(qPrintable(f)) << f;
    }
    void everyShippedFileTranslatesEveryTokenInUse()
    {
        QFETCH(QString, file);
        // [CARICO_LINGUA] is in kCatalogue too, so only the exact place checked next proves that
        // the sources were scanned.
        const Uses uses = tokensUsed();
        // The scans themselves work: a token of the sources, one of the catalogue rows.
        QCOMPARE(uses.value("[CARICO_LINGUA]"), QString("localisation/LanguageChange.cpp"));
        // This token is not in kCatalogue and so has to come from a scan; the check is waived when
        // there is no catalogue.sql.
        QVERIFY(uses.contains("[STAMPA_INVENTARIO]") || !QFile::exists(kShare + "/db/catalogue.sql"));
        TranslationTable table;
        table.load(languagePath(file));
        QStringList missing;
        // An entry with an empty value counts as missing too. The names are gathered first, so one
        // run reports them all, each with its place.
        for (auto it = uses.cbegin(); it != uses.cend(); ++it)
            if (table.valueOf(it.key()).isEmpty())
                missing << it.key() + " (" + it.value() + ")";
        QVERIFY2(missing.isEmpty(), qPrintable(file + " has no value for: " + missing.join(", ")));
    }

    // Shipped files as the program and other editors expect them: UTF-8, CR LF,
    // one "[NAME]=value" entry per line, each name once.
    void shippedFilesAreWellFormed_data() { everyShippedFileTranslatesEveryTokenInUse_data(); }
    void shippedFilesAreWellFormed()
    {
        QFETCH(QString, file);
        // The raw bytes are examined because TranslationTable::load() also accepts other encodings
        // and line ends and would hide a badly written file.
        const QByteArray bytes = readBytes(languagePath(file));
        QVERIFY(!bytes.isEmpty());
        // Stateless makes a sequence cut off at the end of the file an error, instead of a state
        // kept for a next call.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = utf8.decode(bytes);
        QVERIFY2(!utf8.hasError(), "not UTF-8");
        QVERIFY2(bytes.endsWith("\r\n"), "last line without CR LF");
        // With the two equal counts no CR or LF stands alone: "a\rb\r\n" has two CR but only one
        // pair, and fails.
        QCOMPARE(bytes.count('\n'), bytes.count("\r\n"));
        QCOMPARE(bytes.count('\r'), bytes.count("\r\n"));
        // The \S after the "=" refuses an empty value and one that begins with a blank.
        static const QRegularExpression entry(R"(^\[[A-Z0-9_]+\]=\S)");
        QSet<QString> seen;
        // The text ends in CR LF, so the last element of the split is always empty and is left out
        // below. Empty lines elsewhere are allowed.
        const QStringList lines = text.split("\r\n");
        for (const QString& line : lines.mid(0, lines.size() - 1)) {
            if (line.isEmpty())
                continue;
            QVERIFY2(entry.match(line).hasMatch(), qPrintable("not an entry: " + line));
            const QString name = line.section(u'=', 0, 0);
            QVERIFY2(!seen.contains(name), qPrintable("twice: " + name));
            seen << name;
        }
    }

    void filesOfferTheSameTokensAndEnglishIsTheDefault()
    {
        QMap<QString, QSet<QString>> names;
        for (const QString& f : kLanguageFiles) {
            TranslationTable table;
            table.load(languagePath(f));
            names[f] = namesIn(table);
        }
        for (const QString& f : kLanguageFiles) {
            // The difference is taken both ways, so names lacking in a file and names found only
            // there are both reported.
            const QSet<QString> onlyElsewhere = names["language.ini"] - names[f];
            const QSet<QString> onlyHere = names[f] - names["language.ini"];
            QVERIFY2(onlyElsewhere.isEmpty() && onlyHere.isEmpty(),
                     qPrintable(f + " differs from language.ini in: "
                                + QStringList((onlyElsewhere + onlyHere).values()).join(", ")));
        }
        // These two must be equal byte for byte, so an edit to one has to be made in the other as
        // well.
        QCOMPARE(readBytes(languagePath("language.ini")), readBytes(languagePath("english.lng")));
    }

    // The English written beside a token in the code is what shows when a
    // language file lacks the token: it must read as the shipped English.
    void englishInTheCodeIsTheShippedEnglish()
    {
        // Were the pattern to stop matching, the map would be empty and the loop below would
        // compare nothing; looking for one known token guards against that.
        const QMap<QString, QString> english = englishBesideTokens();
        QVERIFY(english.value("[ERR_CAMPO_NUMERO]").contains("is not a valid number")); // the scan works
        TranslationTable table;
        table.load(languagePath("english.lng"));
        QStringList differ;
        // The comparison is exact, blanks and punctuation included. A token the file lacks gives
        // an empty value and is reported too.
        for (auto it = english.cbegin(); it != english.cend(); ++it)
            if (table.valueOf(it.key()) != it.value())
                differ << it.key() + " code: " + it.value() + " | file: " + table.valueOf(it.key());
        QVERIFY2(differ.isEmpty(), qPrintable(differ.join("\n")));
    }

    // A translation that drops or invents a "%n" loses the name, value or
    // reason that the message is about.
    void translationsKeepTheArgumentsOfEachMessage_data() { everyShippedFileTranslatesEveryTokenInUse_data(); }
    void translationsKeepTheArgumentsOfEachMessage()
    {
        QFETCH(QString, file);
        TranslationTable english, other;
        english.load(languagePath("english.lng"));
        other.load(languagePath(file));
        QStringList differ;
        // The English names are enough here, since another test makes sure that all the files have
        // the same ones.
        for (const QString& name : namesIn(english))
            if (placeholdersIn(english.valueOf(name)) != placeholdersIn(other.valueOf(name)))
                differ << name;
        QVERIFY2(differ.isEmpty(), qPrintable(file + ": " + differ.join(", ")));
    }

    void eachLanguageNamesAShippedManual_data() { everyShippedFileTranslatesEveryTokenInUse_data(); }
    void eachLanguageNamesAShippedManual()
    {
        QFETCH(QString, file);
        TranslationTable table;
        table.load(languagePath(file));
        // The value is taken as a file name in the manual folder, so changing it in a language
        // file means shipping a manual of that name.
        const QString manual = table.valueOf("[MANUALE]");
        QVERIFY2(QFile::exists(kShare + "/manual/" + manual), qPrintable(manual));
    }
};

ENOCELL_TEST(ShippedLanguageTest)
#include "ShippedLanguageTest.moc"
