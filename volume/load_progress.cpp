/*
 * Passes each progress report to the hook, or drops it when unset.
 */
#include "volume/load_progress.h"

std::function<void(const LoadProgress&)> loadProgressHook;

void reportLoadProgress(const std::string& step, int percent, bool first)
{
    if (loadProgressHook)
        loadProgressHook(LoadProgress{step, percent, first});
}
