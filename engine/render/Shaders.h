#pragma once
// GLSL ES 3.00 sources of the renderer's programs (`#version 300 es`: no 3.1 feature).

namespace eng::shaders {

/// Lit, textured, fogged meshes, up to kMeshSlots objects a draw. kMeshVs lacks its first
/// lines: "#version 300 es" and "#define SLOTS n".
constexpr int kMeshSlots = 24;
extern const char* const kMeshVs;
extern const char* const kMeshFs;
/// Drop shadows: position only.
extern const char* const kShadowVs;
extern const char* const kShadowFs;
/// A full-screen triangle; with kSkyFs it paints the sky, with kCopyFs it copies a texture.
extern const char* const kSkyVs;
extern const char* const kSkyFs;
extern const char* const kCopyFs;
/// Camera-facing particle quads.
extern const char* const kParticleVs;
extern const char* const kParticleFs;

}  // namespace eng::shaders
