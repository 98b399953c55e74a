/*
 * Defines the one window state that the window callbacks share.
 */
#include "app/window_state.h"

WindowState windowState;
