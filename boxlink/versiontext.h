// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

namespace boxlink {

// Collects what the box sends after power-up until its version text is complete: the text from the
// first version marker letter up to the first carriage return.
class VersionTextCollector {
public:
    static constexpr qsizetype kKeepAbove = 200;
    static constexpr qsizetype kKeepFrom = 179;  // the 180th character

    // Appends an arrival; the version text once marker and carriage return are both there (empty
    // when the carriage return comes first). The buffer is emptied then.
    std::optional<QString> append(const QByteArray& bytes);

    const QByteArray& buffer() const { return m_buffer; }

private:
    QByteArray m_buffer;
};

}  // namespace boxlink
