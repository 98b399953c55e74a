#include "panel/control_panel.h"

PanelControls panelControls;

void buildControlPanel() {}
