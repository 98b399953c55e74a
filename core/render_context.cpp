/*
 * Keeps the context object local to this file, so other code reaches it through the pointer.
 */
#include "core/render_context.h"

static RenderContext processRenderContext;
RenderContext* renderContext = &processRenderContext;
