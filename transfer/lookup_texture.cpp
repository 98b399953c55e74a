/*
 * Refreshes the textures that depend on the lookup table in one call, so that shading,
 * pre-integration and brick skipping all work from the same table.
 */
#include "transfer/lookup_texture.h"

#include "gl/shader_constants.h"
#include "gl/texture_setup.h"
#include "gl/texture_units.h"
#include "transfer/preintegration.h"
#include "transfer/skip_table.h"

void uploadTransferTextures(const uint8_t* lookupTable, const BrickGrid& grid, GLuint& lookupTexture,
    std::vector<float>& segmentScratch, GLuint& preintegrationTexture)
{
    uploadPreintegrationTexture(lookupTable, segmentScratch, preintegrationTexture);
    // The pre-integration upload leaves its own unit active, so the unit is switched before the 1D
    // texture is bound.
    glActiveTextureARB(glTextureUnit(textureUnit::transferFunction));
    if (lookupTexture == 0)
        glGenTextures(1, &lookupTexture);
    glBindTexture(GL_TEXTURE_1D, lookupTexture);
    glTexImage1D(GL_TEXTURE_1D, 0, GL_RGBA8, lookupTexelCount, 0, GL_RGBA, GL_UNSIGNED_BYTE, lookupTable);
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    setTextureFilters(GL_TEXTURE_1D, GL_LINEAR);
    clampTextureToEdge(GL_TEXTURE_1D);
    uploadSkipTable(grid, lookupTable, lookupTexelCount);
    // The skip table upload has moved the active unit to the bricks.
    glActiveTextureARB(glTextureUnit(textureUnit::transferFunction));
}
