#pragma once
#include "report/Template.h"

#include <QByteArray>
#include <QString>

namespace report {

// The "*.frf" file: UTF-8 XML, versioned, geometry in millimetres, object text
// verbatim in the element body, attributes in a fixed order, defaults left out.
// Every failure throws AppError naming the file and the line.
namespace TemplateFile {

constexpr int formatVersion = 1;

ReportTemplate load(const QString& path);
ReportTemplate parse(const QByteArray& xml, const QString& sourceName);

QByteArray serialize(const ReportTemplate& report);
void save(const ReportTemplate& report, const QString& path); // atomic replace

// Hostile-input limits.
constexpr qint64 maxFileBytes = 32 * 1024 * 1024;
constexpr int maxPages = 100;
constexpr int maxObjectsPerPage = 10000;
constexpr int maxTextChars = 65536;
constexpr int maxPictureBytes = 16 * 1024 * 1024;
constexpr double maxPaperMm = 5000;

}
}
