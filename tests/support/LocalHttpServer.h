#pragma once
// A small HTTP server on 127.0.0.1 for the update-check tests: one thread,
// one request per connection, answers made by the test's handler. A reply
// can also say nothing at all (the connection stays open until the server
// stops) to stand for a service that never answers.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CLocalHttpServer
{
public:
    struct SReply
    {
        int status = 200;
        std::string body;
        std::string headers; // extra header lines, each ending in "\r\n"
        bool sendLength = true;
        bool silent = false;
    };
    static SReply Answer(int status, std::string body)
    {
        SReply reply;
        reply.status = status;
        reply.body = std::move(body);
        return reply;
    }
    static SReply Redirect(int status, const std::string& location)
    {
        SReply reply;
        reply.status = status;
        reply.headers = "Location: " + location + "\r\n";
        return reply;
    }
    // Sends its body with no length, so that only the closing ends it.
    static SReply Unsized(std::string body)
    {
        SReply reply = Answer(200, std::move(body));
        reply.sendLength = false;
        return reply;
    }
    static SReply Silent()
    {
        SReply reply;
        reply.silent = true;
        return reply;
    }
    typedef std::function<SReply(const std::string& target)> Handler;

    explicit CLocalHttpServer(Handler handler) : m_handler(std::move(handler))
    {
        m_listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (m_listen < 0 || bind(m_listen, (sockaddr*)&address, sizeof(address)) != 0 ||
            listen(m_listen, 16) != 0 || getsockname(m_listen, (sockaddr*)&address, &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { Serve(); });
    }

    ~CLocalHttpServer()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        for (int fd : m_held)
            close(fd);
        if (m_listen >= 0)
            close(m_listen);
    }

    int Port() const { return m_port; }
    std::string Url(const std::string& path) const
    {
        return "http://127.0.0.1:" + std::to_string(m_port) + path;
    }
    int Requests() const { return m_requests; }
    std::string LastTarget() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_lastTarget;
    }

private:
    static const char* Reason(int status)
    {
        switch (status)
        {
        case 200:
            return "OK";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 404:
            return "Not Found";
        default:
            return "Status";
        }
    }

    void Serve()
    {
        while (!m_stop)
        {
            pollfd waiting{m_listen, POLLIN, 0};
            if (poll(&waiting, 1, 50) <= 0)
                continue;
            int fd = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                continue;
            std::string request;
            char buffer[1024];
            while (request.find("\r\n\r\n") == std::string::npos && request.size() < 16384)
            {
                pollfd reading{fd, POLLIN, 0};
                if (poll(&reading, 1, 2000) <= 0)
                    break;
                ssize_t n = recv(fd, buffer, sizeof(buffer), 0);
                if (n <= 0)
                    break;
                request.append(buffer, (size_t)n);
            }
            size_t start = request.find(' ');
            size_t end = start == std::string::npos ? start : request.find(' ', start + 1);
            std::string target = end == std::string::npos
                                     ? std::string()
                                     : request.substr(start + 1, end - start - 1);
            {
                std::lock_guard<std::mutex> guard(m_lock);
                m_lastTarget = target;
            }
            m_requests++;
            SReply reply = m_handler(target);
            if (reply.silent)
            {
                m_held.push_back(fd);
                continue;
            }
            std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " " +
                               Reason(reply.status) + "\r\nConnection: close\r\n" + reply.headers;
            if (reply.sendLength)
                head += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
            std::string all = head + "\r\n" + reply.body;
            size_t sent = 0;
            while (sent < all.size())
            {
                ssize_t n = send(fd, all.data() + sent, all.size() - sent, MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                sent += (size_t)n;
            }
            close(fd);
        }
    }

    Handler m_handler;
    int m_listen = -1;
    int m_port = 0;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_requests{0};
    std::vector<int> m_held;
    mutable std::mutex m_lock;
    std::string m_lastTarget;
};
