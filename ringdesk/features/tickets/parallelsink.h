// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ringdesk/features/tickets/billsink.h"

// A printer on a parallel port device (/dev/lp0), written a byte at a time as the port takes it.
class ParallelSink : public BillSink {
public:
    explicit ParallelSink(QString devicePath) : m_path(std::move(devicePath)) {}
    Status deliver(const QList<QByteArray>& pieces) override;

private:
    QString m_path;
};
