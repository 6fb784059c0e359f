// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/tickets/cupssink.h"

#include <cups/cups.h>

#include <cerrno>

namespace {

bool succeeded(ipp_status_t status)
{
    // The successful IPP statuses have codes below every error code, so a single comparison covers
    // all of them.
    return status <= IPP_STATUS_OK_EVENTS_COMPLETE;
}

BillSink::Status failure(ipp_status_t status)
{
    using Result = BillSink::Result;
    // Authentication and permission errors map to NoRight, and a missing or gone printer maps to
    // NoPrinter. Any other status is NoMemory when errno says ENOMEM, and NotReady otherwise.
    switch (status) {
    case IPP_STATUS_ERROR_FORBIDDEN:
    case IPP_STATUS_ERROR_NOT_AUTHENTICATED:
    case IPP_STATUS_ERROR_NOT_AUTHORIZED:
        return {Result::NoRight, int(status)};
    case IPP_STATUS_ERROR_NOT_FOUND:
    case IPP_STATUS_ERROR_GONE:
        return {Result::NoPrinter, int(status)};
    default:
        if (errno == ENOMEM)
            return {Result::NoMemory, int(status)};
        return {Result::NotReady, int(status)};
    }
}

}  // namespace

QString CupsSink::printerName()
{
    // A configured name is kept as is. The default destination is looked up only while the name is
    // empty, cached once found, and looked up again on the next call if none exists.
    if (m_name.isEmpty()) {
        if (cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr)) {
            m_name = QString::fromUtf8(dest->name);
            cupsFreeDests(1, dest);
        }
    }
    return m_name;
}

BillSink::Status CupsSink::deliver(const QList<QByteArray>& pieces)
{
    const QByteArray name = printerName().toUtf8();
    if (name.isEmpty())
        return {Result::Skipped, 0};
    // errno is cleared so that a stale ENOMEM from earlier calls does not turn a failure into
    // NoMemory.
    errno = 0;
    // Opening the printer: a destination of that name must exist.
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.constData(), nullptr);
    if (!dest) {
        const ipp_status_t status = cupsLastError();
        // A missing destination with a successful or internal last error counts as NoPrinter.
        return succeeded(status) || status == IPP_STATUS_ERROR_INTERNAL
                   ? Status{Result::NoPrinter, int(status)}
                   : failure(status);
    }
    cupsFreeDests(1, dest);
    const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, name.constData(), kSpoolDocumentName, 0, nullptr);
    if (job <= 0)
        return failure(cupsLastError());
    // The single document is raw and marked as the last one of the job. On failure, the job just
    // created is cancelled.
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, name.constData(), job, kSpoolDocumentName, CUPS_FORMAT_RAW, 1) !=
        HTTP_STATUS_CONTINUE) {
        const Status status = failure(cupsLastError());
        cupsCancelJob2(CUPS_HTTP_DEFAULT, name.constData(), job, 0);
        return status;
    }
    bool written = true;
    for (const QByteArray& piece : pieces) {
        // After a failed write, the remaining pieces are skipped. Empty pieces are never written.
        if (written && !piece.isEmpty())
            written = cupsWriteRequestData(CUPS_HTTP_DEFAULT, piece.constData(), size_t(piece.size())) ==
                      HTTP_STATUS_CONTINUE;
    }
    // The document is always finished, so that the connection is left in order.
    const ipp_status_t finished = cupsFinishDocument(CUPS_HTTP_DEFAULT, name.constData());
    if (!written || !succeeded(finished)) {
        // A failed write with a successful finish is reported as an internal error, which
        // failure() maps to NotReady unless errno says ENOMEM.
        const Status status = failure(succeeded(finished) ? IPP_STATUS_ERROR_INTERNAL : finished);
        cupsCancelJob2(CUPS_HTTP_DEFAULT, name.constData(), job, 0);
        return status;
    }
    return {};
}
