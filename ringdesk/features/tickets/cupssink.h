// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ringdesk/features/tickets/billsink.h"

// Raw jobs through CUPS: each delivery is one job with one document "print doc" of raw bytes, on the
// configured destination or else the default one, found on first use and then kept. Without either
// the delivery is Skipped, and the ticket reports that it found no printer.
class CupsSink : public BillSink {
public:
    explicit CupsSink(QString printerName) : m_name(std::move(printerName)) {}
    Status deliver(const QList<QByteArray>& pieces) override;
    // The destination jobs go to; empty when there is none.
    QString printerName();

private:
    QString m_name;
};

inline constexpr char kSpoolDocumentName[] = "print doc";
