#pragma once
#include <QString>
#include <functional>

namespace report {
class Report;
}

// Passes the text of every object on every page of the loaded template through
// translate, each text as one string (CR LF after every line) split back into
// lines afterwards. The counts of pages and objects are taken before the walk.
// The template's own title goes through translate as well.
void translateTemplate(report::Report& report, const std::function<QString(const QString&)>& translate);
