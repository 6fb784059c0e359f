// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ringdesk/features/spreadsheet/importfile.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringDecoder>

// The lines of a text file, handed over one at a time so that a file of any size costs little
// memory. open() first reads the whole file once: it finds the encoding (UTF-16 with a byte-order
// mark, UTF-8 with or without one, else GB18030) and refuses binary files, damaged text and
// over-long lines before a single line is imported.
namespace sheets {

class TextFileLines {
public:
    // False with *problem when the file cannot be read or is not acceptable text (also when a line
    // is longer than maxLineBytes).
    bool open(const QString& path, QString* problem, qint64 maxLineBytes = kMaxTextLineBytes);
    // The next line without its line end; false at the end of the file.
    bool next(QString& line);

private:
    enum class Encoding { Utf8, Gb18030, Utf16 };
    bool check(QString* problem);
    bool rewind();
    // The next line up to its '\n' (at most one byte more than a line may hold), or false at the end.
    bool nextRaw(QByteArray& line);
    bool nextWide(QString& line);

    QFile m_file;
    qint64 m_maxLine = kMaxTextLineBytes;
    Encoding m_encoding = Encoding::Utf8;
    bool m_utf8Mark = false;
    qint64 m_bodyStart = 0;  // after the byte-order mark
    QByteArray m_buffer;  // for nextRaw
    QStringConverter::Encoding m_wide = QStringConverter::Utf16LE;
    QStringDecoder m_decoder;
    QString m_pending;  // decoded UTF-16 text from m_position on is not handed over yet
    qsizetype m_position = 0;
    bool m_first = true;  // the next line is the file's first
};

}  // namespace sheets
