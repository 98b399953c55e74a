// The directional light: ambient, diffuse and specular colours and the shininess as GL
// light-0 and front-material state (read by the shader), the direction as the uniforms
// "lightDirWorldX/Y/Z".
#pragma once

#include "core/color.h"

// GL takes a shininess of 0 to 128 only; the exponent is sent within that range.
constexpr float maxSpecularExponent = 128.0f;

class Light {
public:
    Light(const Color& ambient, const Color& diffuse, const Color& specular, float& exponent);
    ~Light();
    Light(const Light&) = delete;
    Light& operator=(const Light&) = delete;

    void setAmbient(float r, float g, float b);
    void setDiffuse(float r, float g, float b);
    void setSpecular(float r, float g, float b);
    void setExponent(float e);
    void setOrientation(const float* matrix16);
    void updateLightDirWorld();
    void uploadLightDirection() const;
    // The same, leaving the still frames as they are (the light of another scene's draw).
    void sendLightDirection() const;

    const Color& getAmbient() const { return ambient; }
    const Color& getDiffuse() const { return diffuse; }
    const Color& getSpecular() const { return specular; }
    float getExponent() const { return exponent; }
    const float* getOrientation() const { return orientation; }
    const float* getLightDirWorld() const { return lightDirWorld; }

private:
    Color ambient;
    Color diffuse;
    Color specular;
    float& exponent;
    float* orientation;
    float* lightDirWorld;
    float* lightDir;
};
