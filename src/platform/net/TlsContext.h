#pragma once

#include <openssl/ssl.h>
#include <string>

namespace net {

// A TLS client context that verifies the server's certificate against the system's trusted
// authorities plus any CA file added for this process (tests), newest protocol both ends
// support. The caller owns the result (SSL_CTX_free).
SSL_CTX* newVerifyingClientContext();

// Adds a PEM file of authorities to trust besides the system store, for later contexts.
void addTrustedCaFile(const std::string& path);

// Binds `ssl` to `host`: SNI for a name, and the name or IP address the certificate must show.
void expectPeerName(SSL* ssl, const std::string& host);

// The reason a handshake on `ssl` failed, in words, including why verification failed.
std::string tlsFailureReason(SSL* ssl);

}  // namespace net
