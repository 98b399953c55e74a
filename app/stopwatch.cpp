/*
 * Elapsed time is the difference of two clock readings in seconds, the later one read afresh while
 * running.
 */
#include "app/stopwatch.h"

#include <chrono>

double Stopwatch::secondsPerTick = 0.0;

Stopwatch::Stopwatch()
{
    using Period = std::chrono::steady_clock::period;
    // Must precede start(), because now() multiplies by it.
    if (!(secondsPerTick > 0.0))
        secondsPerTick = static_cast<double>(Period::num) / static_cast<double>(Period::den);
    start();
}

double Stopwatch::now()
{
    return static_cast<double>(std::chrono::steady_clock::now().time_since_epoch().count()) * secondsPerTick;
}

void Stopwatch::start()
{
    running = true;
    startTime = stopTime = now();
}

void Stopwatch::stop()
{
    // A repeated stop keeps the first stop time.
    if (running)
        stopTime = now();
    running = false;
}

double Stopwatch::elapsedSeconds() const { return (running ? now() : stopTime) - startTime; }
