#pragma once
// Paints the art (textures, pictures, sounds) on worker threads while the window and the
// GL context open, so the first level is not kept waiting for it. Each piece is made once
// (function-local statics); asking for one that a worker is still making waits for it.
#include <thread>
#include <vector>

namespace art {

class Warmup {
public:
    /// `menuFirst`: the run opens on a menu, whose calm loop is composed here too (on the
    /// main thread its first play would hold the first frame for it); other runs leave it to
    /// its first play (2 MB of samples a run that never opens a menu would keep).
    explicit Warmup(bool menuFirst = false);
    ~Warmup();  ///< joins the workers
    Warmup(const Warmup&) = delete;
    Warmup& operator=(const Warmup&) = delete;

private:
    std::vector<std::thread> workers_;
};

}  // namespace art
