/*
 * Converts the sockaddr_in-shaped fields of NetAddress to and from host-order values and fills
 * them from text. setFromString splits off a port and passes the host to setBoth, which resolves
 * it by name. setFromDottedText parses the numeric form itself and never looks anything up. Every
 * stored port and address is byte-swapped, which relies on the little-endian check in the header.
 */
#include "engine/NetAddress.h"

#include <cstring>

#include "engine/Logger.h"
#include "platform/Sockets.h"

namespace {

// Example: port 23006 is 0x59DE in host order and is stored as 0xDE59.
uint16_t swap16(uint16_t v) { return static_cast<uint16_t>((v >> 8) | (v << 8)); }
// Reverses all four bytes: 0x7F000001 becomes 0x0100007F.
uint32_t swap32(uint32_t v) { return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24); }

}  // namespace

NetAddress::NetAddress() : family(2), portNetworkOrder(swap16(defaultPort)), addressNetworkOrder(0), zero{} {}

uint16_t NetAddress::getPort() const { return swap16(portNetworkOrder); }
uint32_t NetAddress::getIPv4() const { return swap32(addressNetworkOrder); }
void NetAddress::setPort(uint16_t port) { portNetworkOrder = swap16(port); }
void NetAddress::setIPv4(uint32_t address) { addressNetworkOrder = swap32(address); }

bool NetAddress::setFromString(WStringView text) {
    int port = 0;
    const size_t colon = text.find(u':');
    if (colon != WStringView::npos) {
        int32_t value = 0;
        // If the text after the colon does not scan, port stays 0, so "host:" and "host:abc" both
        // go on with port 0.
        if (scanInt(text.substr(colon + 1), value)) port = value;
        text = text.substr(0, colon);
    }
    if (port < 0 || port > 0xFFFF) {
        family = 2;
        portNetworkOrder = 0;
        addressNetworkOrder = 0;
        std::memset(zero, 0, sizeof(zero));
        return false;
    }
    return setBoth(port, text);
}

bool NetAddress::setFromDottedText(WStringView text) {
    auto isBlank = [](char16_t c) { return c == u' ' || c == u'\t'; };
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    // Five decimal numbers separated by '.', '.', '.', ':'; each 1..5 digits, bounded below.
    const char16_t separators[4] = {u'.', u'.', u'.', u':'};
    uint32_t numbers[5] = {};
    size_t pos = 0;
    for (int i = 0; i < 5; ++i) {
        if (i > 0) {
            if (pos >= text.size() || text[pos] != separators[i - 1]) return false;
            ++pos;
        }
        const size_t start = pos;
        uint32_t value = 0;
        // At most five digits are read per number, so "00001" is 1, while "123456" fails because a
        // sixth digit is not the expected separator.
        while (pos < text.size() && text[pos] >= u'0' && text[pos] <= u'9' && pos - start < 5) {
            value = value * 10 + static_cast<uint32_t>(text[pos] - u'0');
            ++pos;
        }
        // 256 in an octet or 65536 as the port is refused.
        if (pos == start || value > (i < 4 ? 255u : 65535u)) return false;
        numbers[i] = value;
    }
    if (pos != text.size()) return false;
    // Nothing is written until the whole text has parsed, so a failure leaves the address as it
    // was.
    family = 2;
    std::memset(zero, 0, sizeof(zero));
    setIPv4((numbers[0] << 24) | (numbers[1] << 16) | (numbers[2] << 8) | numbers[3]);
    setPort(static_cast<uint16_t>(numbers[4]));
    return true;
}

bool NetAddress::setBoth(int port, WStringView host) {
    family = 2;
    portNetworkOrder = 0;
    addressNetworkOrder = 0;
    std::memset(zero, 0, sizeof(zero));
    uint32_t resolved = 0;
    // The comparison is exact and case-sensitive, and the constant is swapped here because it is
    // stored directly as the network-order value.
    if (host == u"localhost") {
        resolved = swap32(0x7F000001u);
    } else if (!platform::resolveHostIPv4(wideToUtf8(host), resolved)) {
        // A name that does not resolve stands for this machine, without a port.
        qelLog(u"NetAddress::setBoth", u"Could not resolve host '%s'.", host);
        setIPv4(0x7F000001u);
        return false;
    }
    // The resolver's value is stored without swapping, as the network-order field.
    addressNetworkOrder = resolved;
    setPort(static_cast<uint16_t>(port));
    return true;
}

WString NetAddress::toString() const {
    const uint32_t a = getIPv4();
    return format(u"%d.%d.%d.%d:%d", (a >> 24) & 0xFF, (a >> 16) & 0xFF, (a >> 8) & 0xFF, a & 0xFF, getPort());
}
