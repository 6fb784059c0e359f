#include "ringdesk/features/reports/ui/reportprinting.h"

#include "ringdesk/features/reports/reportengine.h"
#include "ringdesk/features/reports/reportpainter.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace report {

bool printPrepared(const Report& report, QPrinter& printer, QString* error)
{
    const auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    const PreparedReport& prepared = report.prepared();
    if (prepared.isEmpty())
        return fail(QStringLiteral("The report has not been prepared."));
    const PageFormat& page = prepared.layout.page;
    const QPageSize size(QSizeF(std::min(page.width, page.height), std::max(page.width, page.height)),
                         QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
    printer.setFullPage(true);
    printer.setPageLayout(QPageLayout(size, page.width > page.height ? QPageLayout::Landscape : QPageLayout::Portrait,
                                      QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    QPainter painter;
    if (!painter.begin(&printer))
        return fail(QStringLiteral("The printer %1 cannot be used.").arg(printer.printerName()));
    const double pxPerMm = printer.resolution() / 25.4;
    const int from = printer.fromPage() > 0 ? printer.fromPage() - 1 : 0;
    const int to = printer.toPage() > 0 ? std::min(printer.toPage(), prepared.pageCount()) : prepared.pageCount();
    for (int i = from; i < to; ++i) {
        if (i > from)
            printer.newPage();
        paintItems(painter, report.composePage(i), pxPerMm);
    }
    return painter.end() ? true : fail(QStringLiteral("Printing on %1 failed.").arg(printer.printerName()));
}

bool printToDefaultPrinter(const Report& report, QString* error)
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) {
        if (error)
            *error = QStringLiteral("No printer is set up on this computer.");
        return false;
    }
    QPrinter printer(info, QPrinter::HighResolution);
    return printPrepared(report, printer, error);
}

}  // namespace report
