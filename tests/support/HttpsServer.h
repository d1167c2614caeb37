#pragma once
// A local HTTPS server on its own thread, with a self-signed certificate for 127.0.0.1
// made once per test program, standing in for the publisher's server.
#include <httplib.h>
#include <unistd.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include "engine/platform/Http.h"

namespace testsupport {

/// A self-signed certificate for 127.0.0.1, made once per test program.
/// Its files stay until the program ends, for every client and process that trusts it.
class TestCertificate {
public:
    std::string key, cert;
    static const TestCertificate& get() {
        static TestCertificate c;
        return c;
    }
    TestCertificate(const TestCertificate&) = delete;
    TestCertificate& operator=(const TestCertificate&) = delete;
    ~TestCertificate() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

private:
    TestCertificate() {
        namespace fs = std::filesystem;
        dir_ = fs::temp_directory_path() / ("tl-svc-cert-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        key = (dir_ / "key.pem").string();
        cert = (dir_ / "cert.pem").string();
        const std::string cmd =
            "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=localhost "
            "-addext subjectAltName=DNS:localhost,IP:127.0.0.1 -keyout " +
            key + " -out " + cert + " >/dev/null 2>&1";
        if (std::system(cmd.c_str()) != 0) cert.clear();
    }
    std::filesystem::path dir_;
};

/// A local HTTPS server on its own thread, stopped when it goes.
class HttpsServer {
public:
    HttpsServer() : srv_(TestCertificate::get().cert.c_str(), TestCertificate::get().key.c_str()) {}
    ~HttpsServer() { stop(); }
    httplib::SSLServer& routes() { return srv_; }
    /// Starts listening; returns the root address ("https://127.0.0.1:port/").
    std::string start() {
        srv_.set_keep_alive_max_count(1);
        port_ = srv_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { srv_.listen_after_bind(); });
        for (int i = 0; i < 500 && !srv_.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        eng::Http::configure({.timeoutSeconds = 10, .caFile = TestCertificate::get().cert});
        return "https://127.0.0.1:" + std::to_string(port_) + "/";
    }
    void stop() {
        if (!thread_.joinable()) return;
        srv_.stop();
        thread_.join();
    }
    bool valid() { return srv_.is_valid(); }

private:
    httplib::SSLServer srv_;
    int port_ = 0;
    std::thread thread_;
};

}  // namespace testsupport
