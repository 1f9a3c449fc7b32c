/*
 * Checks four things about faults. A fault set on one endpoint changes only that endpoint's
 * answers, and each kind reaches the client as its expected curl error, status or body. A counted
 * fault runs out. Stopping the service ends a waiting delay. Each check arms the fault through the
 * service, calls the endpoint with the fixture's client and then reads the service's request log.
 */
#include "tests/devservice/DevServiceFixture.h"

#include <thread>

namespace {

using devservice::Fault;
using devservice::FaultKind;

class FaultTest : public DevServiceFixture
{
protected:
    HttpReply Version() const
    {
        return client->PostForm("/flatformconn/version.php", {{"mode", "version"}, {"site", "1"}}, QString());
    }
};

TEST_F(FaultTest, EachFaultHitsOnlyItsEndpointAndClears)
{
    // Each case pairs a fault with the curl result and HTTP status expected; a dropped connection
    // gives no status, so 0.
    struct Case { const char* what; Fault fault; CURLcode error; long status; };
    const Case cases[] = {
        {"delay", {FaultKind::Delay, 300}, CURLE_OK, 200},
        {"drop", {FaultKind::Drop, 0}, CURLE_GOT_NOTHING, 0},
        {"drop after a delay", {FaultKind::Drop, 100}, CURLE_GOT_NOTHING, 0},
        {"500", {FaultKind::Status500, 0}, CURLE_OK, 500},
        {"malformed", {FaultKind::Malformed, 0}, CURLE_OK, 200},
        {"empty", {FaultKind::EmptyBody, 0}, CURLE_OK, 200},
        {"non-object", {FaultKind::NonObject, 0}, CURLE_OK, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared first so the log holds only this iteration's request.
        service->clearRequests();
        service->setFault("version", c.fault);
        const HttpReply reply = Version();
        EXPECT_EQ(reply.error, c.error);
        EXPECT_EQ(reply.status, c.status);
        const QJsonDocument doc = QJsonDocument::fromJson(reply.body);
        switch (c.fault.kind) {
        case FaultKind::Delay:
            EXPECT_EQ(doc.object().value("code").toInt(), 200);
            break;
        case FaultKind::Drop:
            EXPECT_TRUE(reply.body.isEmpty());
            break;
        case FaultKind::Status500:
            EXPECT_FALSE(reply.body.isEmpty()); // a body a careless client could take for success
            break;
        case FaultKind::Malformed:
            EXPECT_FALSE(reply.body.isEmpty());
            EXPECT_TRUE(doc.isNull());
            break;
        case FaultKind::EmptyBody:
            EXPECT_TRUE(reply.body.isEmpty());
            break;
        case FaultKind::NonObject:
            EXPECT_TRUE(doc.isArray());
            break;
        default:
            break;
        }
        // The faulted request was still recorded, and other endpoints are not touched.
        ASSERT_EQ(service->requests().size(), 1);
        EXPECT_EQ(service->requests().first().endpoint, "version");
        // Login still answers 200 while version is faulted.
        EXPECT_EQ(Code(Login("demo", "demo1234")), 200);
        // Cleared before the next case so faults never stack; the version call after it shows the
        // endpoint answering normally again.
        service->clearFaults();
        EXPECT_EQ(Code(Version()), 200);
    }
}

// A faulted request changes no state: the login opened no session.
TEST_F(FaultTest, AFaultedRequestIsNotServed)
{
    service->setFault("login", {FaultKind::EmptyBody, 0});
    EXPECT_TRUE(Login("demo", "demo1234").body.isEmpty());
    EXPECT_TRUE(service->sessionId("demo").isEmpty());
    service->setFault("login", {});
    EXPECT_EQ(Code(Login("demo", "demo1234")), 200);
}

TEST_F(FaultTest, RedirectsOversizedAndTricklingAnswersAndCountedFaults)
{
    Fault redirect{FaultKind::Redirect, 0};
    redirect.status = 307;
    // Port 1 is never reached: the client does not set curl to follow redirects, so the 307 itself
    // comes back.
    redirect.location = "http://127.0.0.1:1/flatformconn/version.php";
    redirect.times = 1;
    service->setFault("version", redirect);
    const HttpReply moved = Version();
    EXPECT_EQ(moved.status, 307);
    EXPECT_EQ(Code(Version()), 200); // the counted fault is used up

    Fault oversized{FaultKind::Oversized, 0};
    // 3 << 20 is 3145728 bytes; the body reaches exactly that size yet still parses with code 200.
    oversized.bytes = 3 << 20;
    for (const bool chunked : {false, true}) {
        oversized.chunked = chunked;
        service->setFault("version", oversized);
        const HttpReply big = Version();
        EXPECT_EQ(big.body.size(), 3 << 20) << chunked;
        EXPECT_EQ(Code(big), 200) << chunked;
    }

    Fault trickle{FaultKind::Trickle, 0};
    trickle.chunkBytes = 16;
    // Sixteen bytes every 5 ms; the reply must still arrive whole.
    trickle.intervalMs = 5;
    service->setFault("version", trickle);
    EXPECT_EQ(Code(Version()), 200); // the whole answer, a few bytes at a time
    service->clearFaults();
}

// Stopping does not wait for a long delay to run out.
TEST_F(FaultTest, StopEndsAWaitingDelay)
{
    // 600000 ms is ten minutes, well past anything the test waits for.
    service->setFault("version", {FaultKind::Delay, 600000});
    std::thread caller([this] { EXPECT_NE(Version().error, CURLE_OK); });
    // Waits until the request is logged, so stop comes while the delay runs rather than before the
    // request arrives.
    while (service->requests().isEmpty())
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    service->stop();
    caller.join();
}

} // namespace
