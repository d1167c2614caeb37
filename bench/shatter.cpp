// The shatter scene: a fixed reference that other engines can build too. Headless, flat out,
// one 1/60 s step a frame, 600 frames, one thread.
//
// Metres, kilograms, seconds, +y up, gravity 9.81 down; every body has linear and angular
// damping 0.1, friction 1 and no bounce (the statics friction 1 too).
//   - static floor box 100 x 2 x 100 centred at (0, -20, 0);
//   - static wall box 40 x 39 x 1 centred at (0, 0.5, 5);
//   - a disc root at (0, 1, 12) whose rotation about z is set to (f + 1) x 1.5 degrees
//     before the step of frames f = 0..59, and then stays;
//   - 300 dynamic boxes 0.4 x 0.4 x 0.2 of mass 1 under the root, 10 rings of 30: ring i at
//     radius 2.2 + 0.45 i, piece k at angle 2 pi (k + 0.5 (i mod 2)) / 30, local x
//     tangential, y radial, z along the disc's normal; gravity off and every axis frozen,
//     moved with the root while frozen;
//   - 20 kinematic boxes 0.2 x 0.6 x 0.1 under the root at radius 6.8, angle
//     2 pi (j + 0.25) / 20, the long axis radial.
// At frame 60, before its step, each piece in creation order gets gravity on, its axes
// freed, and from one random source U in [400, 500], B in [200, 300], S in [200, 250],
// T in [30, 70] (drawn in that order): a force (0, U, -B), an explosion push of strength S
// from (0, 1, 12) falling off linearly to zero at radius 50, and a torque (0, T, 0), each
// for that one step. The random source is std::mt19937 seeded with 1, each number
// lo + (hi - lo) x g() / 2^32, so another engine draws the same numbers.
//
// Prints, one per line: idle_avg_ms, idle_p99_ms (frames 0-59), shatter_avg_ms,
// shatter_p99_ms (frames 60-599), total_s (building and all frames), first_frame_ms (from
// the start of building the scene to the end of frame 0). A frame is everything the
// program does for it: moving the root, the step, reading poses back. `--bare` runs the
// same scene in a bare Bullet world, no layer of ours: the floor our figures are held to.
// `--frames N` shortens the run (instruction counts under callgrind); `--pieces N` puts N
// pieces on the disc (default 300), in rings of 30 going outwards, for the scene at scale.
#include <btBulletDynamicsCommon.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Physics.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr float kDt = 1.0f / 60.0f;
constexpr int kFrames = 600;
constexpr int kShatterFrame = 60;
constexpr float kDegPerFrame = 1.5f;
constexpr float kDamping = 0.1f;
constexpr float kFriction = 1.0f;
constexpr int kPerRing = 30, kSticks = 20;
int g_pieces = 300;  ///< --pieces N: rings of 30 outwards, the last one partly filled
constexpr float kTwoPi = 6.28318530718f;
const eng::Vec3 kRootAt{0, 1, 12};
const eng::Vec3 kPieceSize{0.4f, 0.4f, 0.2f};
const eng::Vec3 kStickSize{0.2f, 0.6f, 0.1f};
constexpr float kExplosionRadius = 50;

double msSince(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

/// The numbers every engine draws: std::mt19937(1), scaled without a distribution object.
class Draws {
public:
    float next(float lo, float hi) { return lo + (hi - lo) * static_cast<float>(double(gen_()) / 4294967296.0); }

private:
    std::mt19937 gen_{1};
};

struct Impulse {
    eng::Vec3 force, torque;
    float explosion;
};

Impulse drawImpulse(Draws& d) {
    const float up = d.next(400, 500), back = d.next(200, 300), push = d.next(200, 250), spin = d.next(30, 70);
    return {{0, up, -back}, {0, spin, 0}, push};
}

/// A part under the disc: its place and turn in the disc's frame.
struct Placement {
    eng::Vec3 at;
    float degrees;  ///< about the disc's normal: local y points away from the centre
};

Placement onDisc(float radius, float angle) {
    return {{radius * std::cos(angle), radius * std::sin(angle), 0}, angle * 57.2957795f - 90.0f};
}

std::vector<Placement> piecePlaces() {
    std::vector<Placement> out;
    for (int p = 0; p < g_pieces; ++p) {
        const int i = p / kPerRing, k = p % kPerRing;
        out.push_back(onDisc(2.2f + 0.45f * float(i), kTwoPi * (float(k) + 0.5f * float(i % 2)) / kPerRing));
    }
    return out;
}

std::vector<Placement> stickPlaces() {
    std::vector<Placement> out;
    for (int j = 0; j < kSticks; ++j) out.push_back(onDisc(6.8f, kTwoPi * (float(j) + 0.25f) / kSticks));
    return out;
}

float rootDegrees(int frame) {
    return float(std::min(frame, kShatterFrame - 1) + 1) * kDegPerFrame;
}

struct Figures {
    std::vector<double> frameMs;
    double firstFrameMs = 0, totalS = 0;
    int resting = 0;  ///< pieces near the floor at the end: both worlds should agree roughly
};

// --- our layer ---------------------------------------------------------------------------------

Figures runOurs(int frames) {
    Figures fig;
    const auto start = Clock::now();
    eng::Engine engine;
    eng::installPhysics(engine);
    engine.scenes().setSceneList({"shatter"});
    eng::GameObject* root = nullptr;
    std::vector<eng::Rigidbody*> pieces;
    engine.scenes().setBuilder([&](eng::Scene& scene) {
        auto addStatic = [&](const char* name, eng::Vec3 at, eng::Vec3 size) {
            eng::GameObject& o = scene.createObject(name);
            o.transform().setPosition(at);
            auto& col = o.addComponent<eng::BoxCollider>();
            col.setSize(size);
            col.setFriction(kFriction);
        };
        addStatic("floor", {0, -20, 0}, {100, 2, 100});
        addStatic("wall", {0, 0.5f, 5}, {40, 39, 1});
        root = &scene.createObject("disc");
        root->transform().setPosition(kRootAt);
        auto addPart = [&](const Placement& p, eng::Vec3 size, bool kinematic) -> eng::Rigidbody& {
            eng::GameObject& o = scene.createObject("part", root);
            o.transform().setLocalPosition(p.at);
            o.transform().setLocalRotation(eng::Quat::euler(0, 0, p.degrees));
            o.addComponent<eng::BoxCollider>().setSize(size);
            auto& rb = o.addComponent<eng::Rigidbody>();
            rb.setKinematic(kinematic);
            rb.setUseGravity(false);
            rb.setConstraints(eng::RigidbodyConstraints::FreezeAll);
            rb.setLinearDamping(kDamping);
            rb.setAngularDamping(kDamping);
            rb.setFriction(kFriction);
            return rb;
        };
        for (const Placement& p : piecePlaces()) pieces.push_back(&addPart(p, kPieceSize, false));
        for (const Placement& p : stickPlaces()) addPart(p, kStickSize, true);
        return true;
    });
    engine.scenes().loadScene("shatter");
    engine.scenes().applyPending();
    Draws draws;
    for (int f = 0; f < frames; ++f) {
        const auto t0 = Clock::now();
        if (f < kShatterFrame) root->transform().setLocalRotation(eng::Quat::euler(0, 0, rootDegrees(f)));
        if (f == kShatterFrame)
            for (eng::Rigidbody* rb : pieces) {
                const Impulse i = drawImpulse(draws);
                rb->setUseGravity(true);
                rb->setConstraints(eng::RigidbodyConstraints::None);
                rb->addForce(i.force);
                rb->addExplosionForce(i.explosion, kRootAt, kExplosionRadius);
                rb->addTorque(i.torque);
            }
        engine.frame(kDt);
        fig.frameMs.push_back(msSince(t0));
        if (f == 0) fig.firstFrameMs = msSince(start);
    }
    fig.totalS = msSince(start) / 1000;
    for (eng::Rigidbody* rb : pieces) fig.resting += rb->gameObject().transform().position().y < -15 ? 1 : 0;
    return fig;
}

// --- bare Bullet -------------------------------------------------------------------------------

Figures runBare(int frames) {
    Figures fig;
    const auto start = Clock::now();
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
    const btVector3 gravity(0, -9.81f, 0);
    world.setGravity(gravity);
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    auto makeBody = [&](btScalar mass, btVector3 half, const btTransform& pose) -> btRigidBody& {
        shapes.push_back(std::make_unique<btBoxShape>(half));
        btVector3 inertia(0, 0, 0);
        if (mass > 0) shapes.back()->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shapes.back().get(), inertia);
        info.m_startWorldTransform = pose;
        info.m_friction = kFriction;
        info.m_restitution = 0;
        info.m_linearDamping = kDamping;
        info.m_angularDamping = kDamping;
        bodies.push_back(std::make_unique<btRigidBody>(info));
        return *bodies.back();
    };
    auto addStatic = [&](btVector3 at, btVector3 size) {
        world.addRigidBody(&makeBody(0, size * 0.5f, btTransform(btQuaternion::getIdentity(), at)));
    };
    addStatic({0, -20, 0}, {100, 2, 100});
    addStatic({0, 0.5f, 5}, {40, 39, 1});

    struct Part {
        btRigidBody* body;
        btTransform local;
    };
    auto discPose = [](int f) {
        return btTransform(btQuaternion(btVector3(0, 0, 1), rootDegrees(f) / 57.2957795f),
                           btVector3(kRootAt.x, kRootAt.y, kRootAt.z));
    };
    auto local = [](const Placement& p) {
        return btTransform(btQuaternion(btVector3(0, 0, 1), p.degrees / 57.2957795f),
                           btVector3(p.at.x, p.at.y, p.at.z));
    };
    // Before frame 0 the disc stands unturned.
    const btTransform disc0(btQuaternion::getIdentity(), btVector3(kRootAt.x, kRootAt.y, kRootAt.z));
    std::vector<Part> pieces, sticks;
    const btVector3 pieceHalf(kPieceSize.x / 2, kPieceSize.y / 2, kPieceSize.z / 2);
    const btVector3 stickHalf(kStickSize.x / 2, kStickSize.y / 2, kStickSize.z / 2);
    for (const Placement& p : piecePlaces()) {
        btRigidBody& b = makeBody(1, pieceHalf, disc0 * local(p));
        world.addRigidBody(&b);
        b.setGravity(btVector3(0, 0, 0));  // after adding: adding sets the world's gravity
        b.setLinearFactor(btVector3(0, 0, 0));
        b.setAngularFactor(btVector3(0, 0, 0));
        pieces.push_back({&b, local(p)});
    }
    for (const Placement& p : stickPlaces()) {
        btRigidBody& b = makeBody(0, stickHalf, disc0 * local(p));
        b.setCollisionFlags(b.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        b.setActivationState(DISABLE_DEACTIVATION);
        world.addRigidBody(&b);
        sticks.push_back({&b, local(p)});
    }

    Draws draws;
    const btVector3 centre(kRootAt.x, kRootAt.y, kRootAt.z);
    for (int f = 0; f < frames; ++f) {
        const auto t0 = Clock::now();
        if (f < kShatterFrame) {
            const btTransform disc = discPose(f);
            for (Part& p : sticks) p.body->setWorldTransform(disc * p.local);
            for (Part& p : pieces) {
                p.body->setWorldTransform(disc * p.local);
                p.body->setInterpolationWorldTransform(p.body->getWorldTransform());
                p.body->activate(true);
            }
        }
        if (f == kShatterFrame)
            for (Part& p : pieces) {
                const Impulse i = drawImpulse(draws);
                btRigidBody& b = *p.body;
                b.setGravity(gravity);
                b.setLinearFactor(btVector3(1, 1, 1));
                b.setAngularFactor(btVector3(1, 1, 1));
                const btVector3 away = b.getWorldTransform().getOrigin() - centre;
                const btScalar d = away.length();
                btVector3 push(0, 0, 0);
                if (d > 0 && d < kExplosionRadius) push = away / d * (i.explosion * (1 - d / kExplosionRadius));
                b.applyCentralForce(btVector3(i.force.x, i.force.y, i.force.z) + push);
                b.applyTorque(btVector3(i.torque.x, i.torque.y, i.torque.z));
                b.activate(true);
            }
        world.stepSimulation(kDt, 0, kDt);
        fig.frameMs.push_back(msSince(t0));
        if (f == 0) fig.firstFrameMs = msSince(start);
    }
    fig.totalS = msSince(start) / 1000;
    for (Part& p : pieces) fig.resting += p.body->getWorldTransform().getOrigin().y() < -15 ? 1 : 0;
    for (auto& b : bodies) world.removeRigidBody(b.get());
    return fig;
}

// --- figures -----------------------------------------------------------------------------------

double average(const std::vector<double>& v) {
    double sum = 0;
    for (double x : v) sum += x;
    return v.empty() ? 0 : sum / double(v.size());
}

/// Nearest rank: the smallest value that at least 99 % of the frames do not exceed.
double p99(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const auto rank = static_cast<std::size_t>(std::ceil(0.99 * double(v.size())));
    return v[std::max<std::size_t>(rank, 1) - 1];
}

}  // namespace

int main(int argc, char** argv) {
    bool bare = false;
    int frames = kFrames;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--bare") == 0) {
            bare = true;
        } else if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
            frames = std::max(1, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--pieces") == 0 && i + 1 < argc) {
            g_pieces = std::clamp(std::atoi(argv[++i]), 1, 20000);
        } else {
            std::fprintf(stderr, "usage: shatter [--bare] [--frames N] [--pieces N]\n");
            return 2;
        }
    }
    const Figures fig = bare ? runBare(frames) : runOurs(frames);
    const auto split = fig.frameMs.begin() + std::min<std::ptrdiff_t>(kShatterFrame, std::ssize(fig.frameMs));
    const std::vector<double> idle(fig.frameMs.begin(), split), shatter(split, fig.frameMs.end());
    std::printf("idle_avg_ms %.4f\nidle_p99_ms %.4f\n", average(idle), p99(idle));
    std::printf("shatter_avg_ms %.4f\nshatter_p99_ms %.4f\n", average(shatter), p99(shatter));
    std::printf("total_s %.4f\nfirst_frame_ms %.3f\n", fig.totalS, fig.firstFrameMs);
    std::fprintf(stderr, "pieces below y = -15 at the end: %d of %d\n", fig.resting, g_pieces);
    return 0;
}
