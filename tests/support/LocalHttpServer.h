#pragma once
// A small HTTP server on 127.0.0.1 for the update-check tests: one thread,
// one request per connection, answers made by the test's handler. A reply
// can also say nothing at all (the connection stays open until the server
// stops) to stand for a service that never answers. The connections are
// plain unless the test gives a maker of its own (LocalTlsServer.h: https).

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <memory>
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

    // One accepted connection's bytes; it closes its socket when it goes.
    class IConnection
    {
    public:
        virtual ~IConnection() = default;
        // As recv and send: the count, 0 at the end, below 0 on failure.
        virtual ssize_t Read(char* buffer, size_t size) = 0;
        virtual ssize_t Write(const char* data, size_t size) = 0;
    };
    // Takes an accepted socket (reads and writes on it time out); null,
    // having closed it, drops it.
    typedef std::function<std::unique_ptr<IConnection>(int fd)> ConnectionMaker;

    explicit CLocalHttpServer(Handler handler, ConnectionMaker maker = nullptr,
                              std::string scheme = "http")
        : m_handler(std::move(handler)), m_maker(std::move(maker)), m_scheme(std::move(scheme))
    {
        if (!m_maker)
            m_maker = [](int fd) { return std::unique_ptr<IConnection>(new CPlainConnection(fd)); };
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
        m_held.clear();
        if (m_listen >= 0)
            close(m_listen);
    }

    int Port() const { return m_port; }
    std::string Url(const std::string& path) const
    {
        return m_scheme + "://127.0.0.1:" + std::to_string(m_port) + path;
    }
    int Requests() const { return m_requests; }
    std::string LastTarget() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_lastTarget;
    }

private:
    class CPlainConnection : public IConnection
    {
    public:
        explicit CPlainConnection(int fd) : m_fd(fd) {}
        ~CPlainConnection() override { close(m_fd); }
        ssize_t Read(char* buffer, size_t size) override { return recv(m_fd, buffer, size, 0); }
        ssize_t Write(const char* data, size_t size) override
        {
            return send(m_fd, data, size, MSG_NOSIGNAL);
        }

    private:
        int m_fd;
    };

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
            // A client that stops talking holds the server for a while at
            // most; long enough for a TLS handshake on a busy machine.
            timeval limit{30, 0};
            setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
            setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof(limit));
            std::unique_ptr<IConnection> connection = m_maker(fd);
            if (!connection)
                continue;
            std::string request;
            char buffer[1024];
            while (request.find("\r\n\r\n") == std::string::npos && request.size() < 16384)
            {
                ssize_t n = connection->Read(buffer, sizeof(buffer));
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
                m_held.push_back(std::move(connection));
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
                ssize_t n = connection->Write(all.data() + sent, all.size() - sent);
                if (n <= 0)
                    break;
                sent += (size_t)n;
            }
        }
    }

    Handler m_handler;
    ConnectionMaker m_maker;
    std::string m_scheme;
    int m_listen = -1;
    int m_port = 0;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_requests{0};
    std::vector<std::unique_ptr<IConnection>> m_held;
    mutable std::mutex m_lock;
    std::string m_lastTarget;
};
