#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Whether a server's certificate, which the web engine could not trace to an authority it
// knows, is vouched for by the deployment's CA file, the one the program's own requests
// trust: the chain must verify against the certificates of that file alone (signatures,
// validity dates, use for a TLS server, no key or digest weaker than the requests allow) and
// the server's certificate must name the host among its subject alternative names.
// Built on OpenSSL, so it belongs to the web engine module, never to the program's start.
class CertificateTrust
{
public:
    // chain: the certificates the server presented, DER-encoded, its own first; host: the
    // host of the address it was presented for, a DNS name or an IP address (IPv6 without
    // brackets). False, with the reason when asked for, when the file is not named, cannot be
    // read or holds no certificate, or when the chain does not verify against it.
    static bool ChainsToCaFile(const QString& caFile, const QList<QByteArray>& chain, const QString& host,
                               QString* reason = nullptr);
};
