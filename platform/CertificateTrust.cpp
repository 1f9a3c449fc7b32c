#include "platform/CertificateTrust.h"

#include <QFile>

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <memory>

namespace {

struct OpensslFree
{
    void operator()(X509* certificate) const { X509_free(certificate); }
    void operator()(X509_STORE* store) const { X509_STORE_free(store); }
    void operator()(X509_STORE_CTX* context) const { X509_STORE_CTX_free(context); }
    void operator()(STACK_OF(X509) * stack) const { sk_X509_pop_free(stack, X509_free); }
    void operator()(SSL_CTX* context) const { SSL_CTX_free(context); }
};
template <class T>
using Owned = std::unique_ptr<T, OpensslFree>;

// OpenSSL keeps its errors per thread; the next user of the library on this thread must not
// find ours.
struct ClearErrorsOnExit
{
    ~ClearErrorsOnExit() { ERR_clear_error(); }
};

bool Refuse(QString* reason, const QString& why)
{
    if (reason)
        *reason = why;
    return false;
}

// Null unless the bytes are exactly one certificate.
Owned<X509> ParseDer(const QByteArray& der)
{
    const auto* next = reinterpret_cast<const unsigned char*>(der.constData());
    const unsigned char* end = next + der.size();
    Owned<X509> certificate(d2i_X509(nullptr, &next, static_cast<long>(der.size())));
    if (next != end)
        return nullptr;
    return certificate;
}

// Every certificate of the file a trust anchor, as the program's own requests take them
// (libcurl trusts a certificate of its CA file without the root above it).
Owned<X509_STORE> LoadStore(const QString& caFile)
{
    Owned<X509_STORE> store(X509_STORE_new());
    if (!store || X509_STORE_load_file(store.get(), QFile::encodeName(caFile).constData()) != 1)
        return nullptr;
    X509_STORE_set_flags(store.get(), X509_V_FLAG_PARTIAL_CHAIN);
    return store;
}

// The host as the server's certificate must name it: an IP address among its IP names, any
// other host among its DNS names (a wildcard only as a whole left-most label). Never by the
// subject's CN, which the web engine does not take as a name either.
bool ExpectHost(X509_VERIFY_PARAM* param, const QString& host)
{
    const QByteArray text = host.toUtf8();
    if (X509_VERIFY_PARAM_set1_ip_asc(param, text.constData()) == 1)
        return true;
    X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS | X509_CHECK_FLAG_NEVER_CHECK_SUBJECT);
    return X509_VERIFY_PARAM_set1_host(param, text.constData(), static_cast<size_t>(text.size())) == 1;
}

// The program's requests refuse keys and digests below the security level of libcurl's TLS
// context, and libcurl sets none of its own: the level is the one a fresh client context gets
// from the system's configuration. -1 when no context can be made.
int RequestsSecurityLevel()
{
    const Owned<SSL_CTX> context(SSL_CTX_new(TLS_client_method()));
    return context ? SSL_CTX_get_security_level(context.get()) : -1;
}

// Held to the requests' level, no page comes under a certificate that the requests refuse.
bool ExpectLikeTheRequests(X509_VERIFY_PARAM* param, const QString& host)
{
    const int level = RequestsSecurityLevel();
    if (level < 0 || X509_VERIFY_PARAM_set_purpose(param, X509_PURPOSE_SSL_SERVER) != 1)
        return false;
    X509_VERIFY_PARAM_set_auth_level(param, level);
    return ExpectHost(param, host);
}

} // namespace

bool CertificateTrust::ChainsToCaFile(const QString& caFile, const QList<QByteArray>& chain, const QString& host,
                                      QString* reason)
{
    ClearErrorsOnExit clearErrors;
    if (caFile.isEmpty())
        return Refuse(reason, QStringLiteral("no CA file is set"));
    if (host.isEmpty() || host.contains(QChar(0)))
        return Refuse(reason, QStringLiteral("no host to check the certificate against"));
    if (chain.isEmpty())
        return Refuse(reason, QStringLiteral("the server presented no certificate"));
    const Owned<X509_STORE> store = LoadStore(caFile);
    if (!store)
        return Refuse(reason, QStringLiteral("the CA file cannot be read or holds no certificate: ") + caFile);

    const Owned<X509> leaf = ParseDer(chain.first());
    Owned<STACK_OF(X509)> intermediates(sk_X509_new_null());
    if (!leaf || !intermediates)
        return Refuse(reason, QStringLiteral("the server's certificate cannot be read"));
    for (qsizetype i = 1; i < chain.size(); ++i) {
        Owned<X509> certificate = ParseDer(chain[i]);
        if (!certificate || sk_X509_push(intermediates.get(), certificate.get()) == 0)
            return Refuse(reason, QStringLiteral("a certificate of the server's chain cannot be read"));
        certificate.release(); // the stack owns it now
    }

    const Owned<X509_STORE_CTX> context(X509_STORE_CTX_new());
    if (!context || X509_STORE_CTX_init(context.get(), store.get(), leaf.get(), intermediates.get()) != 1)
        return Refuse(reason, QStringLiteral("the verification cannot be set up"));
    X509_VERIFY_PARAM* param = X509_STORE_CTX_get0_param(context.get());
    if (!ExpectLikeTheRequests(param, host))
        return Refuse(reason, QStringLiteral("the verification cannot be set up for the host ") + host);
    if (X509_verify_cert(context.get()) != 1) {
        const int error = X509_STORE_CTX_get_error(context.get());
        return Refuse(reason, QString::fromUtf8(X509_verify_cert_error_string(error)));
    }
    return true;
}
