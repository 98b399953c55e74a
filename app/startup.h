// The start-up sequence and the main loop; returns the process status.
#pragma once

int runApplication(int argc, char** argv);
