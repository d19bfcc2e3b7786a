#include "TestPki.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace testpeers {
namespace {

bool openssl(const QStringList& arguments, QString& error) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("openssl"), arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        error = QStringLiteral("openssl %1 failed: %2")
                    .arg(arguments.join(' '), QString::fromUtf8(process.readAll()));
        return false;
    }
    return true;
}

bool makeAuthority(const QString& dir, const QString& name, QString& error) {
    return openssl(
        {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
         "-keyout", dir + "/" + name + ".key", "-out", dir + "/" + name + ".pem", "-days", "2",
         "-subj", "/CN=" + name, "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
         "keyUsage=critical,keyCertSign,cRLSign"},
        error);
}

bool makeServer(const QString& dir, const QString& ca, const QString& name, const QString& altNames,
                QString& error) {
    const QString ext = dir + "/" + name + ".ext";
    QFile file(ext);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(("subjectAltName=" + altNames + "\nextendedKeyUsage=serverAuth\n").toUtf8());
    file.close();
    return openssl({"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                    "-keyout", dir + "/" + name + ".key", "-out", dir + "/" + name + ".csr",
                    "-subj", "/CN=" + name},
                   error) &&
           openssl({"x509", "-req", "-in", dir + "/" + name + ".csr", "-CA",
                    dir + "/" + ca + ".pem", "-CAkey", dir + "/" + ca + ".key", "-CAcreateserial",
                    "-out", dir + "/" + name + ".pem", "-days", "2", "-extfile", ext},
                   error);
}

TestPki make(QString& error) {
    static QTemporaryDir dir;
    const QString d = dir.path();
    TestPki pki;
    if (!makeAuthority(d, "test-ca", error) || !makeAuthority(d, "other-ca", error) ||
        !makeServer(d, "test-ca", "localhost", "DNS:localhost,IP:127.0.0.1,IP:192.0.2.25", error) ||
        !makeServer(d, "test-ca", "wrong.example", "DNS:wrong.example", error) ||
        !makeServer(d, "other-ca", "untrusted", "DNS:localhost,IP:127.0.0.1", error)) {
        return pki;
    }
    pki.caCertificate = d + "/test-ca.pem";
    pki.serverCertificate = d + "/localhost.pem";
    pki.serverKey = d + "/localhost.key";
    pki.wrongHostCertificate = d + "/wrong.example.pem";
    pki.wrongHostKey = d + "/wrong.example.key";
    pki.otherCaCertificate = d + "/other-ca.pem";
    pki.untrustedCertificate = d + "/untrusted.pem";
    pki.untrustedKey = d + "/untrusted.key";
    return pki;
}

}  // namespace

const TestPki& TestPki::get(QString* error) {
    static QString failure;
    static const TestPki pki = make(failure);
    if (error) *error = failure;
    return pki;
}

}  // namespace testpeers
