// The libcurl client against local servers: a task awaits the answer over frames.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include "engine/core/Engine.h"
#include "engine/platform/Http.h"
#include "engine/platform/Platform.h"

using namespace eng;

namespace {

// Runs real HTTP exchanges inside one process: an httplib server answers on its own thread while
// the test thread steps the engine until the awaiting task has its response. A test fills a server
// with routes(), wraps it in Server, which picks a free port and starts listening, and passes each
// request to await(). The wrapper only refers to the httplib server, so that one is declared first
// and outlives it. The client's configuration and the loaded libcurl belong to the process, not to
// a test, so tests put changed settings back or check the state first.
struct Server {
    httplib::Server& srv;
    int port = 0;
    std::thread thread;
    // Binds before the thread starts, so port is known as soon as the constructor returns.
    explicit Server(httplib::Server& s) : srv(s) {
        srv.set_keep_alive_max_count(1);  // so stop() need not wait for idle connections
        port = srv.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { srv.listen_after_bind(); });
        // Waits up to 500 × 2 ms, about a second, for the listening loop. Without it the
        // destructor's stop() could come before the loop runs and leave join() waiting.
        for (int i = 0; i < 500 && !srv.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // stop() makes listen_after_bind() return, which lets join() finish; destroying a thread that
    // is still joinable would end the process.
    ~Server() {
        srv.stop();
        thread.join();
    }
};

void routes(httplib::Server& s) {
    s.Post("/appserver/index.php/GetGBConfig", [](const httplib::Request& req, httplib::Response& res) {
        // Sends back the decoded form field and the content type, so one answer shows both how the
        // body was encoded and how it was labelled.
        res.set_content("{\"echo\":\"" + req.get_param_value("channel") + "\",\"type\":\"" +
                            req.get_header_value("Content-Type") + "\"}",
                        "application/json");
    });
    s.Get("/missing", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
    s.Get("/empty", [](const httplib::Request&, httplib::Response& res) { res.status = 204; });
    s.Get("/agent", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content(req.get_header_value("User-Agent"), "text/plain");
    });
    // A body of ?bytes=N, with its length declared or sent in chunks of unknown total.
    s.Get("/sized", [](const httplib::Request& req, httplib::Response& res) {
        // std::stoul throws on an absent or non-numeric value, so each request here has to carry
        // bytes.
        const std::size_t n = std::stoul(req.get_param_value("bytes"));
        // An absent parameter reads as empty, so any non-empty value of chunked selects the body
        // without a declared length.
        if (req.get_param_value("chunked").empty()) {
            res.set_content(std::string(n, 'x'), "text/plain");
            return;
        }
        // The provider is called repeatedly until done(), and sent, kept inside the mutable
        // lambda, carries the progress between calls. A body of 1 MiB + 1 goes out as 16 parts of
        // 64 KiB and one of a single byte.
        res.set_chunked_content_provider("text/plain",
                                         [n, sent = std::size_t(0)](std::size_t, httplib::DataSink& sink) mutable {
                                             const std::size_t part = std::min<std::size_t>(n - sent, 64 * 1024);
                                             // Nothing is written for an empty part, because a
                                             // chunk of length zero marks the end of a chunked
                                             // body.
                                             if (part > 0) sink.write(std::string(part, 'x').data(), part);
                                             sent += part;
                                             if (sent == n) sink.done();
                                             return true;
                                         });
    });
    s.Get("/stall", [](const httplib::Request&, httplib::Response& res) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        res.set_content("late", "text/plain");
    });
}

// Takes the pending request by value, so it lives in the coroutine's own frame across the wait.
// The response is stored before the frame number, so a number that is set means the response is
// complete.
Task<> fetch(Http::Pending p, HttpResponse* out, int* resumedFrame) {
    *out = co_await p;
    *resumedFrame = static_cast<int>(Time::frameCount());
}

// Steps the engine until fetch() has stored a frame number; -1 stands for not yet. Game time moves
// by a fixed 1/60 s per frame, while the sleeps give the network real time: up to 600 × 2 ms, so
// at least 1.2 s before it gives up.
HttpResponse await(Engine& e, Http::Pending p) {
    HttpResponse r;
    int frame = -1;
    Tasks::start(fetch(std::move(p), &r, &frame));
    for (int i = 0; i < 600 && frame < 0; ++i) {
        e.frame(1.0f / 60.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_GE(frame, 0) << "request never completed";
    return r;
}

bool curlLoaded() {
    // RTLD_NOLOAD returns a handle only if the library is already in the process, so asking does
    // not load it. A handle that is returned adds a reference, which dlclose() gives back.
    void* lib = dlopen("libcurl.so.4", RTLD_LAZY | RTLD_NOLOAD);
    if (lib) dlclose(lib);
    return lib != nullptr;
}

TEST(HttpTest, LibcurlIsOpenedAtTheFirstRequestOnly) {
    // A library once opened may stay for the life of the process, so the check means something
    // only before the first request.
    if (curlLoaded()) GTEST_SKIP() << "an earlier request in this process opened it";
    Engine engine;
    engine.scenes().createEmptyScene("S", 0);
    for (int i = 0; i < 10; ++i) engine.frame(1.0f / 60.0f);
    Http::pump();
    EXPECT_EQ(Http::inFlight(), 0u);
    EXPECT_FALSE(curlLoaded()) << "frames without a request leave libcurl unopened";
    httplib::Server srv;
    routes(srv);
    Server server(srv);
    const HttpResponse r = await(engine, Http::get("http://127.0.0.1:" + std::to_string(server.port) + "/agent"));
    EXPECT_TRUE(r.ok()) << r.error;
    EXPECT_TRUE(curlLoaded());
}

TEST(HttpTest, PostFormGetErrorsAndUnreachableServer) {
    Engine engine;
    engine.scenes().createEmptyScene("S", 0);
    httplib::Server srv;
    routes(srv);
    Server server(srv);
    std::string base = "http://127.0.0.1:" + std::to_string(server.port);

    HttpResponse r =
        await(engine, Http::post(base + "/appserver/index.php/GetGBConfig", "did=1&channel=de%20sk&os=Android"));
    EXPECT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.status, 200);
    ASSERT_TRUE(r.body);
    EXPECT_EQ(*r.body, "{\"echo\":\"de sk\",\"type\":\"application/x-www-form-urlencoded\"}");

    r = await(engine, Http::get(base + "/missing"));
    EXPECT_FALSE(r.ok());
    // A 404 is still an answer: the request is not ok, but the network did its part. The
    // unreachable server further down is the opposite case.
    EXPECT_FALSE(r.networkError);
    EXPECT_EQ(r.status, 404);
    EXPECT_NE(r.error.find("404"), std::string::npos);

    r = await(engine, Http::get(base + "/empty"));
    EXPECT_TRUE(r.ok());
    EXPECT_FALSE(r.body);  // nothing received

    // Port 1 is expected to have no listener, so the connection itself fails and there is no HTTP
    // status to report.
    r = await(engine, Http::get("http://127.0.0.1:1/nothing"));
    EXPECT_TRUE(r.networkError);
    EXPECT_FALSE(r.error.empty());
    EXPECT_EQ(Http::inFlight(), 0u);
}

TEST(HttpTest, BodyCapUserAgentAndTimeout) {
    Engine engine;
    engine.scenes().createEmptyScene("S", 0);
    httplib::Server srv;
    routes(srv);
    Server server(srv);
    const std::string base = "http://127.0.0.1:" + std::to_string(server.port);
    constexpr std::size_t MiB = Http::kDefaultMaxBodyBytes;
    // The table below spells out "1 MiB" in its messages, so it depends on the default cap being
    // exactly that.
    ASSERT_EQ(MiB, 1u << 20);

    // The cap is inclusive: a body of exactly cap bytes arrives and one byte more is refused.
    // Chunked rows matter because no length is announced, so the excess shows only as bytes come
    // in. The messages give the cap in its largest whole unit: 4096 is 4 KiB, while 99 stays in
    // bytes.
    struct Case {
        std::size_t bytes;
        bool chunked;
        std::size_t cap;
        const char* error;  ///< empty: the whole body arrives
    } cases[] = {
        {MiB, false, MiB, ""},
        {MiB, true, MiB, ""},
        {MiB + 1, false, MiB, "response body over 1 MiB"},
        {MiB + 1, true, MiB, "response body over 1 MiB"},
        {16 * MiB, false, MiB, "response body over 1 MiB"},
        {5000, true, 4096, "response body over 4 KiB"},
        {100, false, 99, "response body over 99 bytes"},
        {3 * MiB, true, 4 * MiB, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bytes) + (c.chunked ? " chunked, cap " : ", cap ") + std::to_string(c.cap));
        const std::string url = base + "/sized?bytes=" + std::to_string(c.bytes) + (c.chunked ? "&chunked=1" : "");
        HttpResponse r = await(engine, Http::get(url, c.cap));
        if (*c.error) {
            EXPECT_FALSE(r.ok());
            EXPECT_EQ(r.error, c.error);
            EXPECT_FALSE(r.body) << "nothing of a refused body is kept";
        } else {
            EXPECT_TRUE(r.ok()) << r.error;
            ASSERT_TRUE(r.body);
            EXPECT_EQ(r.body->size(), c.bytes);
        }
    }
    // The default cap applies to a POST as well.
    HttpResponse r = await(engine, Http::post(base + "/appserver/index.php/GetGBConfig", "channel=x"));
    EXPECT_TRUE(r.ok()) << r.error;

    r = await(engine, Http::get(base + "/agent"));
    ASSERT_TRUE(r.body);
    EXPECT_EQ(*r.body, "Timberline/" + Device::version());
    EXPECT_EQ(Http::userAgent(), *r.body);

    // A server that answers after the total time is a network error, in about that time.
    Http::configure({.timeoutSeconds = 0.5});
    const auto began = std::chrono::steady_clock::now();
    r = await(engine, Http::get(base + "/stall"));
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    // Puts the defaults back ahead of the checks, so the short limit does not reach later requests
    // even when a check fails.
    Http::configure({});
    EXPECT_TRUE(r.networkError);
    EXPECT_NE(r.error.find("Timeout"), std::string::npos) << r.error;
    // The lower bound shows that the client waited out its limit instead of failing at once; 0.45
    // leaves a little room under 0.5 for timer error.
    EXPECT_GE(took, 0.45);
    EXPECT_LT(took, 2.5);
}

TEST(HttpTest, HttpsWithOurOwnCertificate) {
    namespace fs = std::filesystem;
    // The process id in the name keeps test runs at the same time from overwriting each other's
    // key and certificate.
    fs::path dir = fs::temp_directory_path() / ("tl-https-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::string key = (dir / "key.pem").string(), cert = (dir / "cert.pem").string();
    std::string cmd =
        "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=localhost "
        "-addext subjectAltName=DNS:localhost,IP:127.0.0.1 -keyout " +
        key + " -out " + cert + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    httplib::SSLServer srv(cert.c_str(), key.c_str());
    ASSERT_TRUE(srv.is_valid());
    routes(srv);
    Server server(srv);
    Engine engine;
    engine.scenes().createEmptyScene("S", 0);
    std::string url = "https://127.0.0.1:" + std::to_string(server.port) + "/appserver/index.php/GetGBConfig";

    ASSERT_TRUE(Http::configure({.timeoutSeconds = 10, .caFile = cert}));
    HttpResponse r = await(engine, Http::post(url, "channel=desktop"));
    EXPECT_TRUE(r.ok()) << r.error;
    // An unreadable CA file is refused and the settings in force stay.
    EXPECT_FALSE(Http::configure({.caFile = (dir / "none.pem").string()}));
    // The same request succeeding again shows that the refused call left the earlier certificate
    // in use.
    r = await(engine, Http::post(url, "channel=desktop"));
    EXPECT_TRUE(r.ok()) << r.error;
    // Without our certificate the server is not trusted.
    Http::configure({.timeoutSeconds = 10, .caFile = ""});
    r = await(engine, Http::post(url, "channel=desktop"));
    EXPECT_TRUE(r.networkError);
    fs::remove_all(dir);
}

}  // namespace
