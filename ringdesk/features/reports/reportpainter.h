// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ringdesk/features/reports/preparedreport.h"

#include <QList>
#include <QString>

#include <functional>

class QPainter;

namespace report {

class GlyphTexts;
class Report;

// Draws placed objects with the painter's origin at the paper's top-left corner; pxPerMm is the
// device's scale. Fonts keep their point size in millimetres on any device. With glyphs (made for
// the same painter and kept from page to page), texts that fit their box on one line are drawn from
// glyphs looked up once instead of being laid out one by one.
void paintItems(QPainter& painter, const QList<PlacedItem>& items, double pxPerMm, GlyphTexts* glyphs = nullptr);

// Every page of a prepared report in a PDF file of the template's paper size, fonts embedded.
// `progress(done, total)` is asked after each page; false from it stops the export (no file is left).
bool writePdf(const Report& report, const QString& path, QString* error = nullptr,
              const std::function<bool(int done, int total)>& progress = {});

// The inner gap between a text box's edges and its text, in millimetres.
inline constexpr double kTextGapX = 0.5;
inline constexpr double kTextGapY = 0.25;

}  // namespace report
