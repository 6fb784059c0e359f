// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

// SIGTERM and SIGINT (a desktop log-out, systemctl --user stop, Ctrl-C) as one call on the main
// thread, where the program can end in order. A second signal ends the process the default way.
// One instance per process.
class TerminationSignals : public QObject {
public:
    explicit TerminationSignals(std::function<void()> onSignal, QObject* parent = nullptr);
    ~TerminationSignals() override;

private:
    void arrived();

    std::function<void()> m_onSignal;
    QSocketNotifier* m_notifier = nullptr;
};
