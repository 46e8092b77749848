#pragma once
#include <QList>

class CellarContext;
class QWidget;
class TSelezioneForm;

namespace db {
class Table;
}

namespace printout {
class CataloguePrintout;
struct CatalogueEntry;
struct SortOrder;
}

// One printout of the print catalogue, from its menu entry to the closed
// preview: the selection window preset from the catalogue row and shown,
// then the printout prepared as printout::CataloguePrintout prepares it,
// narrowed by what the window holds, and previewed.
class PrintRun {
public:
    // The preview opens over `previewParent`.
    PrintRun(CellarContext& context, TSelezioneForm& selection, QWidget* previewParent);
    void run(int catalogueId);

private:
    void presetWindow(const printout::CataloguePrintout& printout);
    // The places of the printout's sheet of labels; 0 when it is none.
    int labelPlacesOf(const printout::CatalogueEntry& entry) const;
    const printout::SortOrder& chosenSortOrder(const QList<printout::SortOrder>& orders) const;
    // The preview's saves of its rows as CSV.
    // The rows `table` shows, offered as files beside the preview.
    void offerCsvSaves(bool journal, db::Table& table);

    CellarContext& m_context;
    TSelezioneForm& m_selection;
    QWidget* m_previewParent;
};
