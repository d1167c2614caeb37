#pragma once
// GL helpers shared by the renderer's .cpp files only (this header pulls in GLES3).
#include <GLES3/gl3.h>
#include <string>
#include <vector>

namespace eng::gl {

/// Compiles and links a program from `#version 300 es` sources; 0 (error logged) on failure.
GLuint program(const char* vertexSource, const char* fragmentSource, const char* name);

/// An RGBA8 texture from rows top to bottom (texture v = 0 is the top row).
GLuint texture(int width, int height, const unsigned char* rgba, bool mipmaps, bool repeat);

/// Level 0 of an RGBA8 texture, rows in the order they were uploaded; the bound framebuffers
/// stay bound.
std::vector<unsigned char> readTexture(GLuint texture, int width, int height);

}  // namespace eng::gl
