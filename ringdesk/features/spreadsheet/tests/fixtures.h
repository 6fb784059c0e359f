// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

// Files the tests make themselves: zip files of hand-written parts, and workbooks written cell by
// cell with the writing library (so that the reader under test meets what another writer produces).
namespace fixtures {

// A zip file holding the parts in order (deflated).
bool writeZip(const QString& path, const QList<QPair<QString, QByteArray>>& parts);

// A minimal workbook whose first sheet is sheetXml (the <sheetData> content) and whose shared
// strings are strings; extra parts are added as given.
bool writeHandmadeWorkbook(const QString& path, const QByteArray& sheetData, const QStringList& strings = {},
                           const QByteArray& workbookPr = {}, const QByteArray& styles = {});

// A workbook of rows of values (QString, double, QDateTime; invalid = no cell), with shared strings
// or, when inlineStrings, inline strings.
bool writeWorkbook(const QString& path, const QVector<QVariantList>& rows, bool inlineStrings = false,
                   bool mergeB1C1 = false);

}  // namespace fixtures
