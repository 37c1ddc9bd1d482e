#pragma once
// A loopback HTTP server for the network tests: a few fixed routes on a free port, on a thread.
//   /ok       200 "fine"
//   /missing  404 "nope"
//   /broken   500 "down"
//   /silent   sends nothing until the server stops
//   /trickle  15 bytes, one every 40 ms
//   /echo     the request's Content-Type header and body, as "type|body"
//   /api/time.php  the body that SetTimeBody gave (a fixed time at first)
// Frames are driven by Pump, which waits for network activity or worker threads between frames.

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "host/core/app.h"
#include "host/core/http.h"

namespace test {

class LoopbackServer {
  public:
    LoopbackServer() {
        server_.Get("/ok", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("fine", "text/plain");
        });
        server_.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("nope", "text/plain");
        });
        server_.Get("/broken", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content("down", "text/plain");
        });
        server_.Get("/silent", [this](const httplib::Request&, httplib::Response& res) {
            for (int i = 0; i < 300 && !stopping_; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            res.set_content("late", "text/plain");
        });
        server_.Get("/trickle", [this](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("text/plain", [this](size_t offset, httplib::DataSink& sink) {
                if (offset >= 15 || stopping_) {
                    sink.done();
                    return true;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(40));
                sink.write("x", 1);
                return true;
            });
        });
        server_.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.get_header_value("Content-Type") + "|" + req.body, "text/plain");
        });
        server_.Get("/api/time.php", [this](const httplib::Request&, httplib::Response& res) {
            std::lock_guard lock(mutex_);
            res.set_content(timeBody_, "text/plain");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // A stop that comes before the listening starts is lost, and the join then waits for ever.
        while (!server_.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LoopbackServer() {
        stopping_ = true;
        server_.stop();
        thread_.join();
    }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    void SetTimeBody(std::string body) {
        std::lock_guard lock(mutex_);
        timeBody_ = std::move(body);
    }

  private:
    httplib::Server server_;
    std::thread thread_;
    std::atomic<bool> stopping_ = false;
    std::mutex mutex_;
    std::string timeBody_ = "20240131235959";
    int port_ = 0;
};

// Runs frames of `app` until `done` holds or `maxFrames` have run; answers whether it held.
inline bool Pump(host::App& app, const std::function<bool()>& done, int maxFrames = 600) {
    auto& client = app.Service<host::HttpClient>();
    for (int i = 0; i < maxFrames; ++i) {
        if (done()) return true;
        // Give real transfers and worker threads a moment between frames of the virtual clock.
        if (client.ActiveCount() > 0) {
            client.Wait(0.02);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        app.RunFrame();
    }
    return done();
}

}  // namespace test
