#include "panel/control_actions.h"

void controlCallback(int) {}
void installDataSetLoadHooks() {}
