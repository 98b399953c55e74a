/*
 * Defines the one shared window record, which starts with the header's default geometry.
 */
#include "core/window_state.h"

WindowState windowState;
