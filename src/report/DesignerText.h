/*
 * Supplies the report designer's captions by passing a token and its English text, with the stored
 * translator, to uiText. Band types get their captions through the same call, and a constant array
 * lists them for code that needs to go through them.
 */
#pragma once
#include "report/UiText.h"
#include "report/Template.h"

#include <QString>
#include <functional>

namespace report {

// The designer's own captions: the translation of a "[DES_...]" token from the
// report's UI translator, or the English text when there is none.
class DesignerText {
public:
    using Translate = std::function<QString(const QString&)>;
    explicit DesignerText(Translate translate = {}) : m_translate(std::move(translate)) {}

    QString operator()(const char* token, const char* english) const { return uiText(m_translate, token, english); }

    QString bandType(BandType type) const
    {
        // There is no default case, so compilers that check enum switches can point out a band
        // type added without a caption. A value outside the cases gives an empty string.
        switch (type) {
        case BandType::ReportTitle: return (*this)("[DES_BANDA_TITOLO]", "Report title");
        case BandType::PageHeader: return (*this)("[DES_BANDA_TESTA_PAGINA]", "Page header");
        case BandType::GroupHeader: return (*this)("[DES_BANDA_TESTA_GRUPPO]", "Group header");
        case BandType::MasterData: return (*this)("[DES_BANDA_DATI]", "Master data");
        case BandType::GroupFooter: return (*this)("[DES_BANDA_PIEDE_GRUPPO]", "Group footer");
        case BandType::PageFooter: return (*this)("[DES_BANDA_PIEDE_PAGINA]", "Page footer");
        case BandType::ReportSummary: return (*this)("[DES_BANDA_RIEPILOGO]", "Report summary");
        }
        return {};
    }

private:
    // May be empty, as it is by default.
    Translate m_translate;
};

// Kept by hand in the same order as the switch above; a new band type has to be added to both.
constexpr BandType allBandTypes[] = {BandType::ReportTitle, BandType::PageHeader,  BandType::GroupHeader,
                                     BandType::MasterData,  BandType::GroupFooter, BandType::PageFooter,
                                     BandType::ReportSummary};

}
