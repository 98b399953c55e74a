// The frame timer: seconds since the last start, from the monotonic clock.
#pragma once

class Stopwatch {
public:
    Stopwatch();   // starts running
    void start();
    void stop();
    double elapsedSeconds() const;

    double startTime = 0.0;
    double stopTime = 0.0;
    bool running = false;
    static double secondsPerTick;

private:
    static double now();
};
