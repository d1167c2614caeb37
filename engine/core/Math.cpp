/*
 * Does rotation and matrix arithmetic. Matrices are column-major, with the translation in elements
 * 12 to 14, and a product applies its right operand first. trs, perspective and view build
 * matrices in that layout, operator* combines them or applies them to a vector, and inverse undoes
 * them. Camera space looks along -z, as the OpenGL convention has it.
 */
#include "engine/core/Math.h"

namespace eng {

Vec3 Quat::eulerAngles() const {
    // Inverse of euler(): q = Ry * Rx * Rz. Read the rotation matrix.
    Quat q = normalized();
    float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    float m12 = 2 * (yz - wx);  // row 1, col 2
    // Rounding can push the sine slightly past 1, where asin would return NaN.
    float sx = std::clamp(-m12, -1.0f, 1.0f);
    float ex = std::asin(sx);
    float ey, ez;
    // Past about 89.2 degrees of pitch, the y and z turns act about nearly the same axis and
    // cannot be told apart, so the whole turn goes to y and z becomes 0.
    if (std::fabs(sx) < 0.9999f) {
        ey = std::atan2(2 * (xz + wy), 1 - 2 * (xx + yy));
        ez = std::atan2(2 * (xy + wz), 1 - 2 * (xx + zz));
    } else {
        ey = std::atan2(-2 * (xz - wy), 1 - 2 * (yy + zz));
        ez = 0;
    }
    auto wrap = [](float deg) {
        // fmod keeps the sign of its input, so -30 stays -30 and adding 360 then makes it 330.
        deg = std::fmod(deg, 360.0f);
        return deg < 0 ? deg + 360.0f : deg;
    };
    return {wrap(ex * kRad2Deg), wrap(ey * kRad2Deg), wrap(ez * kRad2Deg)};
}

float angleBetween(const Quat& a, const Quat& b) {
    Quat d = a.inverse() * b;
    // q and -q are the same rotation, so the sign of w is dropped: -0.7071 becomes 0.7071, acos
    // gives 45 degrees and the result is 90. This keeps results between 0 and 180.
    float w = std::clamp(std::fabs(d.normalized().w), 0.0f, 1.0f);
    return 2.0f * std::acos(w) * kRad2Deg;
}

Mat4 Mat4::trs(const Vec3& t, const Quat& r, const Vec3& s) {
    Mat4 out;
    Vec3 cx = r * Vec3{s.x, 0, 0};
    Vec3 cy = r * Vec3{0, s.y, 0};
    Vec3 cz = r * Vec3{0, 0, s.z};
    // A column of the matrix a line.
    // clang-format off
    out.m[0] = cx.x; out.m[1] = cx.y; out.m[2] = cx.z; out.m[3] = 0;
    out.m[4] = cy.x; out.m[5] = cy.y; out.m[6] = cy.z; out.m[7] = 0;
    out.m[8] = cz.x; out.m[9] = cz.y; out.m[10] = cz.z; out.m[11] = 0;
    out.m[12] = t.x; out.m[13] = t.y; out.m[14] = t.z; out.m[15] = 1;
    // clang-format on
    return out;
}

// Maps view depth -n to -1 and -f to 1 after the divide by w. A field of view of 90 degrees gives
// t = 1. n and f must differ and aspect must not be zero, since n - f and aspect are divisors.
Mat4 Mat4::perspective(float fovYDeg, float aspect, float n, float f) {
    Mat4 p;
    float t = 1.0f / std::tan(fovYDeg * kDeg2Rad * 0.5f);
    for (float& v : p.m) v = 0;
    p.m[0] = t / aspect;
    p.m[5] = t;
    p.m[10] = (f + n) / (n - f);
    p.m[11] = -1;
    p.m[14] = 2 * f * n / (n - f);
    return p;
}

Mat4 Mat4::view(const Vec3& eye, const Quat& rot) {
    // World -> camera space, then flip z so the camera's +z (forward) becomes GL's -z.
    Quat inv = rot.inverse();
    Mat4 r = trs({}, inv, {1, 1, 1});
    Vec3 te = inv * eye;
    r.m[12] = -te.x;
    r.m[13] = -te.y;
    r.m[14] = -te.z;
    // Only one element is set, so this relies on a default Mat4 being the identity.
    Mat4 flip;
    flip.m[10] = -1;
    return flip * r;
}

Mat4 Mat4::operator*(const Mat4& o) const {
    Mat4 r;
    for (int c = 0; c < 4; ++c)
        for (int rr = 0; rr < 4; ++rr) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += at(rr, k) * o.at(k, c);
            r.at(rr, c) = s;
        }
    return r;
}

// Treats w as 1 and does not compute the resulting w, so it suits affine matrices; a projection
// needs the Vec4 product and a divide.
Vec3 Mat4::transformPoint(const Vec3& p) const {
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

Vec4 Mat4::operator*(const Vec4& v) const {
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12] * v.w, m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13] * v.w,
            m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14] * v.w, m[3] * v.x + m[7] * v.y + m[11] * v.z + m[15] * v.w};
}

Mat4 Mat4::inverse() const {
    // General 4x4 inverse (cofactor expansion).
    const float* a = m;
    // Holds the transposed cofactors, so the first row of inv times the first column of a gives
    // the determinant.
    float inv[16];
    // A cofactor a line.
    // clang-format off
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] + a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] - a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] + a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] - a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] - a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] + a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] - a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] + a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] + a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] - a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] + a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] - a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] - a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] + a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] - a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] + a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    // clang-format on
    float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    Mat4 r;
    // Below the threshold the matrix counts as singular and r is returned as constructed. A
    // uniform scale of 1e-7 has a determinant of about 1e-21 and falls under it.
    if (std::fabs(det) < 1e-20f) return r;
    float id = 1.0f / det;
    for (int i = 0; i < 16; ++i) r.m[i] = inv[i] * id;
    return r;
}

}  // namespace eng
