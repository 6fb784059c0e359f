// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "pcframereader.h"
#include "simencoder.h"

#include <string>
#include <vector>

namespace boxsim {

// A caller-ID box on the master side of a pseudo-terminal. Programs open the slave side.
class Simulator {
public:
    Simulator() = default;
    ~Simulator();
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    // Opens the pty pair in raw mode; false with a message on standard error when that fails.
    bool open();
    const std::string& devicePath() const { return m_path; }

    // Serves the line and the commands on `commandFd` until "quit", or until the commands end
    // unless `stayAfterEof`. Returns the exit code.
    int run(int commandFd, bool stayAfterEof);

    // Carries out one command line; false with `error` set when the line is not understood.
    bool execute(const std::string& line, std::string& error);
    bool quitRequested() const { return m_quit; }

private:
    struct StoredCall {
        std::string number;
        std::string date;
    };

    void readFromPc();
    void answer(const PcFrame& frame);
    void send(const Bytes& bytes);
    void sendInTwo(const Bytes& bytes, std::size_t first);
    bool sendRecord(const std::vector<std::string>& words, std::string& error);

    int m_master = -1;
    int m_slave = -1; // kept open so the line stays up while no program has it open
    std::string m_path;
    PcFrameReader m_reader;
    int m_lineState = 0;
    bool m_refuseDial = false;
    bool m_silent = false;
    bool m_quit = false;
    std::vector<StoredCall> m_stored;
};

// The PC clock as MMDDhhmm.
std::string clockDate();

} // namespace boxsim
