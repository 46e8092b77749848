#include "TestMain.h"

#include "core/Errors.h"
#include "core/TranslationTable.h"
#include "os/MessageBox.h"
#include "widgets/ErrorGuard.h"

#include <QTest>
#include <new>
#include <stdexcept>

// Failures reach the user through the one guard, in the language in use.
class ErrorGuardTest : public QObject {
    Q_OBJECT

    ScriptedMessageBox box;
    TranslationTable italian{
        {"[ERR_CAMPO_NUMERO]='%1' non è un numero valido per %2", "[PREZZO_ACQUISTO]=Prezzo d'acquisto",
         "[ERR_DB_APERTURA]=Impossibile aprire il database %1: %2", "[ERR_MEMORIA]=La memoria non basta"}};

    QString shownAfter(const std::function<void()>& handler)
    {
        box.shown.clear();
        guard::run(handler);
        return box.shown.isEmpty() ? QString() : box.shown.first().text;
    }

private slots:
    void init()
    {
        MessageBox::install(&box);
        guard::setTranslation([this](const QString& t) { return italian.translate(t); });
    }
    void cleanup()
    {
        guard::setTranslation({});
        MessageBox::install(nullptr);
    }

    void messagesAreTranslatedWhereTheyAreShown()
    {
        const UserText price = UserText::caption("[PREZZO_ACQUISTO]", "Prezzo_Acq");
        const AppError notANumber(
            UserText("[ERR_CAMPO_NUMERO]", "'%1' is not a valid number for %2", {QString("44abc"), price}));
        QCOMPARE(shownAfter([&] { throw notANumber; }),
                 QString("'44abc' non è un numero valido per Prezzo d'acquisto."));
        QCOMPARE(notANumber.message(), QString("'44abc' is not a valid number for Prezzo_Acq"));

        // A reason inside a message is translated too; a token the language
        // lacks reads in English rather than as the bare token.
        const AppError nested(
            UserText("[ERR_DB_APERTURA]", "Cannot open the database %1: %2",
                     {QString("/cellar/enocell.mdb"), UserText("[ERR_DB_DANNEGGIATO]", "the file is damaged")}));
        QCOMPARE(shownAfter([&] { throw nested; }),
                 QString("Impossibile aprire il database /cellar/enocell.mdb: the file is damaged."));
    }

    // What the user typed is shown as typed: a "%2" in it is no placeholder,
    // and an argument missing from a translation is not invented.
    void argumentsAreSubstitutedOnce()
    {
        QCOMPARE(substituteArguments("'%1' for %2", {"50%2", "X"}), QString("'50%2' for X"));
        QCOMPARE(substituteArguments("%1 of %2 at 100%", {"a"}), QString("a of %2 at 100%"));
        QCOMPARE(UserText("[NONE]", "plain").text(nullptr), QString("plain"));
    }

    // Failures of libraries name the program's types and internals; the user
    // reads what became of the operation instead.
    void otherFailuresShowNoTypeName()
    {
        QCOMPARE(shownAfter([] { throw std::bad_alloc(); }), QString("La memoria non basta."));
        const QString other = shownAfter([] { throw std::out_of_range("vector::_M_range_check: __n"); });
        QVERIFY2(other.contains("could not be carried out") && !other.contains("vector") && !other.contains("std"),
                 qPrintable(other));
        QVERIFY(shownAfter([] { throw Abort(); }).isNull());
    }
};

ENOCELL_TEST(ErrorGuardTest)
#include "ErrorGuardTest.moc"
