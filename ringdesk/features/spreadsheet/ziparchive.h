// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// Reading parts of a zip file (minizip), with a bound on how much each part may unpack to, so that a
// small file crafted to unpack to gigabytes is refused instead of filling memory or disk.
namespace sheets {

class ZipArchive {
public:
    ZipArchive() = default;
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    // False when the file is missing or not a complete zip file.
    bool open(const QString& path);
    bool contains(const QString& name) const;

    // A whole part, at most limit bytes unpacked; false with error() otherwise.
    bool read(const QString& name, qint64 limit, QByteArray& data);

    // Streaming one part: openPart, then readChunk until it answers an empty array (the end) or
    // false (an error, also when more than limit bytes come out).
    bool openPart(const QString& name, qint64 limit);
    bool readChunk(QByteArray& chunk);
    void closePart();

    QString error() const { return m_error; }

private:
    void* m_zip = nullptr;
    bool m_partOpen = false;
    qint64 m_limit = 0;
    qint64 m_done = 0;
    QString m_part;
    QString m_error;
};

}  // namespace sheets
