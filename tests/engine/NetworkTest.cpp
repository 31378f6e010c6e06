/*
 * Tests for NetAddress parsing and layout, for QelNetwork's error names and its localhost
 * emulation, for NetConnection over emulated and real UDP sockets, and for the logging of these
 * steps. A NetConnection built with a QelNetwork whose bEmulateLocalhost is set uses no socket: it
 * takes the next emulated port, and its datagrams wait in the network's shared queue until the
 * connection with the target address receives them. Without a network, or with emulation off, a
 * connection binds a real non-blocking UDP socket. Per-connection statistics go into time buckets,
 * which getCurrentStatsBucket creates from engine seconds and which are added into statsTotal as
 * they end.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/ByteBuffer.h"
#include "engine/Logger.h"
#include "engine/MemoryIniFile.h"
#include "engine/NetAddress.h"
#include "engine/NetConnection.h"
#include "engine/NetStatsBucket.h"
#include "engine/Qel.h"
#include "engine/QelNetwork.h"
#include "platform/Sockets.h"
#include "support/TestFolder.h"

namespace {

// 0x7F000001 reads as 127.0.0.1. Port 0 lets a real socket take a free port, which is read back
// afterwards; an emulated connection ignores the port and takes the next emulated one.
NetAddress loopback(uint16_t port) {
    NetAddress address;
    address.setIPv4(0x7F000001u);
    address.setPort(port);
    return address;
}

// Polls receive() until it gets a datagram of any length, including zero. The "<nothing>" text
// makes a lost datagram show up in the failed comparison.
std::string receiveText(NetConnection& connection, NetAddress& from) {
    char buffer[256];
    // Loopback datagrams are delivered by the time sendto returns; a few tries cover scheduling.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const int n = connection.receive(from, buffer, sizeof(buffer));
        if (n >= 0) return std::string(buffer, static_cast<size_t>(n));
    }
    return "<nothing>";
}

}  // namespace

TEST(NetAddress, DefaultIsAnyAddressOnTheGamePortLaidOutAsSockaddrIn) {
    NetAddress address;
    EXPECT_EQ(address.toString(), u"0.0.0.0:23006");
    uint8_t bytes[16];
    std::memcpy(bytes, &address, 16);
    const uint8_t expected[16] = {2, 0, 0x59, 0xDE, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(bytes, expected, 16));
}

TEST(NetAddress, SetFromString) {
    struct Case {
        const char16_t* text;
        bool ok;
        const char16_t* result;
    } cases[] = {
        {u"localhost:5000", true, u"127.0.0.1:5000"},
        {u"localhost", true, u"127.0.0.1:0"},
        {u"192.168.10.254:23006", true, u"192.168.10.254:23006"},
        {u"10.0.0.1:junk", true, u"10.0.0.1:0"},
        {u"127.0.0.1:65535", true, u"127.0.0.1:65535"},
        {u":80", false, u"127.0.0.1:0"},
        {u"", false, u"127.0.0.1:0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(wideToUtf8(c.text));
        NetAddress address;
        EXPECT_EQ(address.setFromString(c.text), c.ok);
        EXPECT_EQ(address.toString(), c.result);
        EXPECT_EQ(address.family, 2);
    }
}

// A host name that does not resolve gives 127.0.0.1 with port 0, whatever was there before. (An
// empty name never resolves, and is never sent to a name server.)
TEST(NetAddress, AHostThatDoesNotResolveGivesLoopbackWithPortZero) {
    NetAddress address;
    address.family = 7;
    address.setIPv4(0x0A0B0C0D);
    EXPECT_FALSE(address.setBoth(5000, u""));
    EXPECT_EQ(address.toString(), u"127.0.0.1:0");
    EXPECT_EQ(address.family, 2);
}

TEST(NetAddress, PortOutOfRangeIsRefused) {
    NetAddress address;
    EXPECT_FALSE(address.setFromString(u"127.0.0.1:99999"));
    EXPECT_EQ(address.toString(), u"0.0.0.0:0");
    EXPECT_FALSE(address.setFromString(u"127.0.0.1:-1"));
    EXPECT_EQ(address.toString(), u"0.0.0.0:0");
}

// A server's address text is taken only as five decimal numbers, never looked up.
TEST(NetAddress, DottedTextIsExactAndNeverLookedUp) {
    struct Case {
        const char16_t* text;
        const char* result;  // null: refused
    } cases[] = {
        {u"1.2.3.4:5", "1.2.3.4:5"},
        {u"  255.255.255.255:65535\t", "255.255.255.255:65535"},
        {u"0.0.0.0:0", "0.0.0.0:0"},
        {u"10.0.0.1:00080", "10.0.0.1:80"},
        {u"300.1.1.1:99999", nullptr},
        {u"1.2.3.4", nullptr},
        {u"1.2.3:4", nullptr},
        {u"localhost:80", nullptr},
        {u"1.2.3.4:65536", nullptr},
        {u"1.2.3.4:5x", nullptr},
        {u"1.2.3.4:", nullptr},
        {u"1.2.3.4:-5", nullptr},
        {u"1.2.3.4:+5", nullptr},
        {u"1.2. 3.4:5", nullptr},
        {u"1.2.3.4:5 6", nullptr},
        {u"1.2.3.4.5:6", nullptr},
        {u"1.2.3.256:5", nullptr},
        {u"1.2.3.4:1000000", nullptr},
        {u"", nullptr},
    };
    // The lookup counter must not change across all the cases, including "localhost:80", which
    // proves the dotted form never asks the resolver.
    const int lookupsBefore = platform::hostLookupCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(wideToUtf8(c.text));
        NetAddress address;
        address.family = 7;
        address.setIPv4(0x0A0B0C0D);
        address.setPort(42);
        EXPECT_EQ(address.setFromDottedText(c.text), c.result != nullptr);
        if (c.result) {
            EXPECT_EQ(wideToUtf8(address.toString()), c.result);
            EXPECT_EQ(address.family, 2);
        } else {
            EXPECT_EQ(address.toString(), u"10.11.12.13:42");  // untouched
            EXPECT_EQ(address.family, 7);
        }
    }
    EXPECT_EQ(platform::hostLookupCount(), lookupsBefore);
}

TEST(NetAddress, AddressAndPortAreInNetworkOrder) {
    NetAddress address;
    ASSERT_TRUE(address.setFromString(u"1.2.3.4:258"));
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(address.getSockAddr());
    // 258 is 0x0102, so the port bytes are 1, 2, followed by the address bytes 1, 2, 3, 4.
    const uint8_t expected[8] = {2, 0, 1, 2, 1, 2, 3, 4};
    EXPECT_EQ(0, std::memcmp(bytes, expected, 8));
}

TEST(QelNetwork, WinsockErrorNames) {
    struct Case {
        int code;
        const char16_t* name;
    } cases[] = {
        {10048, u"WSAEADDRINUSE"},   {10093, u"WSANOTINITIALISED"},         {10035, u"WSAEWOULDBLOCK"},
        {11024, u"WSA_QOS_EUNKOWNPSOBJ"}, {11001, u"WSAHOST_NOT_FOUND"},    {997, u"WSA_IO_PENDING"},
        {12345, u"Unknown WSA error: 00003039"}, {0, u"Unknown WSA error: 00000000"}, {-1, u"Unknown WSA error: ffffffff"},
    };
    // A code with no name is shown as eight hex digits of its 32-bit value: 12345 gives 00003039
    // and -1 gives ffffffff.
    for (const Case& c : cases) EXPECT_EQ(QelNetwork::getWSAErrorString(c.code), c.name) << c.code;
}

TEST(QelNetwork, EmulationSettingIsWrittenWithItsDefaultThenRead) {
    // The section exists but has no key, so the constructor writes the default "Yes" into the
    // config.
    MemoryIniFile config(ByteBuffer("[QelNetwork]\r\n", 14));
    QelNetwork network(&config);
    EXPECT_TRUE(network.bEmulateLocalhost);
    EXPECT_EQ(config.getString(u"QelNetwork", u"bEmulateLocalhost"), u"Yes");

    const char text[] = "[QelNetwork]\r\nbEmulateLocalhost=No\r\n";
    // sizeof(text) - 1 leaves the terminating NUL out of the buffer.
    MemoryIniFile off(ByteBuffer(text, sizeof(text) - 1));
    QelNetwork real(&off);
    EXPECT_FALSE(real.bEmulateLocalhost);
    // With emulation off, even a loopback address gets a real socket.
    NetConnection connection(loopback(0), &real);
    EXPECT_FALSE(connection.bEmulated);
    EXPECT_GE(connection.wsaSocket, 0);
}

TEST(NetConnection, EmulatedConnectionsTakeConsecutivePortsAndUseNoSocket) {
    QelNetwork network;
    NetConnection first(loopback(23006), &network);
    NetConnection second(loopback(23006), &network);
    EXPECT_TRUE(first.bEmulated);
    // The requested port 23006 is ignored: the emulated ports are handed out from 1 upward.
    EXPECT_EQ(first.address.toString(), u"127.0.0.1:1");
    EXPECT_EQ(second.address.toString(), u"127.0.0.1:2");
    EXPECT_EQ(first.wsaSocket, -1);
    EXPECT_TRUE(first.isOpen());
    EXPECT_EQ(network.nextEmulatedPort, 3);
}

TEST(NetConnection, EmulatedLocalhostQueueDeliversToItsAddressOnly) {
    QelNetwork network;
    NetConnection a(loopback(0), &network);
    NetConnection b(loopback(0), &network);
    NetAddress from;
    char buffer[16];
    // Nothing is queued yet, so receive returns -1.
    EXPECT_EQ(b.receive(from, buffer, sizeof(buffer)), -1);

    ASSERT_TRUE(a.sendTo(b.address, "one", 3));
    ASSERT_TRUE(a.sendTo(b.address, "two", 3));
    ASSERT_TRUE(b.sendTo(a.address, "back", 4));
    // All three datagrams share one queue, and each receive takes only the datagrams addressed to
    // its own connection, in the order they were sent.
    EXPECT_EQ(network.countEmulatedPackets(), 3);
    EXPECT_EQ(receiveText(b, from), "one");
    EXPECT_EQ(from, a.address);
    EXPECT_EQ(receiveText(b, from), "two");
    EXPECT_EQ(b.receive(from, buffer, sizeof(buffer)), -1);
    EXPECT_EQ(receiveText(a, from), "back");
    EXPECT_EQ(from, b.address);
    EXPECT_EQ(network.countEmulatedPackets(), 0);

    NetAddress elsewhere;
    elsewhere.setFromString(u"10.1.2.3:23006");
    // While emulating, a send to an address other than an emulated connection fails.
    EXPECT_FALSE(a.sendTo(elsewhere, "x", 1));
}

TEST(NetConnection, DeletedEmulatedConnectionFlushesItsQueuedDatagrams) {
    QelNetwork network;
    NetConnection a(loopback(0), &network);
    auto* b = new NetConnection(loopback(0), &network);
    a.sendTo(b->address, "1", 1);
    a.sendTo(a.address, "self", 4);
    a.sendTo(b->address, "2", 1);
    // Deleting b removes its two queued datagrams, so the count falls from 3 to 1; a's datagram to
    // itself stays.
    delete b;
    EXPECT_EQ(network.countEmulatedPackets(), 1);
    NetAddress from;
    EXPECT_EQ(receiveText(a, from), "self");
}

TEST(NetConnection, UdpLoopbackSendAndReceive) {
    // With no QelNetwork given, the connection is a real UDP socket.
    NetConnection a(loopback(0));
    NetConnection b(loopback(0));
    ASSERT_TRUE(a.isOpen());
    ASSERT_TRUE(b.isOpen());
    EXPECT_FALSE(a.bEmulated);
    EXPECT_NE(a.address.getPort(), 0);  // the bound address is read back

    NetAddress from;
    char buffer[8];
    // The socket is non-blocking, so an empty queue gives -1 at once, with would-block as the last
    // error.
    EXPECT_EQ(b.receive(from, buffer, sizeof(buffer)), -1);  // non-blocking: nothing waiting
    EXPECT_EQ(platform::lastSocketError(), platform::WSAEWOULDBLOCK);

    ASSERT_TRUE(a.sendTo(b.address, "hello", 5));
    EXPECT_EQ(receiveText(b, from), "hello");
    EXPECT_EQ(from, a.address);
    // A zero-length datagram arrives as "", since receiveText accepts any n that is 0 or more.
    ASSERT_TRUE(b.sendTo(a.address, "", 0));
    EXPECT_EQ(receiveText(a, from), "");
}

TEST(NetConnection, PortInUseIsReportedToTheCaller) {
    NetConnection holder(loopback(0));
    ASSERT_TRUE(holder.isOpen());
    // Binding to the very address that holder already holds fails. The error code is kept in
    // bindError and the socket stays at -1.
    NetConnection second(holder.address);
    EXPECT_FALSE(second.isOpen());
    EXPECT_EQ(second.wsaSocket, -1);
    EXPECT_EQ(QelNetwork::getWSAErrorString(second.bindError), u"WSAEADDRINUSE");
    NetAddress from;
    char buffer[4];
    EXPECT_EQ(second.receive(from, buffer, sizeof(buffer)), -1);
    // A connection that failed to bind can neither send nor receive.
    EXPECT_FALSE(second.sendTo(holder.address, "x", 1));
}

TEST(NetConnection, StatsBucketsFollowEngineSeconds) {
    NetConnection connection(loopback(0));
    // The first bucket starts at the requested time, 0.5, and lasts one second. At 0.9 the time is
    // still inside [0.5, 1.5), so the same bucket is returned.
    EXPECT_DOUBLE_EQ(connection.getCurrentStatsBucket(0.5)->startTime, 0.5);
    EXPECT_DOUBLE_EQ(connection.getCurrentStatsBucket(0.9)->startTime, 0.5);
    NetStatsBucket* third = connection.getCurrentStatsBucket(1.6);
    EXPECT_DOUBLE_EQ(third->startTime, 1.5);
    EXPECT_DOUBLE_EQ(third->endTime, 2.5);
    // After a gap, the new bucket starts at the previous bucket's end, 2.5, not at 5.0. Each call
    // adds at most one bucket, so the history holds 3.
    EXPECT_DOUBLE_EQ(connection.getCurrentStatsBucket(5.0)->startTime, 2.5);
    EXPECT_EQ(connection.statsHistory.countChildren(), 3);
}

TEST(NetConnection, StatsHistoryKeepsAboutTenSecondsAndTotalsEndedBuckets) {
    NetConnection connection(loopback(0));
    for (int second = 0; second < 30; ++second) {
        // Times 0.25, 1.25, and so on each fall past the current bucket's end, so each call starts
        // a new bucket.
        NetStatsBucket* bucket = connection.getCurrentStatsBucket(second + 0.25);
        bucket->table[0][3] += 1;
        bucket->counters[2] += 2;
    }
    EXPECT_LE(connection.statsHistory.countChildren(), 11);
    EXPECT_GE(connection.statsHistory.countChildren(), 10);
    // Thirty buckets were started and the last is still current, so 29 ended buckets were
    // totalled. This includes buckets already dropped from the history, and the counters give 29 ×
    // 2 = 58.
    EXPECT_EQ(connection.statsTotal.table[0][3], 29u);  // every bucket but the current one
    EXPECT_EQ(connection.statsTotal.counters[2], 58u);
}

namespace {

std::string logText() { return readFileBytes(wideToUtf8(Logger::getLogFilePath())); }

}  // namespace

TEST(NetworkLog, ServiceAndConnectionsLogTheirSteps) {
    // A Qel must exist for the log lines to be written. The log is read before the Qel is deleted.
    auto* engine = new Qel();
    {
        QelNetwork network;
        {
            NetConnection emulated(loopback(0), &network);
            emulated.sendTo(emulated.address, "x", 1);
        }
        QelNetwork sockets;
        // The second network has emulation turned off after it is built, so the next two
        // connections use real sockets, and refused fails to bind to holder's port.
        sockets.bEmulateLocalhost = false;
        NetConnection holder(loopback(0), &sockets);
        NetConnection refused(holder.address, &sockets);
    }
    const std::string log = logText();
    delete engine;
    const char* expected[] = {
        "\tQelNetwork::QelNetwork(): Starting...\r\n",
        "\tQelNetwork::QelNetwork(): Done.\r\n",
        "\tNetConnection::NetConnection(): Creating emulated localhost connection: 127.0.0.1:1.\r\n",
        "\tQelNetwork::flushEmulatedPackets(): Flushed packets for 127.0.0.1:1, queue length is now 0.\r\n",
        "\tNetConnection::NetConnection(): Binding to address: 127.0.0.1:0.\r\n",
        "\tNetConnection::NetConnection(): Bound to address: 127.0.0.1:",
        "\tNetConnection::NetConnection(): Could not bind to address: 127.0.0.1:",
        "\tQelNetwork::~QelNetwork(): Cleaning up...\r\n",
        "\tQelNetwork::~QelNetwork(): Done.\r\n",
    };
    // Each search starts at the previous match, so the lines must appear in the listed order.
    // Lines whose port varies are matched by their prefix only.
    size_t at = 0;
    for (const char* line : expected) {
        const size_t found = log.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << "\n" << log;
        at = found;
    }
    // The bind failure line ends with the error's name.
    EXPECT_NE(log.find(" (WSAEADDRINUSE).\r\n"), std::string::npos);
    EXPECT_NE(log.find("\tNetConnection::NetConnection(): Done.\r\n"), std::string::npos);
}
