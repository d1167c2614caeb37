/*
 * Builds shader programs and textures and copies a texture's pixels back to memory. Both stages of
 * a program go through the same compile step, which logs the driver's message and yields 0, so a
 * failed stage ends the build before linking. Upload and readback handle tightly packed RGBA8 rows
 * in the same order, so pixels read back can be uploaded again as they are. The calls need a
 * current GL context, and a new texture is left bound to the active unit.
 */
#include "engine/render/GlUtil.h"
#include <algorithm>
#include <vector>
#include "engine/core/Log.h"

namespace eng::gl {

namespace {
GLuint compile(GLenum type, const char* src, const char* name) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        Log::error(std::string("Renderer: shader '") + name + "' does not compile: " + log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}
}  // namespace

GLuint program(const char* vertexSource, const char* fragmentSource, const char* name) {
    GLuint vs = compile(GL_VERTEX_SHADER, vertexSource, name);
    GLuint fs = compile(GL_FRAGMENT_SHADER, fragmentSource, name);
    if (!vs || !fs) {
        // One stage may have compiled although the other failed; the survivor is deleted here,
        // since no program will own it.
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // An attached shader is merely marked for deletion: GL keeps it until the program goes, so the
    // caller has one handle to manage.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        Log::error(std::string("Renderer: program '") + name + "' does not link: " + log);
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

GLuint texture(int width, int height, const unsigned char* rgba, bool mipmaps, bool repeat) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    if (mipmaps) {
        // Box-filtered on the CPU: glGenerateMipmap costs the software renderer a blit
        // pipeline of its own (over 100 ms the first time).
        std::vector<unsigned char> level(rgba, rgba + std::size_t(width) * std::size_t(height) * 4), next;
        int w = width, h = height;
        // Runs down to 1x1, because a mipmapped filter needs the whole chain: 5x3 gives 2x1, then
        // 1x1.
        for (int lv = 1; w > 1 || h > 1; ++lv) {
            int nw = std::max(1, w / 2), nh = std::max(1, h / 2);
            next.assign(std::size_t(nw) * std::size_t(nh) * 4, 0);
            for (int y = 0; y < nh; ++y)
                for (int x = 0; x < nw; ++x)
                    for (int c = 0; c < 4; ++c) {
                        // The clamp matters once a side has shrunk to 1: x0 and x1 are then both
                        // 0, and the one texel counts twice in the average.
                        int x0 = std::min(2 * x, w - 1), x1 = std::min(2 * x + 1, w - 1);
                        int y0 = std::min(2 * y, h - 1), y1 = std::min(2 * y + 1, h - 1);
                        auto at = [&](int xx, int yy) {
                            return int(
                                level[(std::size_t(yy) * std::size_t(w) + std::size_t(xx)) * 4 + std::size_t(c)]);
                        };
                        // Adding 2 before dividing by 4 rounds to nearest: 10, 11, 11, 11 sum to
                        // 43 and give 11 instead of 10.
                        next[(std::size_t(y) * std::size_t(nw) + std::size_t(x)) * 4 + std::size_t(c)] =
                            static_cast<unsigned char>((at(x0, y0) + at(x1, y0) + at(x0, y1) + at(x1, y1) + 2) / 4);
                    }
            glTexImage2D(GL_TEXTURE_2D, lv, GL_RGBA8, nw, nh, 0, GL_RGBA, GL_UNSIGNED_BYTE, next.data());
            // The level just uploaded becomes the source of the next one, and the old buffer is
            // reused for its result.
            level.swap(next);
            w = nw;
            h = nh;
        }
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    return t;
}

std::vector<unsigned char> readTexture(GLuint texture, int width, int height) {
    // GLES has no call to fetch a texture's image, so it is attached to a temporary framebuffer.
    // The read binding alone is changed, and it is put back at the end.
    GLint bound = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &bound);
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    std::vector<unsigned char> rgba(std::size_t(width) * std::size_t(height) * 4);
    if (glCheckFramebufferStatus(GL_READ_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    } else {
        Log::error("Renderer: a texture cannot be read back");
        // An empty result tells the caller that the read failed.
        rgba.clear();
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(bound));
    glDeleteFramebuffers(1, &fbo);
    return rgba;
}

}  // namespace eng::gl
