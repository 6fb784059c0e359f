// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/core/languagewords.h"

#include "platform/langid.h"

// Apart from languagewords.cpp so that the word tables link without the platform library.
LanguageWords LanguageWords::forSystem()
{
    return forLanguage(platform::systemLanguageId());
}
