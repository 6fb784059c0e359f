// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/inifile.h"

#include <QColor>
#include <QFont>
#include <QPalette>

// Between the settings files' plain font and colour values and Qt's.
namespace common {

QFont toQFont(const FontDesc& font);
// The colour and character set are not part of a QFont; they are carried over from `base`.
FontDesc fromQFont(const QFont& font, const FontDesc& base = FontDesc());

// System colours come from the palette; clNone and clDefault give an invalid QColor.
QColor toQColor(TColor color, const QPalette& palette);
QColor toQColor(TColor color);           // with the application's palette
TColor fromQColor(const QColor& color);  // an invalid colour gives clDefault

}  // namespace common
