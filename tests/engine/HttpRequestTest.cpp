#include <gtest/gtest.h>

#include <dlfcn.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "engine/HttpRequest.h"
#include "support/LoopbackHttpServer.h"

namespace {

const std::string delimiter = "\r\n-----------------------------7d33992b80330";
const std::string closing = "\r\n-----------------------------7d33992b80330--\r\n";

std::string bodyOf(const HttpRequest& request) {
    const auto& b = request.getBody();
    return std::string(b.begin(), b.end());
}

std::string replyOf(const HttpRequest& request) {
    const ByteBuffer& r = request.getReply();
    return std::string(reinterpret_cast<const char*>(r.data()), static_cast<size_t>(r.length()));
}

// Waits for the worker (a real thread) to finish, leaving it the processor meanwhile. The request's
// own limits end every exchange (none here is longer than a minute); the bound beyond them only
// keeps a broken request from holding the test.
int waitForResult(const HttpRequest& request) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (request.getState() == HttpRequest::STATE_RUNNING && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return request.getState();
}

std::string headOf(const std::string& raw) { return raw.substr(0, raw.find("\r\n\r\n") + 4); }
std::string payloadOf(const std::string& raw) { return raw.substr(raw.find("\r\n\r\n") + 4); }

struct HttpRequestTest : testing::Test {
    LoopbackHttpServer server;
    std::unique_ptr<HttpRequest> make(const std::string& path) {
        auto request = std::make_unique<HttpRequest>(utf8ToWide(server.host()), utf8ToWide(path));
        request->setTimeouts(5000, 5000);
        return request;
    }
};

}  // namespace

TEST_F(HttpRequestTest, PlainPartIsSentByteForByteAsOnePost) {
    auto request = make("/vesk/nettest.php");
    request->addPart("abc\r\n\0z", 7, u"field", u"");
    const std::string part = delimiter + "\r\nContent-Disposition: form-data; name=\"field\"\r\n\r\n" + std::string("abc\r\n\0z", 7);
    EXPECT_EQ(bodyOf(*request), part);

    request->start();
    ASSERT_EQ(waitForResult(*request), HttpRequest::STATE_DONE) << wideToUtf8(request->getErrorText());
    EXPECT_EQ(bodyOf(*request), part + closing);
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    // The whole request as it went over the wire: our headers, a fixed length, no
    // "Expect: 100-continue", no chunking.
    EXPECT_EQ(requests[0], "POST /vesk/nettest.php HTTP/1.1\r\n"
                           "Host: " + server.host() + "\r\n"
                           "User-Agent: VeskDiruzuri\r\n"
                           "Accept: */*\r\n"
                           "Content-Type: multipart/form-data; boundary=---------------------------7d33992b80330\r\n"
                           "Pragma: no-cache\r\n"
                           "Content-Length: " + std::to_string(part.size() + closing.size()) + "\r\n"
                           "\r\n" + part + closing);
}

TEST_F(HttpRequestTest, FilePartCarriesFileNameAndContentType) {
    auto request = make("/vesk/highscoreupload.php");
    const std::string data("\x00\x01\xff\r\n--x", 8);
    request->addPart(data.data(), static_cast<int>(data.size()), u"HSTfile", u"VeskDiruzuri\u00e9.hst");
    request->start();
    ASSERT_EQ(waitForResult(*request), HttpRequest::STATE_DONE) << wideToUtf8(request->getErrorText());
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(payloadOf(requests[0]),
              delimiter +
                  "\r\nContent-Disposition: form-data; name=\"HSTfile\"; filename=\"VeskDiruzuri\xc3\xa9.hst\"\r\n"
                  "Content-Type: application/octet-stream\r\n\r\n" +
                  data + closing);
}

TEST_F(HttpRequestTest, LargeUploadIsSentWholeWithoutWaitingForContinue) {
    auto request = make("/vesk/crashreport.php");
    std::string dump(3 << 20, '\0');
    for (size_t i = 0; i < dump.size(); ++i) dump[i] = static_cast<char>(i * 31 + (i >> 12));
    request->addPart(dump.data(), static_cast<int>(dump.size()), u"crashMiniDump", u"crash.VeskDiruzuri.mdmp");
    request->start();
    ASSERT_EQ(waitForResult(*request), HttpRequest::STATE_DONE) << wideToUtf8(request->getErrorText());
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(headOf(requests[0]).find("Expect:"), std::string::npos);
    EXPECT_EQ(headOf(requests[0]).find("Transfer-Encoding:"), std::string::npos);
    EXPECT_TRUE(payloadOf(requests[0]) == bodyOf(*request));
}

TEST_F(HttpRequestTest, StandardFieldsAreFourPlainParts) {
    auto request = make("/p");
    request->addStandardFields();
    auto field = [](const std::string& name, const std::string& value) {
        return delimiter + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value;
    };
    EXPECT_EQ(bodyOf(*request), field("platform", "WIN") + field("gameName", "VeskDiruzuri") +
                                    field("gameVersion", "1.47") + field("gamePatch", "o"));
}

TEST_F(HttpRequestTest, RequestWithoutPartsIsAPlainGet) {
    auto request = make("/vesk/onlinehelp.php");
    request->start();
    ASSERT_EQ(waitForResult(*request), HttpRequest::STATE_DONE);
    EXPECT_TRUE(request->getBody().empty());
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].rfind("GET /vesk/onlinehelp.php HTTP/1.1\r\n", 0), 0u);
    EXPECT_NE(requests[0].find("\r\nPragma: no-cache\r\n"), std::string::npos);
    EXPECT_EQ(payloadOf(requests[0]), "");
}

TEST_F(HttpRequestTest, StatusDecidesSuccess) {
    struct Case {
        int status;
        std::string body;
        int state;
        std::string error;
    } cases[] = {
        {200, "hello", HttpRequest::STATE_DONE, ""},
        {204, "", HttpRequest::STATE_DONE, ""},
        {299, "edge", HttpRequest::STATE_DONE, ""},
        {300, "", HttpRequest::STATE_FAILED, "Failed with HTTP status code 300"},
        {404, "missing", HttpRequest::STATE_FAILED, "Failed with HTTP status code 404"},
        {500, "oops", HttpRequest::STATE_FAILED, "Failed with HTTP status code 500"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        const std::string path = "/s" + std::to_string(c.status);
        LoopbackHttpServer::Reply reply;
        reply.status = c.status;
        reply.body = c.body;
        server.setReply(path, reply);
        auto request = make(path);
        request->addStandardFields();
        request->start();
        EXPECT_EQ(waitForResult(*request), c.state);
        EXPECT_EQ(wideToUtf8(request->getErrorText()), c.error);
        EXPECT_EQ(replyOf(*request), c.state == HttpRequest::STATE_DONE ? c.body : "");
    }
}

TEST_F(HttpRequestTest, RedirectIsFollowed) {
    LoopbackHttpServer::Reply moved;
    moved.status = 302;
    moved.headers = {"Location: /vesk/final.php"};
    server.setReply("/vesk/nettest.php", moved);
    LoopbackHttpServer::Reply final;
    final.body = "arrived";
    server.setReply("/vesk/final.php", final);

    auto request = make("/vesk/nettest.php");
    request->addStandardFields();
    request->start();
    ASSERT_EQ(waitForResult(*request), HttpRequest::STATE_DONE) << wideToUtf8(request->getErrorText());
    EXPECT_EQ(replyOf(*request), "arrived");
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_NE(requests[1].find(" /vesk/final.php HTTP/1.1\r\n"), std::string::npos);
}

// A redirect on the same server sends the same POST again, its whole body included, whatever the
// status: the maker's service takes only POSTs with the game's form.
TEST_F(HttpRequestTest, RedirectOnTheSameServerKeepsThePostAndItsBody) {
    LoopbackHttpServer::Reply final;
    final.body = "arrived";
    server.setReply("/vesk/final.php", final);
    for (int status : {301, 302, 303, 307, 308}) {
        SCOPED_TRACE(status);
        const size_t before = server.requests().size();
        const std::string path = "/moved" + std::to_string(status);
        LoopbackHttpServer::Reply moved;
        moved.status = status;
        // Absolute, and named as the request named the server.
        moved.headers = {"Location: http://" + server.host() + "/vesk/final.php"};
        server.setReply(path, moved);
        auto request = make(path);
        request->addStandardFields();
        request->start();
        ASSERT_EQ(waitForResult(*request), HttpRequest::STATE_DONE) << wideToUtf8(request->getErrorText());
        EXPECT_EQ(replyOf(*request), "arrived");
        const auto requests = server.requests();
        ASSERT_EQ(requests.size(), before + 2);
        EXPECT_EQ(requests[before + 1].substr(0, requests[before + 1].find("\r\n")), "POST /vesk/final.php HTTP/1.1");
        EXPECT_EQ(payloadOf(requests[before + 1]), bodyOf(*request));
        EXPECT_EQ(payloadOf(requests[before]), bodyOf(*request));
    }
}

// A redirect that leaves the server the request was made to, or that stays on it but asks for
// another scheme, is not followed: the request fails, naming the redirect and what is wrong with
// it, and the other place receives nothing. (A redirect on the same host and port is never said
// to leave it.)
TEST_F(HttpRequestTest, RefusedRedirectFailsAndSaysWhatIsWrongWithIt) {
    LoopbackHttpServer other;
    LoopbackHttpServer::Reply taken;
    taken.body = "taken elsewhere";
    other.setDefaultReply(taken);
    const std::string port = std::to_string(server.port());
    const std::string leaves = " leaves " + server.host();
    struct Case {
        int status;
        std::string location;
        std::string shown;  // how the error text names the target
        std::string wrong;  // what it says is wrong with it
    } cases[] = {
        {302, "http://" + other.host() + "/vesk/nettest.php", "http://" + other.host() + "/vesk/nettest.php", leaves},
        {307, "http://" + other.host() + "/vesk/nettest.php", "http://" + other.host() + "/vesk/nettest.php", leaves},
        {301, "//" + other.host() + "/x", "http://" + other.host() + "/x", leaves},
        {308, "http://localhost:" + port + "/vesk/nettest.php", "http://localhost:" + port + "/vesk/nettest.php", leaves},
        {302, "http://127.0.0.1/vesk/nettest.php", "http://127.0.0.1/vesk/nettest.php", leaves},
        {302, "https://127.0.0.1/vesk/nettest.php", "https://127.0.0.1/vesk/nettest.php", leaves},
        {303, "https://127.0.0.1:" + port + "/vesk/nettest.php", "https://127.0.0.1:" + port + "/vesk/nettest.php",
         " stays on " + server.host() + " but asks for https instead of http"},
        {302, "ftp://127.0.0.1:" + port + "/x", "ftp://127.0.0.1:" + port + "/x", " stays on " + server.host() + " but asks for ftp instead of http"},
        {307, "HTTPS://127.0.0.1:" + port + "/x", "https://127.0.0.1:" + port + "/x", " stays on " + server.host() + " but asks for https instead of http"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.location);
        LoopbackHttpServer::Reply moved;
        moved.status = c.status;
        moved.headers = {"Location: " + c.location};
        server.setReply("/vesk/nettest.php", moved);
        auto request = make("/vesk/nettest.php");
        request->addStandardFields();
        request->start();
        ASSERT_EQ(waitForResult(*request), HttpRequest::STATE_FAILED);
        EXPECT_EQ(wideToUtf8(request->getErrorText()), "Could not send request: the redirect (HTTP status code " + std::to_string(c.status) +
                                                           ") to " + c.shown + c.wrong + " (error 00002f7c)");
        EXPECT_EQ(replyOf(*request), "");
    }
    EXPECT_TRUE(other.requests().empty());
}

TEST_F(HttpRequestTest, EndlessRedirectsFail) {
    LoopbackHttpServer::Reply moved;
    moved.status = 302;
    moved.headers = {"Location: /loop"};
    server.setReply("/loop", moved);
    auto request = make("/loop");
    request->addStandardFields();
    request->start();
    ASSERT_EQ(waitForResult(*request), HttpRequest::STATE_FAILED);
    EXPECT_EQ(wideToUtf8(request->getErrorText()), "Could not send request (error 00002f7c)");
    // The first request and ten redirects.
    EXPECT_EQ(server.requests().size(), 11u);
}

// The largest reply kept arrives whole, over many reads.
TEST_F(HttpRequestTest, LargeReplyArrivesWhole) {
    LoopbackHttpServer::Reply big;
    for (int i = 0; i < HttpRequest::maxReplyLength; ++i) big.body.push_back(static_cast<char>(i * 7 + i / 251));
    server.setReply("/big", big);
    auto request = make("/big");
    request->start();
    ASSERT_EQ(waitForResult(*request), HttpRequest::STATE_DONE);
    EXPECT_EQ(replyOf(*request), big.body);
}

// A page of the maker's host far larger than the maker's replies (a web page of half a megabyte)
// is still read; a reply over the limit fails, saying in plain words that it is too large (not
// pointing at the connection with an error number), keeps nothing and stops the transfer early.
TEST_F(HttpRequestTest, OnlyAReplyOverTheLimitIsTooLarge) {
    struct Case {
        size_t size;
        std::u16string error;  // empty: read whole
    } cases[] = {
        {size_t(512) << 10, u""},
        {size_t(HttpRequest::maxReplyLength), u""},
        {size_t(HttpRequest::maxReplyLength) + 1, u"Could not read reply: it is too large (over 1 MiB)"},
        {size_t(10) << 20, u"Could not read reply: it is too large (over 1 MiB)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        LoopbackHttpServer::Reply big;
        big.body.assign(c.size, 'x');
        server.setReply("/big", big);
        auto request = make("/big");
        request->addStandardFields();
        request->start();
        EXPECT_EQ(waitForResult(*request), c.error.empty() ? HttpRequest::STATE_DONE : HttpRequest::STATE_FAILED);
        EXPECT_EQ(request->getErrorText(), c.error);
        // The pages tell this failure from trouble with the connection by the request's own word.
        EXPECT_EQ(request->isReplyTooLarge(), !c.error.empty());
        EXPECT_EQ(request->getReply().length(), c.error.empty() ? static_cast<int>(c.size) : 0);
    }
}

TEST_F(HttpRequestTest, RefusedConnectionFails) {
    HttpRequest request(utf8ToWide("127.0.0.1:" + std::to_string(LoopbackHttpServer::unusedPort())), u"/x");
    request.addStandardFields();
    request.start();
    EXPECT_EQ(waitForResult(request), HttpRequest::STATE_FAILED);
    EXPECT_EQ(request.getErrorText(), u"Could not send request (error 00002efd)");
    EXPECT_FALSE(request.isReplyTooLarge());
}

TEST_F(HttpRequestTest, StalledServerTimesOut) {
    LoopbackHttpServer::Reply hang;
    hang.bHang = true;
    server.setReply("/hang", hang);
    auto request = make("/hang");
    request->setTimeouts(5000, 150);
    request->start();
    EXPECT_EQ(waitForResult(*request), HttpRequest::STATE_FAILED);
    EXPECT_EQ(request->getErrorText(), u"Could not send request (error 00002ee2)");
}

// The stall limit is time without a byte moving: a server that trickles its status line and
// headers a byte at a time, each well within the limit, is read to the end however long the
// whole takes. A byte comes every 10 ms, a hundredth of the limit, so that a busy machine that
// holds the server's thread back a while makes no stall of it; the head alone (with a long
// header line) takes at least two and a half times the limit.
TEST_F(HttpRequestTest, TrickledStatusLineAndHeadersAreNoStall) {
    LoopbackHttpServer::Reply trickle;
    trickle.body = "ok";
    trickle.headers = {"X-Padding: " + std::string(180, 'p')};
    trickle.dripEveryMs = 10;
    trickle.bDripHead = true;
    server.setReply("/trickle", trickle);
    auto request = make("/trickle");
    request->setTimeouts(5000, 1000);
    request->start();
    ASSERT_EQ(waitForResult(*request), HttpRequest::STATE_DONE) << wideToUtf8(request->getErrorText());
    EXPECT_EQ(replyOf(*request), "ok");
}

// A server that keeps a byte coming every so often never stalls; the deadline ends the exchange
// as a failed read (with the success status it had sent), however long the stall limit. Nothing
// else can end it so: the whole drip (50 s) would arrive as a done request, and the stall limit
// lies beyond it.
TEST_F(HttpRequestTest, DrippingServerFailsAtTheDeadline) {
    LoopbackHttpServer::Reply drip;
    drip.body = std::string(1000, 'x');
    drip.dripEveryMs = 50;
    server.setReply("/drip", drip);
    auto request = make("/drip");
    request->setTimeouts(5000, 100000);
    request->setDeadline(600);
    request->start();
    EXPECT_EQ(waitForResult(*request), HttpRequest::STATE_FAILED) << "ended by the deadline, not the drip's end";
    EXPECT_EQ(request->getErrorText(), u"Failed with HTTP status code 200");
    EXPECT_EQ(request->getReply().length(), 0);
}

TEST(HttpRequestDeadline, EveryRequestHasOneByDefault) {
    EXPECT_EQ(HttpRequest::defaultDeadlineMs, 60000);
}

// A reply cut off after its success status fails with that status, whichever it was.
TEST_F(HttpRequestTest, BodyBrokenAfterSuccessStatusIsAFailedTransfer) {
    for (const int status : {200, 201, 299}) {
        SCOPED_TRACE(status);
        LoopbackHttpServer::Reply broken;
        broken.status = status;
        broken.body = std::string(10000, 'x');
        broken.bBreakBody = true;
        server.setReply("/broken", broken);
        auto request = make("/broken");
        request->start();
        EXPECT_EQ(waitForResult(*request), HttpRequest::STATE_FAILED);
        EXPECT_EQ(wideToUtf8(request->getErrorText()), "Failed with HTTP status code " + std::to_string(status));
        EXPECT_FALSE(request->isReplyTooLarge());
        EXPECT_EQ(request->getReply().length(), 0);
    }
}

TEST_F(HttpRequestTest, RequestDeletedWhileRunningStopsItsWorker) {
    LoopbackHttpServer::Reply hang;
    hang.bHang = true;
    server.setReply("/hang", hang);
    auto request = make("/hang");
    request->setTimeouts(5000, 600000);
    request->setDeadline(600000);
    request->addStandardFields();
    request->start();
    ASSERT_TRUE(server.waitForRequests(1, 60000));
    request.reset();
    // The worker gives up its connection at once instead of waiting out its limits (ten minutes,
    // far beyond this bound).
    EXPECT_TRUE(server.waitForClosedHeldConnections(1, 60000));
}

TEST_F(HttpRequestTest, ConcurrentRequestsKeepTheirOwnResults) {
    LoopbackHttpServer::Reply a, b;
    a.body = "first";
    b.body = "second";
    server.setReply("/a", a);
    server.setReply("/b", b);
    auto ra = make("/a");
    auto rb = make("/b");
    ra->start();
    rb->start();
    ASSERT_EQ(waitForResult(*ra), HttpRequest::STATE_DONE);
    ASSERT_EQ(waitForResult(*rb), HttpRequest::STATE_DONE);
    EXPECT_EQ(replyOf(*ra), "first");
    EXPECT_EQ(replyOf(*rb), "second");
    ra->setState(HttpRequest::STATE_IDLE);
    EXPECT_EQ(ra->getState(), HttpRequest::STATE_IDLE);
}

TEST(HttpRequestHost, MakerHostComesFromOneSetting) {
    setenv("VESK_MAKER_HOST", "127.0.0.1:8123", 1);
    EXPECT_EQ(HttpRequest::getMakerHost(), u"127.0.0.1:8123");
    unsetenv("VESK_MAKER_HOST");
    EXPECT_FALSE(HttpRequest::getMakerHost().empty());
}

namespace {

TEST(HttpLibrary, IsLoadedOnlyWhenTheFirstRequestStarts) {
    // The program starts without libcurl and what it brings; the first request loads it. A fresh
    // process asks, whatever the tests before this one loaded.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const bool loadedAtStart = dlopen("libcurl.so.4", RTLD_NOW | RTLD_NOLOAD) != nullptr;
            LoopbackHttpServer server;
            LoopbackHttpServer::Reply reply;
            reply.body = "ok";
            server.setDefaultReply(reply);
            HttpRequest request(utf8ToWide(server.host()), u"/");
            request.setTimeouts(5000, 5000);
            request.start();
            const bool done = waitForResult(request) == HttpRequest::STATE_DONE && replyOf(request) == "ok";
            const bool loadedAfter = dlopen("libcurl.so.4", RTLD_NOW | RTLD_NOLOAD) != nullptr;
            std::fprintf(stderr, "loaded at start %d, request done %d, loaded after %d\n", loadedAtStart, done, loadedAfter);
            std::exit(!loadedAtStart && done && loadedAfter ? 0 : 1);
        },
        testing::ExitedWithCode(0), "loaded at start 0, request done 1, loaded after 1");
}

}  // namespace
