/*
 * Stores the text in the default scene before requesting the redisplay.
 */
#include "app/status_poll.h"

#include "panel/control_actions.h"
#include "scene/scene.h"

void showStatusLine(const std::string& text)
{
    defaultScene().statusText = text;
    redisplayAfterChange();
}
