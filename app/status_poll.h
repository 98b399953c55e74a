// Work done on a thread of its own while the window draws (a scan read, a store's finer level),
// looked at from the main loop: its progress on the status line until it is done, then its end
// run there.
#pragma once

#include <GL/freeglut.h>

#include <string>
#include <utility>

// How often the main loop looks at the work and redraws its progress.
inline constexpr unsigned statusPollMilliseconds = 100;

// The status line, redrawn.
void showStatusLine(const std::string& text);

// One look at the work current holds (none: nothing to do; a look set for an earlier work, of
// another generation, does nothing): once it is done, finish takes it; else progress(work) is
// shown and the next look is set (again, with the same generation).
template <class Held, class Progress, class Finish>
void lookAtWork(Held& current, int ofGeneration, int generation, void (*again)(int), Progress progress, Finish finish)
{
    if (!current || ofGeneration != generation)
        return;
    if (current->done) {
        finish(std::move(current));
        return;
    }
    showStatusLine(progress(*current));
    glutTimerFunc(statusPollMilliseconds, again, generation);
}

// The first look at new work, its progress shown now.
template <class Work, class Progress>
void startLooking(Work& work, int generation, void (*look)(int), Progress progress)
{
    showStatusLine(progress(work));
    glutTimerFunc(statusPollMilliseconds, look, generation);
}
