// SPDX-License-Identifier: GPL-3.0-or-later
#include "pdfwords.h"

#include <QProcess>
#include <QXmlStreamReader>

// Runs pdftotext with -bbox, writing its XHTML to standard output ("-"). Each page element becomes
// a PdfPage, and each word element is added to the latest page. Results are appended to pages, not
// replacing what is there.
bool readPdfWords(const QString& pdfPath, QList<PdfPage>& pages, QString& error)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdfPath, QStringLiteral("-")});
    // Waits up to 60 seconds. A timeout, a crash or a nonzero exit becomes an error carrying the
    // tool's standard error.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        error = QStringLiteral("pdftotext failed: ") + p.errorString() +
                QString::fromUtf8(p.readAllStandardError());
        return false;
    }
    QXmlStreamReader xml(p.readAllStandardOutput());
    while (!xml.atEnd()) {
        if (!xml.readNext() || !xml.isStartElement())
            continue;
        const auto a = xml.attributes();
        if (xml.name() == QLatin1String("page")) {
            // A missing attribute reads as 0.
            pages.append({a.value(QLatin1String("width")).toDouble(),
                          a.value(QLatin1String("height")).toDouble(),
                          {}});
        } else if (xml.name() == QLatin1String("word") && !pages.isEmpty()) {
            PdfWord w;
            w.xMin = a.value(QLatin1String("xMin")).toDouble();
            w.yMin = a.value(QLatin1String("yMin")).toDouble();
            w.xMax = a.value(QLatin1String("xMax")).toDouble();
            w.yMax = a.value(QLatin1String("yMax")).toDouble();
            // readElementText reads up to and including the word's end tag.
            w.text = xml.readElementText();
            pages.last().words.append(w);
        }
    }
    // A premature end of the output is not treated as a failure; any other XML error is.
    if (xml.hasError() && xml.error() != QXmlStreamReader::PrematureEndOfDocumentError) {
        error = QStringLiteral("pdftotext output: ") + xml.errorString();
        return false;
    }
    return true;
}

// Runs pdffonts and appends, for each font line, its name and whether its emb column says yes.
bool readPdfFonts(const QString& pdfPath, QList<PdfFont>& fonts, QString& error)
{
    QProcess p;
    p.start(QStringLiteral("pdffonts"), {pdfPath});
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        error = QStringLiteral("pdffonts failed: ") + p.errorString() +
                QString::fromUtf8(p.readAllStandardError());
        return false;
    }
    // Two heading lines, then: name, type (may hold spaces), encoding, emb, sub, uni, object, ID.
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    for (qsizetype i = 2; i < lines.size(); ++i) {
        const QStringList cells = lines[i].split(u' ', Qt::SkipEmptyParts);
        if (cells.size() < 7)
            continue;
        // The type may contain spaces, so the emb column is counted from the end: it is fifth from
        // last, before sub, uni and the two cells of the object ID. Lines with fewer than seven
        // cells are skipped above.
        fonts.append({cells.first(), cells[cells.size() - 5] == QLatin1String("yes")});
    }
    return true;
}
