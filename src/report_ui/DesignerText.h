#pragma once
#include "core/UserText.h"
#include "report/Template.h"
#include "report_ui/UiText.h"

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
    QString operator()(const UserText& text) const { return text.text(m_translate); }

    QString bandType(BandType type) const { return bandTypeCaption(type).text(m_translate); }

private:
    Translate m_translate;
};

constexpr BandType allBandTypes[] = {BandType::ReportTitle,  BandType::PageHeader,  BandType::GroupHeader,
                                     BandType::MasterData,   BandType::GroupFooter, BandType::PageFooter,
                                     BandType::ReportSummary};

}
