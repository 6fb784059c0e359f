#pragma once

#include <string>
#include <string_view>

// FIXME: stop-gap until the platform library is linked; same behaviour as platform/paths.h and
// platform/codepage.h. Remove once common links `platform`.
namespace common::stopgap {

std::string systemDir();
std::string appDir(); // with a trailing '/'
std::string programBaseName();
int systemLanguageId();  // $RINGSUITE_LANGID, else from the locale
bool isValidUtf8(std::string_view bytes);
std::string fileTextToUtf8(std::string_view bytes);

} // namespace common::stopgap
