// FIXME: temporary stand-in until the common library is merged; removed then.
#include "common/inifile.h"

void SetIniFileName(const std::string&) {}
