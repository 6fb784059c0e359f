// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/spreadsheet/ziparchive.h"

#include <QFile>

#include <minizip/unzip.h>

namespace sheets {

namespace {
// Each readChunk asks for up to this many bytes, so streaming a part buffers at most about 256 KB
// at a time.
constexpr int kChunk = 256 * 1024;
}

// Closes any open part before the archive handle, which is only set when open() succeeded.
ZipArchive::~ZipArchive()
{
    closePart();
    if (m_zip)
        unzClose(static_cast<unzFile>(m_zip));
}

bool ZipArchive::open(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    // unzOpen64 answers null when the file is absent or its directory cannot be read.
    m_zip = unzOpen64(name.constData());
    if (!m_zip) {
        m_error = QStringLiteral("not a zip file, or an incomplete one");
        return false;
    }
    return true;
}

bool ZipArchive::contains(const QString& name) const
{
    return m_zip && unzLocateFile(static_cast<unzFile>(m_zip), name.toUtf8().constData(), 0) == UNZ_OK;
}

// Locating makes the part minizip's current file, which the info and open calls then act on;
// m_part is set before any check so every message names the part.
bool ZipArchive::openPart(const QString& name, qint64 limit)
{
    closePart();
    auto* zip = static_cast<unzFile>(m_zip);
    m_part = name;
    if (!zip || unzLocateFile(zip, name.toUtf8().constData(), 0) != UNZ_OK) {
        m_error = QStringLiteral("the part %1 is missing").arg(name);
        return false;
    }
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
        m_error = QStringLiteral("the part %1 cannot be read").arg(name);
        return false;
    }
    // The header's size is only a first check; readChunk counts what really comes out against the
    // same limit. limit >> 20 reports whole MB, so 100 << 20 shows as 100.
    if (qint64(info.uncompressed_size) > limit) {
        m_error = QStringLiteral("the part %1 unpacks to more than %2 MB").arg(name).arg(limit >> 20);
        return false;
    }
    if (unzOpenCurrentFile(zip) != UNZ_OK) {
        m_error = QStringLiteral("the part %1 cannot be unpacked").arg(name);
        return false;
    }
    m_partOpen = true;
    m_limit = limit;
    m_done = 0;
    return true;
}

// Must follow a successful openPart.
bool ZipArchive::readChunk(QByteArray& chunk)
{
    chunk.resize(kChunk);
    const int n = unzReadCurrentFile(static_cast<unzFile>(m_zip), chunk.data(), kChunk);
    if (n < 0) {
        chunk.clear();
        m_error = QStringLiteral("the part %1 is damaged").arg(m_part);
        return false;
    }
    // m_done counts bytes actually unpacked so far for this part.
    chunk.resize(n);
    m_done += n;
    // The sizes in the headers may lie: count what really comes out.
    if (m_done > m_limit) {
        chunk.clear();
        m_error = QStringLiteral("the part %1 unpacks to more than %2 MB").arg(m_part).arg(m_limit >> 20);
        return false;
    }
    // At the end of the part, closing lets minizip check the checksum, so a damaged part fails
    // here even after all its bytes came out.
    if (n == 0) {
        const int rc = unzCloseCurrentFile(static_cast<unzFile>(m_zip));
        m_partOpen = false;
        if (rc == UNZ_CRCERROR) {
            m_error = QStringLiteral("the part %1 is damaged (checksum)").arg(m_part);
            return false;
        }
    }
    return true;
}

void ZipArchive::closePart()
{
    if (m_partOpen && m_zip)
        unzCloseCurrentFile(static_cast<unzFile>(m_zip));
    m_partOpen = false;
}

// Collects chunks until the empty one; on failure data holds what was read so far and error()
// tells why.
bool ZipArchive::read(const QString& name, qint64 limit, QByteArray& data)
{
    data.clear();
    if (!openPart(name, limit))
        return false;
    QByteArray chunk;
    for (;;) {
        if (!readChunk(chunk))
            return false;
        if (chunk.isEmpty())
            return true;
        data += chunk;
    }
}

}  // namespace sheets
