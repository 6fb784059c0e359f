// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/spreadsheet/zipwriter.h"

#include <QDateTime>
#include <QFile>

#include <minizip/zip.h>

#include <cerrno>
#include <cstring>

namespace sheets {

namespace {

// Parts are written without zip64 records, which not every reader of workbooks takes.
constexpr qint64 kMaxPartBytes = 0xFFFFFFFFLL;

// Local time for each entry's timestamp.
zip_fileinfo infoNow()
{
    const QDateTime now = QDateTime::currentDateTime();
    zip_fileinfo info{};
    info.tmz_date.tm_sec = uInt(now.time().second());
    info.tmz_date.tm_min = uInt(now.time().minute());
    info.tmz_date.tm_hour = uInt(now.time().hour());
    info.tmz_date.tm_mday = uInt(now.date().day());
    // struct tm counts months from 0, so March is stored as 2.
    info.tmz_date.tm_mon = uInt(now.date().month() - 1);
    info.tmz_date.tm_year = uInt(now.date().year());
    return info;
}

}  // namespace

// Ends an open part and writes the directory, so a writer dropped without close() still leaves a
// zip file; failures here go unreported.
ZipWriter::~ZipWriter()
{
    if (m_zip) {
        if (m_partOpen)
            zipCloseFileInZip(static_cast<zipFile>(m_zip));
        zipClose(static_cast<zipFile>(m_zip), nullptr);
    }
}

// Adds the C library's text for errno when it is set; callers zero errno before each minizip call
// so a stale value is not reported.
bool ZipWriter::fail(const QString& what)
{
    m_error = errno != 0 ? what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno)) : what;
    return false;
}

bool ZipWriter::open(const QString& path, int level)
{
    m_level = level;
    errno = 0;
    // APPEND_STATUS_CREATE creates the file or empties an existing one.
    m_zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    return m_zip || fail(QStringLiteral("cannot create the file"));
}

bool ZipWriter::beginPart(const char* name)
{
    // Only one part may be open at a time.
    if (!m_zip || m_partOpen)
        return false;
    const zip_fileinfo info = infoNow();
    errno = 0;
    // Deflated at the level given to open(); the final 0 asks for no zip64 record, in line with
    // kMaxPartBytes.
    if (zipOpenNewFileInZip64(static_cast<zipFile>(m_zip), name, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                              m_level, 0) != ZIP_OK)
        return fail(QStringLiteral("cannot write the part %1").arg(QLatin1String(name)));
    m_partOpen = true;
    m_partBytes = 0;
    return true;
}

bool ZipWriter::write(const char* data, qsizetype size)
{
    if (!m_partOpen)
        return false;
    // Counts uncompressed bytes, including those of the write being refused, and stops before a
    // part reaches kMaxPartBytes.
    m_partBytes += size;
    if (m_partBytes >= kMaxPartBytes) {
        errno = 0;
        return fail(QStringLiteral("a part of the file would hold more than 4 GB"));
    }
    errno = 0;
    return zipWriteInFileInZip(static_cast<zipFile>(m_zip), data, unsigned(size)) == ZIP_OK ||
           fail(QStringLiteral("cannot write the file"));
}

bool ZipWriter::endPart()
{
    if (!m_partOpen)
        return false;
    // Cleared before closing, so a failed close is not repeated by the destructor.
    m_partOpen = false;
    errno = 0;
    return zipCloseFileInZip(static_cast<zipFile>(m_zip)) == ZIP_OK || fail(QStringLiteral("cannot write the file"));
}

bool ZipWriter::add(const char* name, const QByteArray& data)
{
    // Stops at the first failing step; a failed write leaves the part open for close() or the
    // destructor to end.
    return beginPart(name) && write(data.constData(), data.size()) && endPart();
}

// m_zip is cleared even when zipClose fails, so the destructor never closes it twice.
bool ZipWriter::close()
{
    if (!m_zip)
        return false;
    if (m_partOpen && !endPart())
        return false;
    errno = 0;
    const int rc = zipClose(static_cast<zipFile>(m_zip), nullptr);
    m_zip = nullptr;
    return rc == ZIP_OK || fail(QStringLiteral("cannot write the file"));
}

}  // namespace sheets
