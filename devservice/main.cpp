// quillon-devservice: the local stand-in of the messaging web service, for the demo.

#include "devservice/DevService.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>
#include <QThread>

#include <csignal>

namespace {

// Written only by OnSignal and polled by main's wait loop; volatile sig_atomic_t is the type a
// signal handler may write.
volatile std::sig_atomic_t g_quit = 0;

void OnSignal(int)
{
    g_quit = 1;
}

// An empty certFile means failure; exit code 1 then, otherwise the three paths go to stdout and
// the code is 0.
int MakeCertificate(const QString& dir)
{
    QTextStream out(stdout);
    const devservice::TestCertificate cert = devservice::MakeTestCertificate(dir);
    if (cert.certFile.isEmpty()) {
        QTextStream(stderr) << "could not make the certificate in " << dir << "\n";
        return 1;
    }
    out << "CA:          " << cert.caFile << "\n"
        << "certificate: " << cert.certFile << "\n"
        << "key:         " << cert.keyFile << "\n";
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quillon-devservice"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Local stand-in of the vendor's messaging web service, listening on 127.0.0.1 only.\n"
        "\n"
        "Start it with the demo data (account \"demo\", password \"demo1234\"):\n"
        "  quillon-devservice --port 8080\n"
        "With your own data file (format: devservice/README.md):\n"
        "  quillon-devservice --data my-data.json --port 8080\n"
        "Over HTTPS, with a plain-http port for the downloads:\n"
        "  quillon-devservice --make-cert ./certs\n"
        "  quillon-devservice --cert ./certs/server.pem --key ./certs/server.key --port 8443 \\\n"
        "                     --plain-port 8080 --files ./files\n"
        "Point the program at it through its deployment file ([hosts] main=127.0.0.1:8443,\n"
        "main_http=127.0.0.1:8080, [manager] url=https://127.0.0.1:8443, [tls] ca_file=./certs/ca.pem).\n"
        "Stop it with Ctrl+C."));
    parser.addHelpOption();
    const QCommandLineOption data(QStringLiteral("data"), QStringLiteral("JSON data file (default: the built-in demo data)."), QStringLiteral("file"));
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Port of the service (default 0: a free port)."), QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption plainPort(QStringLiteral("plain-port"), QStringLiteral("Also serve plain http on this port (0: a free port)."), QStringLiteral("port"));
    const QCommandLineOption cert(QStringLiteral("cert"), QStringLiteral("Serve HTTPS with this PEM certificate."), QStringLiteral("file"));
    const QCommandLineOption key(QStringLiteral("key"), QStringLiteral("Private key of the certificate (PEM)."), QStringLiteral("file"));
    const QCommandLineOption files(QStringLiteral("files"), QStringLiteral("Folder served by /appfile/<name> and /filedown.php?f=N (file setup-N.exe)."), QStringLiteral("dir"));
    const QCommandLineOption makeCert(QStringLiteral("make-cert"), QStringLiteral("Make a test CA and a certificate for 127.0.0.1/localhost in dir, then exit."), QStringLiteral("dir"));
    parser.addOptions({data, port, plainPort, cert, key, files, makeCert});
    parser.process(app);

    // --make-cert is handled first and exits, so every other option is ignored with it.
    if (parser.isSet(makeCert))
        return MakeCertificate(parser.value(makeCert));
    // Exit code 2 marks this usage error, apart from the code 1 of runtime failures.
    if (parser.isSet(cert) != parser.isSet(key)) {
        QTextStream(stderr) << "--cert and --key go together\n";
        return 2;
    }

    devservice::DevService service(parser.value(data));
    if (!service.loadError().isEmpty()) {
        QTextStream(stderr) << "data file: " << service.loadError() << "\n";
        return 1;
    }
    service.setFilesFolder(parser.value(files));
    // A non-numeric --port makes toInt return 0, which is the free-port case. Unset --cert and
    // --key pass empty strings.
    if (!service.start(parser.value(port).toInt(), parser.value(cert), parser.value(key))) {
        QTextStream(stderr) << "cannot listen on 127.0.0.1:" << parser.value(port) << "\n";
        return 1;
    }
    QTextStream out(stdout);
    // hostPort gives the port actually bound, so with port 0 a caller learns the real address from
    // this first line.
    out << (service.isTls() ? "https" : "http") << "://" << service.hostPort() << "\n";
    if (parser.isSet(plainPort)) {
        // --plain-port is parsed the same way; a failure here exits 1 without calling stop on the
        // service already listening.
        if (!service.startPlain(parser.value(plainPort).toInt())) {
            QTextStream(stderr) << "cannot listen on 127.0.0.1:" << parser.value(plainPort) << "\n";
            return 1;
        }
        out << "http://127.0.0.1:" << service.plainPort() << "\n";
    }
    // Flushed so that a process reading stdout gets the URLs before the wait loop starts.
    out.flush();

    // The handlers are installed only once the service listens; an earlier Ctrl+C takes the
    // default action. No Qt event loop runs in this thread: it sleeps in 200 ms steps, so a signal
    // is noticed within about 200 ms, and then stop runs.
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    while (!g_quit)
        QThread::msleep(200);
    service.stop();
    return 0;
}
