// The start-up sequence and the main loop; returns the process status.
#pragma once

int runApplication(int argc, char** argv);

// The global GL state and the first uniform values that start-up sets before the main loop;
// tools that draw the program's frames without the main loop set them the same way.
void setGlobalGlState();
void sendFirstUniforms();
