#include "platform/net/TlsContext.h"

#include <arpa/inet.h>
#include <openssl/err.h>
#include <openssl/x509v3.h>
#include <mutex>
#include <vector>
#include "platform/net/HostText.h"
#include "platform/net/NetTexts.h"

namespace net {
namespace {

std::mutex& caFilesMutex() {
    static std::mutex mutex;
    return mutex;
}

std::vector<std::string>& caFiles() {
    static std::vector<std::string> files;
    return files;
}

}  // namespace

SSL_CTX* newVerifyingClientContext() {
    SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
    if (!ctx) return nullptr;
    SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);
    SSL_CTX_set_default_verify_paths(ctx);
    SSL_CTX_set_mode(ctx, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    std::lock_guard lock(caFilesMutex());
    for (const std::string& file : caFiles())
        SSL_CTX_load_verify_locations(ctx, file.c_str(), nullptr);
    return ctx;
}

void addTrustedCaFile(const std::string& path) {
    std::lock_guard lock(caFilesMutex());
    caFiles().push_back(path);
}

void expectPeerName(SSL* ssl, const std::string& host) {
    if (isNumericAddress(host)) {
        X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), host.c_str());
        return;
    }
    SSL_set_tlsext_host_name(ssl, host.c_str());
    SSL_set1_host(ssl, host.c_str());
}

std::string tlsFailureReason(SSL* ssl) {
    const long verify = SSL_get_verify_result(ssl);
    if (verify != X509_V_OK) {
        return keptWords(kCertificateRefused,
                         {QString::fromUtf8(X509_verify_cert_error_string(verify))});
    }
    const unsigned long error = ERR_get_error();
    ERR_clear_error();
    if (error == 0) return keptWords(kHandshakeEnded);
    char text[256];
    ERR_error_string_n(error, text, sizeof text);
    return text;
}

}  // namespace net
