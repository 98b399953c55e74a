// What the host hands every program built from volvis.frag: the samplers on their texture units
// and the uniforms (the choices among them, which the variants make constants); then the shader's
// own constants and the ray that every method marches.

//--------------------------------------------------------------------------------------------------
// [SECTION] Interface: samplers and uniforms
//--------------------------------------------------------------------------------------------------
// The samplers start on their own units: the host sets some of them only when their
// texture first exists, and until then they would all name unit 0, where samplers of
// different types make every draw fail.
layout(binding = UNIT_INTENSITY) uniform sampler3D tex_intensity;
layout(binding = UNIT_ENTRY_IMAGE) uniform sampler2DRect tex_entry;
layout(binding = UNIT_EXIT_IMAGE) uniform sampler2DRect tex_exit;
layout(binding = UNIT_TRANSFER_FUNCTION) uniform sampler1D tex_transfer;
layout(binding = UNIT_GRADIENTS) uniform sampler3D tex_gradients;
layout(binding = UNIT_POSTPROCESSING_IMAGE) uniform sampler2DRect tex_postprocessing;
// A drag frame's rays, drawn into a picture smaller than the view (PASS_DRAG_SCALE_UP).
layout(binding = UNIT_DRAG_IMAGE) uniform sampler2DRect tex_dragimage;
// Empty-space skipping, per brick of BRICK_SIZE^3 voxels: the largest density that filtering
// can give inside the brick and inside the coarse cell of COARSE_FACTOR^3 bricks around it,
// and 1 where the transfer function is transparent over all of the brick's, or the coarse
// cell's, densities.
layout(binding = UNIT_BRICKS) uniform sampler3D tex_bricks;
// Pre-integrated segments of the transfer function (rebuilt with tex_transfer): entry (front,
// back) holds the mean extinction per box unit (alpha) and the mean of extinction x colour
// (rgb) over the densities from front to back.
layout(binding = UNIT_PREINTEGRATED) uniform sampler2D tex_preintegrated;
// A volume past what one texture holds comes in SLAB_TEXTURES slabs across axis SLAB_AXIS:
// tex_intensity holds the first, these the others (see density, volvis/sampling.glsl).
layout(binding = UNIT_SLAB_1) uniform sampler3D tex_slab1;
layout(binding = UNIT_SLAB_2) uniform sampler3D tex_slab2;
layout(binding = UNIT_SLAB_3) uniform sampler3D tex_slab3;
// The running average of the still frames, premultiplied (see Still frames, volvis/passes.glsl).
layout(binding = UNIT_ACCUMULATED_IMAGE) uniform sampler2DRect tex_accumulated;
// First hit's bounds: per block of 2 x 2 x 2 voxels the largest density within a voxel of it and
// the steepest change there along x, y and z (volume/crossing_bounds.h).
layout(binding = UNIT_CROSSING_BOUNDS) uniform sampler3D tex_crossingbounds;
// A rank of a distributed run (OWN_SLAB): per pixel of the whole view (window pixels, as the
// ray-start noise counts them) the opacity the ray has gathered in the parts in front of its own.
layout(binding = UNIT_FRONT_OPACITY) uniform sampler2DRect tex_frontopacity;
// A scan's own values (see valueDensityScale), which MIP and X-ray may read (readsValues).
layout(binding = UNIT_VALUES) uniform sampler3D tex_values;
// A second volume over the first (OVERLAY 1): per voxel of the first its colour, alpha 0 where
// it is transparent.
layout(binding = UNIT_OVERLAY) uniform sampler3D tex_overlay;
// A label map (volvis/labels.glsl): its voxels' label texels, and each texel's label colour at
// (texel % 256, texel / 256).
layout(binding = UNIT_LABELS) uniform sampler3D tex_labels;
layout(binding = UNIT_LABEL_COLORS) uniform sampler2D tex_labelcolors;

// The six choices between the passes and methods. The viewer builds one program per pass
// and method from volvis.frag, with "#define PROGRAM_MODI ...", "#define PROGRAM_RENDERPASS ...",
// "#define PROGRAM_RENDERMODE ...", "#define PROGRAM_LIGHTING ...",
// "#define PROGRAM_GRADIENTS_FROM_DENSITY ..." and "#define PROGRAM_REFINE_CROSSINGS ..." after
// the version line (gl/shader_variants.h): the choices are then constants and each program
// keeps only its own path. Without them the program holds every path and chooses by the
// uniforms.
#ifdef PROGRAM_MODI
#define MODI PROGRAM_MODI
#else
uniform int modi;
#define MODI modi
#endif
#ifdef PROGRAM_RENDERPASS
#define RENDERPASS PROGRAM_RENDERPASS
#else
uniform int renderpass;
#define RENDERPASS renderpass
#endif
#ifdef PROGRAM_RENDERMODE
#define RENDERMODE PROGRAM_RENDERMODE
#else
uniform int rendermode;
#define RENDERMODE rendermode
#endif
#ifdef PROGRAM_LIGHTING
#define LIGHTING PROGRAM_LIGHTING
#else
uniform int lighting;
#define LIGHTING lighting
#endif
// 1 where the load keeps no gradient texture (a volume past the size where it pays): lighting
// and first hit work the gradients out from the intensity texture, where a sample needs one.
// 2 for frames of such a volume at its half level: they read its gradients at
// COARSE_GRADIENT_LEVEL from tex_gradients (packed like the gradient texture's, per voxel step
// of that level; the densities from the intensity textures).
#ifdef PROGRAM_GRADIENTS_FROM_DENSITY
#define GRADIENTS_FROM_DENSITY PROGRAM_GRADIENTS_FROM_DENSITY
#else
uniform int gradientsFromDensity = 0;
#define GRADIENTS_FROM_DENSITY gradientsFromDensity
#endif
uniform int stepmode;
uniform float dz;
uniform float isoValue;
uniform int applytransfer;
uniform float lightDirWorldX;
uniform float lightDirWorldY;
uniform float lightDirWorldZ;
// The camera's turn of the scene (the upper 3 x 3 of its "Rotation"). "lightDirWorld" is given
// in the unturned scene and turns with the camera, so that the light keeps its place seen from
// the eye: a view from any side is lit as the first view is.
uniform mat3 viewTurn = mat3(1.0);
// Voxel spacing of the volume (its ".ini" side file); 0 until the host sets it counts as 1.
uniform float voxelSpacingX;
uniform float voxelSpacingY;
uniform float voxelSpacingZ;
// The voxels of the intensity texture's level 0 along each axis (of the whole volume where it is
// in slabs): the rays measure in them whatever level they read.
uniform float voxelCountX;
uniform float voxelCountY;
uniform float voxelCountZ;
// The volume's largest gradient magnitude per box unit; 0 when not known (every gradient other
// than zero is then lit fully).
uniform float largestGradient = 0.0;
// 0 turns empty-space skipping off (the pictures are the same either way).
uniform int skipEmptySpace = 1;
// The step is this many times as long while the user drags a camera, light or transfer-function
// control: cheaper frames that look alike (the opacity follows the length of each segment).
uniform float stepFactor = 1.0;
// The level of the volume's textures the rays read (the host makes it their base level): 0 the
// voxels themselves, 1 their 2 x 2 x 2 means, which a volume past the gradient texture's size
// keeps for steps of several voxels. Gradients take their differences over its voxels.
uniform float sampleLevel = 0.0;
// Window and level of the slice, X-ray and MIP views: the densities windowLow..windowHigh
// spread over black to white. The default window leaves every density as it is.
uniform float windowLow = 0.0;
uniform float windowHigh = 1.0;
// A scan opened directly: its values' texels to densities, scale * texel + offset, which go
// beyond 0..1 where the values lie beyond the initial window. The slice view reads them where
// sliceValues is 1, and MIP and X-ray where rayValues is 1 (the values in tex_values, one texture at the voxels'
// level) and the window reaches past 0..1 (see readsValues; empty-space skipping is off then,
// its bricks hold the clipped densities).
uniform float valueDensityScale = 1.0;
uniform float valueDensityOffset = 0.0;
uniform int rayValues = 0;
// 1 where the slice view has a scan's values on the values unit (see sliceColor).
uniform int sliceValues = 0;
// How much the overlay's colour replaces the first volume's (0 hides it).
uniform float overlayOpacity = 0.5;
// 1 where the volume is a label map, drawn from tex_labels by every method; first hit stops at
// the label of texel hitLabelTexel, at any label shown where it is -1.
uniform int labelMap = 0;
uniform int hitLabelTexel = -1;
// Where this picture's lower-left pixel lies in the whole view, and in the entry and exit
// images: 0 in the window; a tile of a larger picture drawn offscreen gives its offsets, so that
// each pixel keeps its noise and reads the exit point the whole picture has there.
uniform float pictureOriginX = 0.0;
uniform float pictureOriginY = 0.0;
uniform float exitImageOriginX = 0.0;
uniform float exitImageOriginY = 0.0;
// A drag frame is drawn (entry and exit images too) into a picture smaller than the view,
// (pixelScaleX, pixelScaleY) window pixels to one of its own, and scaled up over the view,
// whose lower left corner is window pixel (viewOriginX, viewOriginY).
uniform float pixelScaleX = 1.0;
uniform float pixelScaleY = 1.0;
uniform float viewOriginX = 0.0;
uniform float viewOriginY = 0.0;
// Still frames of one view: this frame's ray start, a fraction of a step added to each pixel's
// own, and its share of their average, which scales the alpha written (see Still frames, volvis/passes.glsl).
uniform float stillFrameOffset = 0.0;
uniform float stillFrameWeight = 1.0;
// 1 in the still frames of first hit where the volume has crossing bounds: the segments between
// samples that the bounds say may pass the iso value are searched point by point, so that a
// surface the samples pass by is hit as a fine step hits it.
#ifdef PROGRAM_REFINE_CROSSINGS
#define REFINE_CROSSINGS PROGRAM_REFINE_CROSSINGS
#else
uniform int refineCrossings = 0;
#define REFINE_CROSSINGS refineCrossings
#endif

//--------------------------------------------------------------------------------------------------
// [SECTION] Constants
//--------------------------------------------------------------------------------------------------
// Bounds the work of one ray whatever "dz" is: the step grows instead.
const int maxSteps = 8192;
const float opaqueEnough = 0.99;   // early ray termination
const float xrayDensity = 4.0;     // optical depth of one box unit of density 1
const float sharpenAmount = 1.0;   // unsharp-mask strength
// Material weights of the lit surfaces; the colours are GL light 0's. A surface facing the
// light keeps its unlit colour (ambient and diffuse add up to 1), and the ambient share keeps
// surfaces turned away from it readable. The highlight is screened over that colour rather
// than added, so that no channel passes 1 and a white surface keeps its relief.
const float ambientWeight = 0.3;
const float diffuseWeight = 0.7;
const float specularWeight = 0.2;
// A stored gradient shorter than this (per voxel step) is zero: the 16-bit gradient texture
// resolves 3e-5 per component.
const float zeroGradient = 1e-4;
// Lit compositing fades from the unlit colour to fully shaded between these fractions of the
// volume's largest gradient ("largestGradient"), so that noise (whose gradient per box unit
// grows with the resolution) does not sparkle, while a shape lights the same at any resolution.
const float unlitBelow = 0.01;
const float litAbove = 0.05;
const int maxLeaps = 256;   // cells passed at each end of a ray (then it marches on)

//--------------------------------------------------------------------------------------------------
// [SECTION] The ray
//--------------------------------------------------------------------------------------------------
// One ray in texture space. Lengths and steps are measured in box units (the volume's
// longest axis is 1), so that "dz" and the opacity correction mean the same on every axis.
struct Ray {
    vec3 start;      // texture space
    vec3 direction;  // texture-space change per box unit
    vec3 boxDirection; // unit vector along the ray, box axes (for shading)
    float length;    // box units
    float step;      // box units
    float first;     // box units to the first sample
    vec3 toLight;    // unit vector towards the light, box axes
    vec3 halfway;    // Blinn's half vector of toLight and the way to the eye
    vec3 ambientLight;   // light 0's colours times the material weights
    vec3 diffuseLight;
    vec3 specularLight;
    vec2 litRange;   // gradient magnitudes (per box unit) over which compositing fades into light
    bool skipping;   // the brick grid belongs to this volume and skipping is on
    float knownMaximum;  // MIP: the largest of a few of the ray's own samples, looked at first
    int firstSample; // the first sample past the empty space at the start
    float end;       // box units: the samples beyond lie in empty space
    vec3 inverseDirection;  // 1 / direction, with no zero component (for cell exits)
    vec3 gradientScale;     // stored gradient (per voxel step) to gradient per box unit
    vec2 tableScale;        // (front, back) densities to pre-integration table coordinates
    vec2 tableOffset;
};
