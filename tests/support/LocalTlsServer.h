#pragma once
// https for the local test server (LocalHttpServer.h): a key and a
// certificate for 127.0.0.1, made when the test starts and signed by
// themselves, written as a PEM file that the client is told to trust; and
// the server's side of TLS over each accepted connection. Links OpenSSL.

#include "support/LocalHttpServer.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <memory>
#include <string>

class CTestCertificate
{
public:
    // Writes the certificate to caFile.
    explicit CTestCertificate(const std::string& caFile) : m_caFile(caFile)
    {
        EVP_PKEY* key = EVP_EC_gen("P-256");
        X509* cert = X509_new();
        if (key && cert && Fill(cert, key) && Write(cert))
        {
            m_context = SSL_CTX_new(TLS_server_method());
            if (m_context && (SSL_CTX_use_certificate(m_context, cert) != 1 ||
                              SSL_CTX_use_PrivateKey(m_context, key) != 1))
            {
                SSL_CTX_free(m_context);
                m_context = nullptr;
            }
        }
        X509_free(cert);
        EVP_PKEY_free(key);
    }
    ~CTestCertificate() { SSL_CTX_free(m_context); }
    CTestCertificate(const CTestCertificate&) = delete;
    CTestCertificate& operator=(const CTestCertificate&) = delete;

    bool IsMade() const { return m_context != nullptr; }
    const std::string& CaFile() const { return m_caFile; }

    // TLS over each accepted socket, with this certificate; a failed
    // handshake drops the connection.
    CLocalHttpServer::ConnectionMaker Maker() const
    {
        SSL_CTX* context = m_context;
        if (!context)
            return [](int fd)
            {
                close(fd);
                return std::unique_ptr<CLocalHttpServer::IConnection>();
            };
        SSL_CTX_up_ref(context);
        std::shared_ptr<SSL_CTX> shared(context, SSL_CTX_free);
        return [shared](int fd)
        {
            SSL* ssl = SSL_new(shared.get());
            if (!ssl || SSL_set_fd(ssl, fd) != 1 || SSL_accept(ssl) != 1)
            {
                SSL_free(ssl);
                close(fd);
                return std::unique_ptr<CLocalHttpServer::IConnection>();
            }
            return std::unique_ptr<CLocalHttpServer::IConnection>(new CTlsConnection(ssl, fd));
        };
    }

private:
    class CTlsConnection : public CLocalHttpServer::IConnection
    {
    public:
        CTlsConnection(SSL* ssl, int fd) : m_ssl(ssl), m_fd(fd) {}
        ~CTlsConnection() override
        {
            SSL_shutdown(m_ssl);
            SSL_free(m_ssl);
            close(m_fd);
        }
        ssize_t Read(char* buffer, size_t size) override
        {
            size_t done = 0;
            return SSL_read_ex(m_ssl, buffer, size, &done) == 1 ? (ssize_t)done : -1;
        }
        ssize_t Write(const char* data, size_t size) override
        {
            size_t done = 0;
            return SSL_write_ex(m_ssl, data, size, &done) == 1 ? (ssize_t)done : -1;
        }

    private:
        SSL* m_ssl;
        int m_fd;
    };

    // Valid from a minute ago for a day, for the address 127.0.0.1; its own
    // issuer and a CA, so that a client trusting it accepts it as it stands.
    static bool Fill(X509* cert, EVP_PKEY* key)
    {
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        X509_gmtime_adj(X509_getm_notBefore(cert), -60);
        X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, (const unsigned char*)"127.0.0.1", -1,
                                   -1, 0);
        X509_set_issuer_name(cert, name);
        X509V3_CTX context;
        X509V3_set_ctx_nodb(&context);
        X509V3_set_ctx(&context, cert, cert, nullptr, nullptr, 0);
        const std::pair<int, const char*> extensions[] = {
            {NID_basic_constraints, "critical,CA:TRUE"},
            {NID_subject_alt_name, "IP:127.0.0.1"},
        };
        for (const auto& extension : extensions)
        {
            X509_EXTENSION* made =
                X509V3_EXT_conf_nid(nullptr, &context, extension.first, extension.second);
            bool added = made && X509_add_ext(cert, made, -1) == 1;
            X509_EXTENSION_free(made);
            if (!added)
                return false;
        }
        return X509_sign(cert, key, EVP_sha256()) > 0;
    }

    bool Write(X509* cert) const
    {
        FILE* file = fopen(m_caFile.c_str(), "w");
        if (!file)
            return false;
        bool written = PEM_write_X509(file, cert) == 1;
        return fclose(file) == 0 && written;
    }

    std::string m_caFile;
    SSL_CTX* m_context = nullptr;
};

// The local server over https with the certificate.
class CLocalHttpsServer : public CLocalHttpServer
{
public:
    CLocalHttpsServer(const CTestCertificate& certificate, Handler handler)
        : CLocalHttpServer(std::move(handler), certificate.Maker(), "https")
    {
    }
};
