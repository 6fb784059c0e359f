// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// Double-byte characters as 16x16 glyphs of an HZK16 file (94 x 94 GB2312 glyphs of 32 bytes, 16 rows
// of 2 bytes, leftmost dot in the high bit), sent as 8-dot bit-image columns. Single bytes pass as
// they are. Empty when the text is empty or the file is missing.
QByteArray HzkBitImage(const QByteArray& text, bool enlarged, const QString& hzkPath);

// The file name in the program folder.
inline constexpr char kHzkFileName[] = "HZK16";
