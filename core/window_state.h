// Window state: the main window's id, the render area right of the docked panel, the last
// mouse button event, and the transfer-function window's geometry of the last frame drawn.
#pragma once

// The window pixels a view draws in: its left and bottom edge and its size.
struct RenderArea {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

struct WindowState {
    int mainWindow = 0;
    int viewportX = 0;
    int viewportY = 0;
    int viewportWidth = 1024;
    int viewportHeight = 700;
    int mouseButton = -1;
    int mouseState = -1;
    int tfViewportWidth = 0;
    int tfViewportHeight = 0;
    float tfWorldWidth = 0.0f;
    float tfWorldHeight = 0.0f;
    RenderArea renderArea() const { return {viewportX, viewportY, viewportWidth, viewportHeight}; }
};

extern WindowState windowState;
