#pragma once
#include <QList>
#include <QString>
#include <QStringList>

class CellarContext;
class QWidget;
class TSelezioneForm;

// One printout of the print catalogue, from its menu entry to the closed
// preview: the catalogue row, the selection window preset and shown, the
// template loaded and translated, the cards ordered and narrowed (or the
// journal narrowed to the chosen days) while the report is prepared and
// previewed, then the filters put back.
//
// A catalogue row that cannot be printed as it stands (an unknown kind or sort
// setting, a sort order that does not exist or names no column of the cards)
// stops the run with a message before anything is loaded or narrowed.
class PrintRun {
public:
    // The preview opens over `previewParent`.
    PrintRun(CellarContext& context, TSelezioneForm& selection, QWidget* previewParent);
    void run(int catalogueId);

private:
    struct Printout {
        QString name;         // translated menu caption, for messages
        QString templateFile; // "Tracciato"
        bool journal = false; // "Selezione" "G"; "C" is a card printout
        QString sorting;      // "Ordinamento": "*", "G" or the ID of a sort order
    };
    struct SortOrder {
        qint64 id = 0;
        QString name; // translated
        QString keys; // comma text
    };

    Printout readPrintout(int catalogueId);
    // The places of the printout's sheet of labels; 0 when it is none.
    int labelPlacesOf(const Printout& printout) const;
    void readSortOrders();
    int lockedSortPosition(const Printout& printout) const; // -1 when the user picks
    void presetWindow(const Printout& printout, int lockedPosition);
    const SortOrder& chosenSortOrder() const;
    void orderCards(const SortOrder& order);
    void loadTemplate(const Printout& printout);
    void prepareAndPreview(bool journal);
    // The preview's saves of its rows as CSV.
    void offerCsvSaves(bool journal);
    void putFiltersBack();

    CellarContext& m_form;
    TSelezioneForm& m_selection;
    QWidget* m_previewParent;
    QList<SortOrder> m_orders; // the sort box's entries, by ascending ID
};
