#include "volume/data_set.h"

GLuint intensityTexture = 0;
GLuint gradientTexture = 0;
DataSetLoadHooks dataSetLoadHooks;

int nextPowerOfTwo(int n)
{
    int power = 1;
    while (power < n)
        power *= 2;
    return power;
}

bool loadDataSet(std::string) { return false; }
void uploadGradientTexture() {}
