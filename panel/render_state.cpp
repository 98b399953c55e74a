/*
 * Defines the global RenderState object, which lives as long as the program.
 */
#include "panel/render_state.h"

RenderState renderState;
