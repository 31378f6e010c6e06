// The fake maker service that the online pages' tests talk to: it must accept exactly what the
// game sends and refuse anything else, and each of its faults must reach the game as scripted.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "engine/HttpRequest.h"
#include "engine/MD5Context.h"
#include "support/FakeMakerService.h"
#include "support/TestFolder.h"

namespace {

using Fault = FakeMakerService::Fault;

// Every hand-built body below uses this delimiter; each part opens with CR LF, two dashes and the
// delimiter, and the closing delimiter adds two more dashes.
const std::string boundary = "---------------------------7d33992b80330";

// Builds a plain form-data part. It begins with CR LF, so parts join end to end and a whole body
// starts with CR LF; the "no leading CR LF" case drops exactly those two bytes.
std::string field(const std::string& name, const std::string& value) {
    return "\r\n--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value;
}

// Builds a file part: like field, but with a filename and an octet-stream content type. The
// service tells file parts from plain fields, so the upload and crash cases that use field instead
// are refused.
std::string filePart(const std::string& name, const std::string& fileName, const std::string& data) {
    return "\r\n--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"; filename=\"" + fileName +
           "\"\r\nContent-Type: application/octet-stream\r\n\r\n" + data;
}

// The four standard fields in the order the service expects them as parts 0 to 3. The "wrong
// platform" case swaps in another first field by cutting off exactly the length of
// field("platform", "WIN").
const std::string standardFields =
    field("platform", "WIN") + field("gameName", "VeskDiruzuri") + field("gameVersion", "1.47") + field("gamePatch", "o");
// The final delimiter ends in two dashes and CR LF; the "bytes after closing" case shows nothing
// may follow it.
const std::string closing = "\r\n--" + boundary + "--\r\n";

// A score record as the game builds it: varied bytes, zero tail, sealed.
std::string scoreRecord() {
    // Bytes before index 16 and the last 8 bytes stay zero; only the bytes between them get the
    // varying pattern before the record is sealed.
    std::string record(FakeMakerService::scoreRecordSize, '\0');
    for (size_t i = 16; i < record.size() - 8; ++i) record[i] = static_cast<char>(i * 13 + (i >> 7));
    return FakeMakerService::sealScoreRecord(record);
}

// Copies the reply with its explicit length, so NUL bytes and binary envelopes survive intact in
// the string.
std::string replyOf(const HttpRequest& request) {
    const ByteBuffer& r = request.getReply();
    return std::string(reinterpret_cast<const char*>(r.data()), static_cast<size_t>(r.length()));
}

// The request's own limits end every exchange; the bound beyond them only keeps a broken request
// from holding the test.
int waitForResult(const HttpRequest& request) {
    // The 120-second bound only ends the polling. If it is reached, the request is still running
    // and the caller's state check fails.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (request.getState() == HttpRequest::STATE_RUNNING && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return request.getState();
}

// The stall limit of an exchange with a service that answers: far longer than a busy machine may
// hold the service's thread back before its answer. Only the stalling service is given up sooner.
constexpr long answeredStallMs = 30000;
// Used only for the Stall fault, so that case fails after 300 ms rather than waiting out the
// 30-second limit.
constexpr long stalledStallMs = 300;

// Each test gets a fresh service, so received() starts empty and request indexes count from 0.
struct FakeMakerServiceTest : testing::Test {
    FakeMakerService service;
    std::unique_ptr<HttpRequest> send(const std::string& path, const std::string& rawBody = "", bool bStandard = true,
                                      long stallMs = answeredStallMs) {
        auto request = std::make_unique<HttpRequest>(utf8ToWide(service.host()), utf8ToWide(path));
        // The first value is fixed at 5000 ms; the second is the stall limit chosen by the caller.
        request->setTimeouts(5000, stallMs);
        // With bStandard false and an empty rawBody the request carries no body at all;
        // RefusedBodyIsAnsweredWithStatus400 sends this as its GET.
        if (bStandard) request->addStandardFields();
        // Raw bytes follow the standard fields, so callers pass only the parts after them and no
        // closing delimiter.
        if (!rawBody.empty()) request->appendBody(rawBody.data(), static_cast<int>(rawBody.size()));
        request->start();
        // Returns the request in whatever state it ended; each caller checks that state itself.
        waitForResult(*request);
        return request;
    }
};

}  // namespace

// What the game's own request code sends is accepted on every path, parts recorded in order.
TEST_F(FakeMakerServiceTest, AcceptsTheGamesRequestsOnEachPath) {
    const std::string record = scoreRecord();
    const std::string crashLog = "line 1\r\nline 2\n";
    // The length is given explicitly because the third byte is NUL, which would end a C-string
    // copy.
    const std::string crashShot("\xff\xd8\x00jpeg", 7);
    struct Case {
        const char* path;
        std::string parts;
        std::vector<std::string> names;
        // A bodyLength of 0 means the length is not compared with a fixed value, only with what
        // the request reports.
        size_t bodyLength;
    } cases[] = {
        {FakeMakerService::netTestPath, "", {}, 460},
        {FakeMakerService::scoreUploadPath, filePart("HSTfile", "VeskDiruzuri.hst", record), {"HSTfile"}, 3617},
        {FakeMakerService::crashReportPath,
         filePart("crashLog", "/tmp/u/crash.VeskDiruzuri.log", crashLog) +
             filePart("crashScreenshot", "/tmp/u/crash.VeskDiruzuri.jpg", crashShot),
         {"crashLog", "crashScreenshot"},
         0},
        {FakeMakerService::crashReportPath, "", {}, 0},
    };
    // Each case sends exactly one request, so received()[index] is the record of the current case.
    size_t index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto request = send(c.path, c.parts);
        ASSERT_EQ(request->getState(), HttpRequest::STATE_DONE) << wideToUtf8(request->getErrorText());
        // The service records requests on its own side, so the test waits until index + 1 records
        // exist before reading them.
        ASSERT_TRUE(service.waitForRequests(index + 1, 5000));
        const FakeMakerService::Received r = service.received()[index++];
        EXPECT_EQ(r.status, 200) << r.rejection;
        EXPECT_EQ(r.method, "POST");
        // The length the service counted must equal the body the request built, whatever the case.
        EXPECT_EQ(r.bodyLength, request->getBody().size());
        if (c.bodyLength) {
            EXPECT_EQ(r.bodyLength, c.bodyLength);
        }
        // The four standard fields always come first, so the case's own parts start at index 4.
        ASSERT_EQ(r.parts.size(), 4 + c.names.size());
        for (size_t i = 0; i < c.names.size(); ++i) {
            EXPECT_EQ(r.parts[4 + i].name, c.names[i]);
            EXPECT_TRUE(r.parts[4 + i].bFile);
        }
    }
    // Indexes 1 and 2 are the score upload and the crash report with both files, in the order of
    // the cases above.
    const auto all = service.received();
    EXPECT_EQ(all[1].parts[4].data, record);
    EXPECT_EQ(all[1].parts[4].fileName, "VeskDiruzuri.hst");
    EXPECT_EQ(all[2].parts[4].data, crashLog);
    EXPECT_EQ(all[2].parts[4].fileName, "/tmp/u/crash.VeskDiruzuri.log");
    EXPECT_EQ(all[2].parts[5].data, crashShot);
}

// Any deviation from the game's body is refused with the reason.
TEST(FakeMakerServiceBody, DeviationsAreRefused) {
    std::string badSeal = scoreRecord();
    // Flipping one bit inside the sealed range must make the seal check fail.
    badSeal[100] ^= 1;
    std::string badTail = scoreRecord();
    // The byte is set in the tail and the record is sealed again, so only the tail check, not the
    // seal, can refuse it.
    badTail[2991] = 1;
    badTail = FakeMakerService::sealScoreRecord(badTail);
    struct Case {
        const char* what;
        const char* path;
        std::string body;
        // Matched as a substring of the full reason that parseBody returns.
        const char* reason;  // a piece of the reason
    } cases[] = {
        {"no leading CR LF", FakeMakerService::netTestPath, standardFields.substr(2) + closing, "does not begin"},
        {"no closing delimiter", FakeMakerService::netTestPath, standardFields, "no closing delimiter"},
        {"bytes after closing", FakeMakerService::netTestPath, standardFields + closing + "x", "after the closing"},
        {"wrong platform", FakeMakerService::netTestPath,
         field("platform", "LINUX") + standardFields.substr(field("platform", "WIN").size()) + closing, "standard field 0"},
        {"fields swapped", FakeMakerService::netTestPath,
         field("gameName", "VeskDiruzuri") + field("platform", "WIN") + field("gameVersion", "1.47") +
             field("gamePatch", "o") + closing,
         "standard field 0"},
        {"three fields", FakeMakerService::netTestPath,
         field("platform", "WIN") + field("gameName", "VeskDiruzuri") + field("gameVersion", "1.47") + closing, "fewer"},
        {"part on the net test", FakeMakerService::netTestPath, standardFields + field("x", "y") + closing, "no further"},
        {"upload without file", FakeMakerService::scoreUploadPath, standardFields + closing, "exactly one"},
        {"upload as plain field", FakeMakerService::scoreUploadPath, standardFields + field("HSTfile", scoreRecord()) + closing,
         "exactly one"},
        {"upload one byte short", FakeMakerService::scoreUploadPath,
         standardFields + filePart("HSTfile", "VeskDiruzuri.hst", scoreRecord().substr(1)) + closing, "2991 bytes"},
        {"upload bad seal", FakeMakerService::scoreUploadPath,
         standardFields + filePart("HSTfile", "VeskDiruzuri.hst", badSeal) + closing, "seal"},
        {"upload non-zero tail", FakeMakerService::scoreUploadPath,
         standardFields + filePart("HSTfile", "VeskDiruzuri.hst", badTail) + closing, "tail"},
        {"crash parts out of order", FakeMakerService::crashReportPath,
         standardFields + filePart("crashScreenshot", "/a.jpg", "j") + filePart("crashLog", "/a.log", "l") + closing, "order"},
        {"crash part twice", FakeMakerService::crashReportPath,
         standardFields + filePart("crashLog", "/a.log", "l") + filePart("crashLog", "/a.log", "l") + closing, "repeated"},
        {"crash part unknown", FakeMakerService::crashReportPath, standardFields + filePart("core", "/core", "c") + closing,
         "unknown"},
        {"crash part without file name", FakeMakerService::crashReportPath, standardFields + field("crashLog", "l") + closing,
         "file name"},
        {"unknown path", "/vesk/other.php", standardFields + closing, "unknown path"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<FakeMakerService::Part> parts;
        std::string reason;
        // parseBody is called directly, with no network, so each deviation is checked in
        // isolation.
        EXPECT_FALSE(FakeMakerService::parseBody(c.path, c.body, parts, reason));
        EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    }
}

TEST_F(FakeMakerServiceTest, RefusedBodyIsAnsweredWithStatus400) {
    // The net test accepts only the four standard fields, so one extra field gets a 400 response.
    auto request = send(FakeMakerService::netTestPath, field("extra", "1"));
    EXPECT_EQ(request->getState(), HttpRequest::STATE_FAILED);
    EXPECT_EQ(request->getErrorText(), u"Failed with HTTP status code 400");
    ASSERT_TRUE(service.waitForRequests(1, 5000));
    EXPECT_EQ(service.received()[0].status, 400);
    EXPECT_NE(service.received()[0].rejection.find("no further parts"), std::string::npos);

    // A GET (no body at all) is not the game's request either.
    auto get = send(FakeMakerService::netTestPath, "", false);
    // The same status and text reach the request when it sends nothing at all.
    EXPECT_EQ(get->getErrorText(), u"Failed with HTTP status code 400");
}

// Each fault reaches the game as described: the envelope's fields are checked byte by byte.
TEST_F(FakeMakerServiceTest, FaultsShapeTheAnswer) {
    const std::string payload = "masterServer=1.2.3.4:5\r\nmessage=hi\r\n";
    service.setNetTestPayload(payload);
    // Reads a little-endian 32-bit value starting at byte offset at.
    auto u32At = [](const std::string& s, size_t at) {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(s[at + i])) << (8 * i);
        return v;
    };
    // The envelope keeps an MD5 digest of everything from byte 24 onward in bytes 8 to 23. This
    // checks that the digest matches.
    auto digestMatches = [](const std::string& s) {
        uint8_t digest[16];
        md5(digest, s.data() + 24, static_cast<int>(s.size() - 24));
        return std::memcmp(digest, s.data() + 8, 16) == 0;
    };
    struct Case {
        Fault fault;
        int state;
        const char16_t* error;
        std::function<void(const std::string&)> check;
    } cases[] = {
        {Fault::None, HttpRequest::STATE_DONE, u"",
         [&](const std::string& r) {
             // The envelope is a 4-byte magic value, a 4-byte payload length, a 16-byte digest and
             // then the payload, which is 24 bytes before the payload.
             ASSERT_EQ(r.size(), 24 + payload.size());
             EXPECT_EQ(u32At(r, 0), 0x01020304u);
             EXPECT_EQ(u32At(r, 4), payload.size());
             EXPECT_TRUE(digestMatches(r));
             EXPECT_EQ(r.substr(24), payload);
         }},
        {Fault::EmptyEnvelope, HttpRequest::STATE_DONE, u"",
         [&](const std::string& r) {
             // An empty envelope still has the full 24-byte head, with a length of 0 and a digest
             // of no bytes.
             ASSERT_EQ(r.size(), 24u);
             EXPECT_EQ(u32At(r, 4), 0u);
             EXPECT_TRUE(digestMatches(r));
         }},
        {Fault::WrongLength, HttpRequest::STATE_DONE, u"",
         [&](const std::string& r) {
             // The length field claims one byte more than follows, while the digest still matches.
             EXPECT_EQ(u32At(r, 4), r.size() - 24 + 1);
             EXPECT_TRUE(digestMatches(r));
         }},
        {Fault::WrongDigest, HttpRequest::STATE_DONE, u"",
         [&](const std::string& r) {
             EXPECT_EQ(u32At(r, 4), r.size() - 24);
             // The length is right, but the digest is not.
             EXPECT_FALSE(digestMatches(r));
         }},
        {Fault::WrongMagic, HttpRequest::STATE_DONE, u"",
         [&](const std::string& r) {
             // The same four magic bytes appear in reverse order, while the digest stays valid.
             EXPECT_EQ(u32At(r, 0), 0x04030201u);
             EXPECT_TRUE(digestMatches(r));
         }},
        {Fault::Garbage, HttpRequest::STATE_DONE, u"", [](const std::string& r) { EXPECT_EQ(r[0], '\x01'); }},
        {Fault::PlainText, HttpRequest::STATE_DONE, u"",
         [](const std::string& r) { EXPECT_EQ(r, "Hello from the maker.\r\nSecond line\n"); }},
        {Fault::ControlText, HttpRequest::STATE_DONE, u"",
         [](const std::string& r) {
             // The control text holds a record separator, a NUL and a tab, so the game's text
             // handling meets all three.
             EXPECT_NE(r.find('\x1e'), std::string::npos);
             EXPECT_NE(r.find('\0'), std::string::npos);
             EXPECT_NE(r.find('\t'), std::string::npos);
         }},
        {Fault::ControlEnvelope, HttpRequest::STATE_DONE, u"",
         [&](const std::string& r) {
             EXPECT_TRUE(digestMatches(r));
             // A valid envelope whose message field contains a control byte.
             EXPECT_NE(r.find("message=Mark\x1e"), std::string::npos);
         }},
        {Fault::NotFound, HttpRequest::STATE_FAILED, u"Failed with HTTP status code 404", nullptr},
        {Fault::Stall, HttpRequest::STATE_FAILED, u"Could not send request (error 00002ee2)", nullptr},
        {Fault::Refused, HttpRequest::STATE_FAILED, u"Could not send request (error 00002eff)", nullptr},
    };
    for (const Case& c : cases) {
        // Names the fault in failure output by the same text that faultFromName accepts.
        SCOPED_TRACE(FakeMakerService::faultName(c.fault));
        // The fault is set anew for the path on each pass, so the faults do not build up.
        service.setFault(FakeMakerService::netTestPath, c.fault);
        // Only the stalling service gets the short stall limit; every answered case keeps the
        // 30-second one.
        auto request = send(FakeMakerService::netTestPath, "", true, c.fault == Fault::Stall ? stalledStallMs : answeredStallMs);
        EXPECT_EQ(request->getState(), c.state);
        EXPECT_EQ(request->getErrorText(), c.error);
        // Failed cases have no check, because their reply is not examined.
        if (c.check) c.check(replyOf(*request));
    }
}

TEST_F(FakeMakerServiceTest, FaultsArePerPath) {
    // A fault on one path leaves the other paths answering normally.
    service.setFault(FakeMakerService::scoreUploadPath, Fault::NotFound);
    EXPECT_EQ(send(FakeMakerService::netTestPath)->getState(), HttpRequest::STATE_DONE);
    EXPECT_EQ(send(FakeMakerService::scoreUploadPath)->getErrorText(), u"Failed with HTTP status code 404");
    // setFaultForAll also reaches the crash report path, which had no fault of its own.
    service.setFaultForAll(Fault::PlainText);
    auto crash = send(FakeMakerService::crashReportPath);
    ASSERT_EQ(crash->getState(), HttpRequest::STATE_DONE);
    EXPECT_EQ(replyOf(*crash), "Hello from the maker.\r\nSecond line\n");
}

// The two redirects: one to the service's other port, which answers as the service does; one back
// to the same path, which then answers as the path does without the fault.
TEST_F(FakeMakerServiceTest, RedirectFaultsLeadElsewhereOrBackToThePath) {
    service.setFault(FakeMakerService::netTestPath, Fault::RedirectElsewhere);
    // The request does not follow a redirect to another host. It fails, and the text names the
    // target and the host it would leave.
    auto away = send(FakeMakerService::netTestPath);
    EXPECT_EQ(away->getState(), HttpRequest::STATE_FAILED);
    EXPECT_EQ(wideToUtf8(away->getErrorText()), "Could not send request: the redirect (HTTP status code 307) to http://" +
                                                    service.elsewhereHost() + "/vesk/nettest.php leaves " + service.host() +
                                                    " (error 00002f7c)");
    // The other port serves the paths all the same.
    HttpRequest there(utf8ToWide(service.elsewhereHost()), u"/vesk/nettest.php");
    there.addStandardFields();
    there.start();
    EXPECT_EQ(waitForResult(there), HttpRequest::STATE_DONE);

    service.setFault(FakeMakerService::netTestPath, Fault::RedirectToItself);
    // A redirect that stays on the same host is followed, and the request ends as done.
    auto back = send(FakeMakerService::netTestPath);
    EXPECT_EQ(back->getState(), HttpRequest::STATE_DONE) << wideToUtf8(back->getErrorText());
    const auto received = service.received();
    // There are four records: the 307 redirect, the direct request to the other port, the 302
    // redirect, and the followed request to "?again".
    ASSERT_EQ(received.size(), 4u);
    const std::tuple<std::string, int, bool> expected[] = {{"/vesk/nettest.php", 307, false},
                                                          {"/vesk/nettest.php", 200, true},
                                                          {"/vesk/nettest.php", 302, false},
                                                          {"/vesk/nettest.php?again", 200, false}};
    for (size_t i = 0; i < received.size(); ++i) {
        EXPECT_EQ(std::tie(received[i].path, received[i].status, received[i].bElsewhere), expected[i]) << i;
        EXPECT_EQ(received[i].rejection, "") << i;
        // Even the followed redirect arrives with all four standard fields, so the body is sent
        // again.
        EXPECT_EQ(received[i].parts.size(), 4u) << i;
    }
    // Only the path the redirect named is taken back.
    service.setFault(FakeMakerService::netTestPath, Fault::None);
    EXPECT_EQ(send("/vesk/nettest.php?again")->getErrorText(), u"Failed with HTTP status code 404");
}

TEST_F(FakeMakerServiceTest, HugeBodyIsTenMegabytesOfText) {
    // bodyFor gives the answer body for a fault without any request being made.
    const std::string body = service.bodyFor(FakeMakerService::netTestPath, Fault::HugeBody);
    EXPECT_EQ(body.size(), 10u * 1024 * 1024);
    // find_first_not_of treats its argument as a set of characters, so every byte must be one of
    // the characters in the line.
    EXPECT_EQ(body.find_first_not_of("A line of text from a very talkative server.\r\n"), std::string::npos);
}

TEST_F(FakeMakerServiceTest, RefusingHostRefusesConnections) {
    // refusingHost is a host that refuses connections, so the request fails before any HTTP
    // exchange.
    HttpRequest request(utf8ToWide(service.refusingHost()), u"/vesk/nettest.php");
    request.addStandardFields();
    request.start();
    EXPECT_EQ(waitForResult(request), HttpRequest::STATE_FAILED);
    EXPECT_EQ(request.getErrorText(), u"Could not send request (error 00002efd)");
}

TEST(FakeMakerServiceNames, FaultNamesRoundTrip) {
    // Lists all sixteen faults. Each name must map back to its own fault.
    for (Fault f : {Fault::None, Fault::EmptyEnvelope, Fault::WrongLength, Fault::WrongDigest, Fault::WrongMagic,
                    Fault::Garbage, Fault::PlainText, Fault::ControlText, Fault::ControlEnvelope, Fault::HugeBody,
                    Fault::Stall, Fault::Refused, Fault::NotFound, Fault::Drip, Fault::RedirectElsewhere, Fault::RedirectToItself}) {
        EXPECT_EQ(FakeMakerService::faultFromName(FakeMakerService::faultName(f)), f);
    }
    // An unknown name gives a result that tests false.
    EXPECT_FALSE(FakeMakerService::faultFromName("bogus"));
}

#ifdef FAKE_MAKER_SERVICE_PROGRAM
namespace {

// Runs the program with arguments; returns its pid and the port it printed.
pid_t startProgram(const std::vector<std::string>& args, int& port) {
    // The child's standard output goes into this pipe, and the parent reads the port from the
    // first line.
    int out[2];
    if (::pipe(out) != 0) return -1;
    // If fork fails, pid is -1; the parent then reads end of file at once, and the caller gets pid
    // -1 and port 0.
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], 1);
        ::close(out[0]);
        ::close(out[1]);
        // argv[0] is the program path; the argument strings must outlive execv, which they do in
        // args.
        std::vector<char*> argv{const_cast<char*>(FAKE_MAKER_SERVICE_PROGRAM)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        // execv needs the argument list to end with a null pointer; if exec fails, the child
        // leaves with status 127.
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    // Reads one byte at a time up to the first newline, so nothing the program prints later is
    // taken in.
    std::string line;
    char c;
    while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
    ::close(out[0]);
    // Nothing printed gives port 0, which the callers' checks reject; non-numeric text makes stoi
    // throw.
    port = line.empty() ? 0 : std::stoi(line);
    return pid;
}

// Asks the program to end and waits for it, returning the raw status for WIFEXITED and
// WEXITSTATUS.
int stopProgram(pid_t pid) {
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

}  // namespace

TEST(FakeMakerServiceProgram, ServesWithFaultsAndRecordsParts) {
    TestFolder dir("fake-service");
    int port = 0;
    // The fault applies to the upload path only. --record names the folder for the request list
    // and the part files.
    const pid_t pid = startProgram({"--fault", "/vesk/highscoreupload.php=not-found", "--record", dir.path}, port);
    ASSERT_GT(pid, 0);
    ASSERT_GT(port, 0);
    const WString host = utf8ToWide("127.0.0.1:" + std::to_string(port));

    HttpRequest crash(host, u"/vesk/crashreport.php");
    crash.addStandardFields();
    // Nine bytes with a NUL inside, to show part data is recorded as bytes and not as text.
    const std::string log("log\0bytes", 9);
    crash.addPart(log.data(), static_cast<int>(log.size()), u"crashLog", u"/x/crash.VeskDiruzuri.log");
    crash.start();
    EXPECT_EQ(waitForResult(crash), HttpRequest::STATE_DONE) << wideToUtf8(crash.getErrorText());

    HttpRequest upload(host, u"/vesk/highscoreupload.php");
    upload.addStandardFields();
    upload.start();
    EXPECT_EQ(waitForResult(upload), HttpRequest::STATE_FAILED);
    EXPECT_EQ(upload.getErrorText(), u"Failed with HTTP status code 404");

    const int status = stopProgram(pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    std::ifstream list(dir.path + "/requests.txt");
    std::stringstream text;
    text << list.rdbuf();
    // Each request gets a line of index, path, status and body length. Each recorded part follows
    // on a line of tab, name, tab, file name, tab and size; the standard fields have no file name,
    // and their sizes are those of "WIN", "VeskDiruzuri", "1.47" and "o".
    EXPECT_EQ(text.str(),
              "0 /vesk/crashreport.php 200 " + std::to_string(crash.getBody().size()) +
                  "\n\tplatform\t\t3\n\tgameName\t\t12\n\tgameVersion\t\t4\n\tgamePatch\t\t1\n"
                  "\tcrashLog\t/x/crash.VeskDiruzuri.log\t9\n"
                  "1 /vesk/highscoreupload.php 404 " + std::to_string(upload.getBody().size()) + "\n");
    // Part files are named after the request index and the part name.
    std::ifstream part(dir.path + "/0-crashLog.bin", std::ios::binary);
    std::stringstream bytes;
    bytes << part.rdbuf();
    EXPECT_EQ(bytes.str(), log);
}

TEST(FakeMakerServiceProgram, RefusedPrintsAPortThatRefuses) {
    int port = 0;
    // refused as a whole-service fault, given with no path: the printed port accepts no
    // connections.
    const pid_t pid = startProgram({"--fault", "refused"}, port);
    ASSERT_GT(pid, 0);
    ASSERT_GT(port, 0);
    HttpRequest request(utf8ToWide("127.0.0.1:" + std::to_string(port)), u"/vesk/nettest.php");
    request.addStandardFields();
    request.start();
    EXPECT_EQ(waitForResult(request), HttpRequest::STATE_FAILED);
    EXPECT_EQ(request.getErrorText(), u"Could not send request (error 00002efd)");
    stopProgram(pid);
}
#endif
