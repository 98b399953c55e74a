#include "options/options_file.h"

void saveOptions(const std::string&) { throw OptionsError("SaveError"); }
void loadOptions(const std::string&) { throw OptionsError("error while loading the xml config file: file not found"); }
