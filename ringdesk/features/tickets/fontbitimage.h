// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QFont>
#include <QImage>
#include <QString>

// A line drawn in a screen font and sent as 24-dot bit-image bands (ESC * 39). Needs a
// QGuiApplication for the fonts.
QByteArray FontBitImage(const QByteArray& text, int size, const QString& fontName);

// The bands of a black-on-white picture: per 24 rows the header and three bytes per pixel column,
// a bit set where the pixel is pure black, the top row in the high bit; ESC "2" at the end.
QByteArray imageBands(const QImage& image);

// The font of that name and point size, with a CJK font standing in where the name is not installed.
QFont ticketFont(const QString& name, int size);
