// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// Writing a zip file (minizip): small parts whole, and one part at a time as a stream, so that a
// large part never sits in memory.
namespace sheets {

class ZipWriter {
public:
    ZipWriter() = default;
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    // Creates the file (an existing one is emptied). level: zlib's 1 (fast) to 9 (small).
    bool open(const QString& path, int level);
    // A whole part.
    bool add(const char* name, const QByteArray& data);
    // Streaming one part: beginPart, write as often as needed, endPart.
    bool beginPart(const char* name);
    bool write(const char* data, qsizetype size);
    bool endPart();
    // Writes the directory and closes the file; without it the file is no zip file.
    bool close();

    QString error() const { return m_error; }

private:
    bool fail(const QString& what);

    void* m_zip = nullptr;
    int m_level = 1;
    bool m_partOpen = false;
    qint64 m_partBytes = 0;
    QString m_error;
};

}  // namespace sheets
