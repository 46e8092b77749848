#pragma once

class QString;
class CellarContext;

// The context's report component set up and loaded as printout/CellarReport.h
// says, for the windows' printouts, previews and designer sessions.
void setUpReport(CellarContext& context);
void loadReportTemplate(CellarContext& context, const QString& name);
