// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ringdesk/features/reports/reporttemplate.h"

#include <QByteArray>
#include <QString>

// The template file format: UTF-8 XML, root element <ringreport version="1">, one file per template.
namespace report {

struct TemplateReadResult {
    bool ok = false;
    QString error;  // why the data is not a template (with the line), when !ok
    ReportTemplate report;
};

// Larger files are refused, as are documents with a document type (<!DOCTYPE>), more than 10,000
// bands and objects or more than 1,000 variables.
constexpr qsizetype kMaxTemplateBytes = qsizetype(10) << 20;

TemplateReadResult readTemplate(const QByteArray& xml);
QByteArray writeTemplate(const ReportTemplate& report);

// Files: the error names the file. Saving creates the folder when missing and replaces the file
// only once the new one is complete.
TemplateReadResult loadTemplateFile(const QString& path);
bool saveTemplateFile(const ReportTemplate& report, const QString& path, QString* error = nullptr);

// The message for a file that cannot be written, naming it.
QString cannotWrite(const QString& path, const QString& reason);

}  // namespace report
