// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>

#include <ostream>

// The words of a PDF with their boxes, as poppler's text extraction finds them (pdftotext -bbox).
struct PdfWord {
    QString text;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;  // points from the page's top-left corner
};

struct PdfPage {
    double width = 0, height = 0;  // points
    QList<PdfWord> words;
};

// False with the reason when pdftotext is missing or fails.
bool readPdfWords(const QString& pdfPath, QList<PdfPage>& pages, QString& error);

// The fonts a PDF uses, each with whether it is embedded (pdffonts); false with the reason on failure.
struct PdfFont {
    QString name;
    bool embedded = false;
};
bool readPdfFonts(const QString& pdfPath, QList<PdfFont>& fonts, QString& error);

inline constexpr double kPointsPerMm = 72.0 / 25.4;

// Readable QStrings in test failures.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
