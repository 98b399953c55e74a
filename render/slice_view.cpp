/*
 * Draws one slice of a volume as a textured quad, from the volume's own texture, a substitute
 * texture or a set of tiles. drawSlice gets the quad from computeSliceQuad, binds any substitutes,
 * draws with the shader bound and then binds the volume's textures again. For tiles, narrow limits
 * the quad to each tile's own voxels and pointOf gives the corners of what remains. The projection
 * is left as the caller set it, and the intensity texture unit is active on return.
 */
#include "render/slice_view.h"

#include "gl/shader_program.h"
#include "gl/texture_units.h"
#include "render/render_geometry.h"
#include "textures/value_texture.h"

#include <GL/glew.h>

#include <algorithm>
#include <utility>

namespace {

// The quad's point at (s, t) of [0, 1]^2 from its bottom left corner: its vertex and the pair's
// texture coordinate there.
struct QuadPoint {
    float vertex[2];
    float texCoord[3];
};

// Starts at corner 0 and adds s along the bottom edge and t along the left edge. Corner 2 is not
// read, because the other three fix a parallelogram.
QuadPoint pointOf(const SliceQuad& quad, const float corners[4][2], float s, float t)
{
    QuadPoint p{};
    for (int a = 0; a < 2; ++a)
        p.vertex[a] = corners[0][a] + s * (corners[1][a] - corners[0][a]) + t * (corners[3][a] - corners[0][a]);
    for (int a = 0; a < 3; ++a)
        p.texCoord[a] = quad.texCoords[0][a] + s * (quad.texCoords[1][a] - quad.texCoords[0][a]) +
            t * (quad.texCoords[3][a] - quad.texCoords[0][a]);
    return p;
}

// The range of a quad parameter over which texture axis a lies within [from, to], for the axis
// that parameter runs along (the quad is parallel to the texture's axes).
void narrow(float start, float step, float from, float to, float& low, float& high)
{
    // The axis does not change along this parameter, so it sets no limit, and dividing by the step
    // is avoided.
    if (step == 0.0f)
        return;
    // A mirrored axis gives the ends in reverse: start 1, step -1 and the range 0.25 to 0.5 make a
    // 0.75 and b 0.5, hence the swap.
    float a = (from - start) / step, b = (to - start) / step;
    if (a > b)
        std::swap(a, b);
    low = std::max(low, a);
    high = std::min(high, b);
}

// A pair in tiles: each tile's texture over the part of the quad its own voxels cover, with
// texture coordinates of its own.
void drawTiles(const SliceQuad& quad, const float corners[4][2], const FullResolutionSlice& slice)
{
    for (const SliceTile& tile : *slice.tiles) {
        float s0 = 0.0f, s1 = 1.0f, t0 = 0.0f, t1 = 1.0f;
        for (int a = 0; a < 3; ++a) {
            // With an extent of 512, own voxels 0 up to but excluding 256 give 0 to 0.5, and a
            // tile whose own voxels start at 256 continues from there without a gap.
            const float from = float(tile.ownFirst[a]) / float(slice.extent[a]);
            const float to = float(tile.ownEnd[a]) / float(slice.extent[a]);
            narrow(quad.texCoords[0][a], quad.texCoords[1][a] - quad.texCoords[0][a], from, to, s0, s1);
            narrow(quad.texCoords[0][a], quad.texCoords[3][a] - quad.texCoords[0][a], from, to, t0, t1);
        }
        if (s0 >= s1 || t0 >= t1)
            continue;
        // Textures cannot be bound between glBegin and glEnd, so each tile drawn needs a pair of
        // its own.
        glBindTexture(GL_TEXTURE_3D, tile.texture);
        glBegin(GL_QUADS);
        const float st[4][2] = {{s0, t0}, {s1, t0}, {s1, t1}, {s0, t1}};
        for (const auto& at : st) {
            const QuadPoint p = pointOf(quad, corners, at[0], at[1]);
            // Converts through voxel units: with extent 512, heldFirst 255 and heldExtent 257,
            // coordinate 0.5 is voxel position 256, which is 1 / 257 within the tile.
            float inTile[3];
            for (int a = 0; a < 3; ++a)
                inTile[a] = (p.texCoord[a] * float(slice.extent[a]) - float(tile.heldFirst[a])) / float(tile.heldExtent[a]);
            glTexCoord3f(inTile[0], inTile[1], inTile[2]);
            glVertex3f(p.vertex[0], p.vertex[1], -1.0f);
        }
        glEnd();
    }
}

}   // namespace

void drawSlice(int direction, float position, const VolumeGrid& grid, const FullResolutionSlice& fullResolution)
{
    const bool substituted = fullResolution.texture != 0 || fullResolution.tiles != nullptr;
    const SliceQuad quad = computeSliceQuad(direction, substituted ? fullResolution.position : position, grid);
    const float w = quad.width * 0.5f;
    const float h = quad.height * 0.5f;
    const float corners[4][2] = {{-w, -h}, {w, -h}, {w, h}, {-w, h}};

    shaderProgram->bind();
    glActiveTextureARB(glTextureUnit(textureUnit::intensity));
    if (fullResolution.texture != 0)
        glBindTexture(GL_TEXTURE_3D, fullResolution.texture);
    if (fullResolution.valueTexture != 0) {
        glActiveTextureARB(glTextureUnit(textureUnit::values));
        glBindTexture(GL_TEXTURE_3D, fullResolution.valueTexture);
        glActiveTextureARB(glTextureUnit(textureUnit::intensity));
    }
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glColor3f(1, 1, 1);
    if (fullResolution.tiles != nullptr) {
        drawTiles(quad, corners, fullResolution);
    } else {
        glBegin(GL_QUADS);
        for (int corner = 0; corner < 4; ++corner) {
            glTexCoord3f(quad.texCoords[corner][0], quad.texCoords[corner][1], quad.texCoords[corner][2]);
            glVertex3f(corners[corner][0], corners[corner][1], -1.0f);
        }
        glEnd();
    }
    shaderProgram->unbind();
    glPopMatrix();
    // The intensity unit is still the active one, and drawing tiles leaves the last tile bound, so
    // this single bind restores both cases.
    if (substituted)
        glBindTexture(GL_TEXTURE_3D, volumeTextures.intensity);   // the volume's own again
    if (fullResolution.valueTexture != 0) {
        glActiveTextureARB(glTextureUnit(textureUnit::values));
        glBindTexture(GL_TEXTURE_3D, volumeTextures.values);
        glActiveTextureARB(glTextureUnit(textureUnit::intensity));
    }
}
