#pragma once

#include <QString>

namespace testpeers {

// A certificate authority of the test's own and server certificates it signed, made with
// the openssl command once per test process in a temporary folder.
struct TestPki {
    QString caCertificate;
    QString serverCertificate;  // localhost, 127.0.0.1 and testpeers::kOutsideAddress
    QString serverKey;
    QString wrongHostCertificate;  // only for wrong.example
    QString wrongHostKey;
    QString otherCaCertificate;    // an authority nobody trusts...
    QString untrustedCertificate;  // ...that signed this certificate for localhost
    QString untrustedKey;

    // Empty paths when openssl failed; `error` says why.
    static const TestPki& get(QString* error = nullptr);
};

}  // namespace testpeers
