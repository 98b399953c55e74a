/*
 * Defines the one settings object with static lifetime, so pointers into it last the run.
 */
#include "core/render_state.h"

RenderState renderState;
