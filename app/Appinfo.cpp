// The program's name as the windows show it.
#include "Moduleselector.h"

QString QuillonAppName() { return ModuleSelector().GetAppName(); }
