/*
 * Runs one HTTP exchange through libcurl's multi interface on the calling thread, with libcurl's
 * entry points looked up by dlopen and dlsym the first time they are needed. perform clears the
 * result fields and sets up an easy handle. Its callbacks fill the reply, record the exchange's
 * sockets and watch for stalls and cancels, sharing one Progress record kept on perform's stack.
 * perform then runs the handle once per redirect step, checking each Location against the first
 * URL's origin. The final libcurl code becomes a WinINet error number and an Outcome, chosen by
 * whether a final status had arrived.
 */
#include "platform/HttpTransfer.h"

#include <curl/curl.h>
#include <dlfcn.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <vector>

namespace {

// libcurl, loaded when the first exchange is set up: the program starts without it and the two
// dozen shared objects it brings (TLS, Kerberos, LDAP and more), which nothing needs before then.
struct CurlLibrary {
    // Each pointer has the type of the libcurl function of the same name, so calls through it are
    // checked as direct calls would be; a pointer stays null until curlLibrary binds it.
    decltype(&::curl_global_init) global_init = nullptr;
    decltype(&::curl_easy_init) easy_init = nullptr;
    decltype(&::curl_easy_setopt) easy_setopt = nullptr;
    decltype(&::curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&::curl_multi_init) multi_init = nullptr;
    decltype(&::curl_multi_add_handle) multi_add_handle = nullptr;
    decltype(&::curl_multi_remove_handle) multi_remove_handle = nullptr;
    decltype(&::curl_multi_perform) multi_perform = nullptr;
    decltype(&::curl_multi_poll) multi_poll = nullptr;
    decltype(&::curl_multi_info_read) multi_info_read = nullptr;
    decltype(&::curl_multi_cleanup) multi_cleanup = nullptr;
    decltype(&::curl_slist_append) slist_append = nullptr;
    decltype(&::curl_slist_free_all) slist_free_all = nullptr;
    decltype(&::curl_url) url = nullptr;
    decltype(&::curl_url_set) url_set = nullptr;
    decltype(&::curl_url_get) url_get = nullptr;
    decltype(&::curl_url_cleanup) url_cleanup = nullptr;
    decltype(&::curl_free) free = nullptr;
};

// Stores the symbol dlsym finds under the name, cast to the pointer's type, and reports whether
// one was found; any missing name makes curlLibrary give up on the whole library.
template <typename Function>
bool bind(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

// The library, loaded and set up once per process (thread-safely: exchanges run on worker
// threads); null when it cannot be loaded.
const CurlLibrary* curlLibrary() {
    // A function-local static is initialised exactly once even when threads race to it, so the
    // load and curl_global_init run once per process and a failed load is kept as null, never
    // retried.
    static const CurlLibrary* const loaded = []() -> const CurlLibrary* {
        // RTLD_NOW resolves every symbol now, so a broken dependency fails here and not in the
        // middle of an exchange; RTLD_LOCAL keeps libcurl's symbols out of the global lookup.
        void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!library) return nullptr;
        static CurlLibrary c;
        const bool complete =
            bind(library, "curl_global_init", c.global_init) &&
            bind(library, "curl_easy_init", c.easy_init) &&
            bind(library, "curl_easy_setopt", c.easy_setopt) &&
            bind(library, "curl_easy_getinfo", c.easy_getinfo) &&
            bind(library, "curl_easy_cleanup", c.easy_cleanup) &&
            bind(library, "curl_multi_init", c.multi_init) &&
            bind(library, "curl_multi_add_handle", c.multi_add_handle) &&
            bind(library, "curl_multi_remove_handle", c.multi_remove_handle) &&
            bind(library, "curl_multi_perform", c.multi_perform) &&
            bind(library, "curl_multi_poll", c.multi_poll) &&
            bind(library, "curl_multi_info_read", c.multi_info_read) &&
            bind(library, "curl_multi_cleanup", c.multi_cleanup) &&
            bind(library, "curl_slist_append", c.slist_append) &&
            bind(library, "curl_slist_free_all", c.slist_free_all) &&
            bind(library, "curl_url", c.url) &&
            bind(library, "curl_url_set", c.url_set) &&
            bind(library, "curl_url_get", c.url_get) &&
            bind(library, "curl_url_cleanup", c.url_cleanup) &&
            bind(library, "curl_free", c.free);
        // The && chain stops at the first missing symbol, so curl_global_init runs only after
        // every pointer has been bound.
        if (!complete || c.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return nullptr;
        return &c;
    }();
    return loaded;
}

// Codes not listed, such as the write error onData causes by refusing an oversized reply, become
// errorInternal; perform has already turned a stall into CURLE_OPERATION_TIMEDOUT, so only a
// cancel reaches CURLE_ABORTED_BY_CALLBACK.
uint32_t wininetError(CURLcode code) {
    switch (code) {
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY: return HttpTransfer::errorNameNotResolved;
        case CURLE_COULDNT_CONNECT: return HttpTransfer::errorCannotConnect;
        case CURLE_OPERATION_TIMEDOUT: return HttpTransfer::errorTimeout;
        case CURLE_URL_MALFORMAT:
        case CURLE_UNSUPPORTED_PROTOCOL: return HttpTransfer::errorInvalidUrl;
        case CURLE_ABORTED_BY_CALLBACK: return HttpTransfer::errorCancelled;
        case CURLE_TOO_MANY_REDIRECTS: return HttpTransfer::errorRedirectFailed;
        case CURLE_GOT_NOTHING:
        case CURLE_WEIRD_SERVER_REPLY: return HttpTransfer::errorInvalidResponse;
        case CURLE_SEND_ERROR: return HttpTransfer::errorConnectionAborted;
        case CURLE_RECV_ERROR:
        case CURLE_PARTIAL_FILE: return HttpTransfer::errorConnectionReset;
        default: return HttpTransfer::errorInternal;
    }
}

// Per-exchange state shared by onProgress, onSocketMade and onSocketClosing through their user
// pointers; it lives in perform's stack frame, and the handles pointing at it are cleaned up
// before perform returns.
struct Progress {
    HttpTransfer* transfer = nullptr;
    std::chrono::steady_clock::time_point lastActivity;
    curl_off_t lastDown = 0, lastUp = 0;
    // The exchange's open sockets, and every byte received and acknowledged on them when last
    // looked: the status line and headers move the stall clock as bodies do.
    std::vector<curl_socket_t> sockets;
    uint64_t lastMoved = 0;
    // Set by onProgress when it aborts for a stall, so perform can tell a stall from a cancel,
    // which both end with CURLE_ABORTED_BY_CALLBACK.
    bool stalled = false;
};

// Bytes received and bytes sent (and acknowledged) so far on a connected TCP socket; 0 when the
// system cannot say.
uint64_t bytesMoved(curl_socket_t fd) {
    tcp_info info{};
    socklen_t length = sizeof(info);
    // The length check covers kernels whose tcp_info stops before tcpi_bytes_received: the field
    // is read only when the kernel filled it.
    if (getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &length) != 0 ||
        length < offsetof(tcp_info, tcpi_bytes_received) + sizeof(info.tcpi_bytes_received))
        return 0;
    // Only changes in this total matter to onProgress, so counting received and acknowledged bytes
    // together is enough.
    return info.tcpi_bytes_received + info.tcpi_bytes_acked;
}

// Called for each socket libcurl creates, before it connects; returning CURL_SOCKOPT_OK lets the
// connection go ahead.
int onSocketMade(void* user, curl_socket_t fd, curlsocktype) {
    static_cast<Progress*>(user)->sockets.push_back(fd);
    return CURL_SOCKOPT_OK;
}

// With a close callback set, libcurl leaves the closing to it, so the socket is closed here; it
// leaves the list first so onProgress stops asking about it.
int onSocketClosing(void* user, curl_socket_t fd) {
    std::erase(static_cast<Progress*>(user)->sockets, fd);
    return close(fd);
}

// perform checks the count after a redirect passes the origin test, counting from 0, so ten
// redirects are followed and an eleventh ends the exchange.
constexpr int kMaxRedirects = 10;

// Other 3xx statuses, such as 300 or 304, end the loop as a final response.
bool isFollowedRedirect(long status) { return status == 301 || status == 302 || status == 303 || status == 307 || status == 308; }

// Scheme, host and port of a URL (the scheme's default port when none is given), lower case;
// 'known' is false when the URL cannot be read.
struct Origin {
    bool known = false;
    std::string scheme, server;  // server: "host:port"
};

Origin originOf(const CurlLibrary& curl, const char* url) {
    CURLU* parsed = curl.url();
    Origin origin;
    // Starts as nulls so the loop below can release all three whatever point the parse reached.
    char* parts[3] = {};
    if (parsed && curl.url_set(parsed, CURLUPART_URL, url, 0) == CURLUE_OK &&
        curl.url_get(parsed, CURLUPART_SCHEME, &parts[0], 0) == CURLUE_OK &&
        curl.url_get(parsed, CURLUPART_HOST, &parts[1], 0) == CURLUE_OK &&
        curl.url_get(parsed, CURLUPART_PORT, &parts[2], CURLU_DEFAULT_PORT) == CURLUE_OK) {
        auto lower = [](std::string text) {
            for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            return text;
        };
        origin.known = true;
        origin.scheme = lower(parts[0]);
        origin.server = lower(std::string(parts[1]) + ":" + parts[2]);
    }
    for (char* part : parts) curl.free(part);
    curl.url_cleanup(parsed);
    return origin;
}

// A server's text fit to show in a message: printable ASCII, bounded.
std::string printable(const char* text) {
    std::string out;
    // Where char is signed, bytes above 0x7F are negative and fail the first test; either way
    // they, and so every byte of a multibyte UTF-8 character, become '?'.
    for (const char* p = text; *p && out.size() < 200; ++p) out.push_back(*p >= 0x20 && *p < 0x7F ? *p : '?');
    // Each byte gives one character, so out is as long as text exactly when all of it fitted;
    // otherwise it stopped at 200 and "..." marks the rest.
    if (std::strlen(text) > out.size()) out += "...";
    return out;
}

// Appends each chunk, of size times count bytes. With maxReplyBytes 1000, 900 bytes kept and a
// chunk of 200 arriving, 1100 goes over: the chunk is dropped, the 900 bytes stay and
// bReplyTooLong is set.
size_t onData(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<HttpTransfer*>(user);
    const size_t n = size * count;
    if (transfer->maxReplyBytes && transfer->reply.size() + n > transfer->maxReplyBytes) {
        // Returning less than was given makes the library stop the transfer with a write error.
        transfer->bReplyTooLong = true;
        return 0;
    }
    transfer->reply.insert(transfer->reply.end(), reinterpret_cast<uint8_t*>(data), reinterpret_cast<uint8_t*>(data) + n);
    return n;
}

// libcurl calls this repeatedly while the transfer runs, with its body byte totals; returning
// nonzero aborts with CURLE_ABORTED_BY_CALLBACK.
int onProgress(void* user, curl_off_t, curl_off_t down, curl_off_t, curl_off_t up) {
    auto* progress = static_cast<Progress*>(user);
    const auto now = std::chrono::steady_clock::now();
    uint64_t moved = 0;
    for (const curl_socket_t fd : progress->sockets) moved += bytesMoved(fd);
    // Any change restarts the stall clock, so only a full stallTimeoutMs with nothing moving
    // aborts: at 30000, 30001 ms of silence stops the exchange.
    if (down != progress->lastDown || up != progress->lastUp || moved != progress->lastMoved) {
        progress->lastDown = down;
        progress->lastUp = up;
        progress->lastMoved = moved;
        progress->lastActivity = now;
    }
    const HttpTransfer* t = progress->transfer;
    // The cancel is checked first, so an exchange both cancelled and stalled ends as cancelled; a
    // relaxed load is enough as only the flag itself is read.
    if (t->pCancel && t->pCancel->load(std::memory_order_relaxed)) return 1;
    if (now - progress->lastActivity > std::chrono::milliseconds(t->stallTimeoutMs)) {
        progress->stalled = true;
        return 1;
    }
    return 0;
}

}  // namespace

// Only the side effect of loading matters; a failed load surfaces later, as perform's
// errorInternal.
void HttpTransfer::initialize() { curlLibrary(); }

bool HttpTransfer::perform() {
    // Every result field is reset, so nothing from an earlier call on this object survives; the
    // outcome stays NoSession when the handles cannot be made.
    outcome = Outcome::NoSession;
    error = 0;
    status = 0;
    reply.clear();
    bReplyTooLong = false;
    refusedRedirectStatus = 0;
    refusedRedirect.clear();
    refusedRedirectKind = RedirectRefusal::None;
    refusedRedirectScheme.clear();

    const CurlLibrary* library = curlLibrary();
    if (!library) {
        error = errorInternal;
        return false;
    }
    const CurlLibrary& curl = *library;
    CURL* easy = curl.easy_init();
    CURLM* multi = easy ? curl.multi_init() : nullptr;
    if (!easy || !multi) {
        if (easy) curl.easy_cleanup(easy);
        error = errorInternal;
        return false;
    }
    curl_slist* headerList = nullptr;
    // slist_append copies each line; the list is freed only after both handles are cleaned up.
    for (const std::string& line : headers) headerList = curl.slist_append(headerList, line.c_str());
    // No "Expect: 100-continue" round trip before the body.
    headerList = curl.slist_append(headerList, "Expect:");

    Progress progress;
    progress.transfer = this;
    progress.lastActivity = std::chrono::steady_clock::now();
    curl.easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl.easy_setopt(easy, CURLOPT_USERAGENT, userAgent.c_str());
    curl.easy_setopt(easy, CURLOPT_HTTPHEADER, headerList);
    // Keeps libcurl from installing signal handlers or raising signals, as exchanges run on worker
    // threads.
    curl.easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // Redirects are followed below, where their target is checked.
    curl.easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    // libcurl refuses any other scheme in the URL with CURLE_UNSUPPORTED_PROTOCOL, which becomes
    // errorInvalidUrl.
    curl.easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl.easy_setopt(easy, CURLOPT_NOPROXY, "localhost,127.0.0.1");
    curl.easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, connectTimeoutMs);
    curl.easy_setopt(easy, CURLOPT_WRITEFUNCTION, onData);
    curl.easy_setopt(easy, CURLOPT_WRITEDATA, this);
    // Turns on the progress callback; without it neither a stall nor a cancel would be noticed.
    curl.easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl.easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl.easy_setopt(easy, CURLOPT_XFERINFODATA, &progress);
    curl.easy_setopt(easy, CURLOPT_SOCKOPTFUNCTION, onSocketMade);
    curl.easy_setopt(easy, CURLOPT_SOCKOPTDATA, &progress);
    curl.easy_setopt(easy, CURLOPT_CLOSESOCKETFUNCTION, onSocketClosing);
    curl.easy_setopt(easy, CURLOPT_CLOSESOCKETDATA, &progress);
    if (bodyLength > 0) {
        curl.easy_setopt(easy, CURLOPT_POST, 1L);
        // POSTFIELDS does not copy the body, so it must stay valid until perform returns; the
        // explicit size lets it hold NUL bytes and keeps libcurl from measuring it with strlen.
        curl.easy_setopt(easy, CURLOPT_POSTFIELDS, reinterpret_cast<const char*>(body));
        curl.easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(bodyLength));
    } else {
        curl.easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    }

    // Every redirect target is compared with this first URL's origin, not with the step before it.
    const Origin origin = originOf(curl, url.c_str());
    std::string target = url;
    const auto started = std::chrono::steady_clock::now();
    CURLcode result = CURLE_OK;
    long code = 0;
    for (int redirects = 0;; ++redirects) {
        // Each step reuses the same handle and options, so a redirect sends the same method,
        // headers and body again.
        curl.easy_setopt(easy, CURLOPT_URL, target.c_str());
        // A server that keeps a trickle going never stalls; the deadline, over every step, ends the
        // exchange all the same.
        if (deadlineMs > 0) {
            // The steps share one budget: with deadlineMs 20000 and 12000 ms spent on the first
            // step, the second gets CURLOPT_TIMEOUT_MS 8000.
            const long spent = static_cast<long>(
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count());
            if (spent >= deadlineMs) {
                result = CURLE_OPERATION_TIMEDOUT;
                code = 0;
                break;
            }
            curl.easy_setopt(easy, CURLOPT_TIMEOUT_MS, deadlineMs - spent);
        }
        progress.lastActivity = std::chrono::steady_clock::now();
        progress.lastDown = progress.lastUp = 0;
        // Only the last response's body is kept; bodies of followed redirects are dropped.
        reply.clear();

        // The multi interface wakes at least every 50 ms, so a stall or a cancel is noticed quickly.
        curl.multi_add_handle(multi, easy);
        result = CURLE_OK;
        int running = 1;
        while (running) {
            // A failure of the multi handle itself is reported as a receive error, which ends as
            // errorConnectionReset.
            if (curl.multi_perform(multi, &running) != CURLM_OK) {
                result = CURLE_RECV_ERROR;
                break;
            }
            if (!running) break;
            if (curl.multi_poll(multi, nullptr, 0, 50, nullptr) != CURLM_OK) {
                result = CURLE_RECV_ERROR;
                break;
            }
        }
        int messages = 0;
        // Every queued message is read; the DONE message for this handle carries the step's own
        // result, which replaces the CURLE_OK set above.
        while (CURLMsg* message = curl.multi_info_read(multi, &messages)) {
            if (message->msg == CURLMSG_DONE && message->easy_handle == easy) result = message->data.result;
        }
        // A cancel keeps CURLE_ABORTED_BY_CALLBACK and becomes errorCancelled.
        if (result == CURLE_ABORTED_BY_CALLBACK && progress.stalled) result = CURLE_OPERATION_TIMEDOUT;
        code = 0;
        curl.easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
        char* redirect = nullptr;
        // With following turned off, libcurl still reports the Location header resolved against
        // the current URL; null when the response has none.
        curl.easy_getinfo(easy, CURLINFO_REDIRECT_URL, &redirect);
        const std::string location = redirect ? redirect : "";
        // Removed after each step so the same handle can be added again for the next one.
        curl.multi_remove_handle(multi, easy);
        // A redirect status without a Location counts as the final response.
        if (result != CURLE_OK || !isFollowedRedirect(code) || location.empty()) break;
        const Origin next = originOf(curl, location.c_str());
        if (!origin.known || !next.known || next.server != origin.server || next.scheme != origin.scheme) {
            refusedRedirectStatus = static_cast<int>(code);
            refusedRedirect = printable(location.c_str());
            if (origin.known && next.known && next.server == origin.server) {
                refusedRedirectKind = RedirectRefusal::OtherScheme;
                refusedRedirectScheme = printable(next.scheme.c_str());
            } else {
                refusedRedirectKind = RedirectRefusal::OtherServer;
            }
            // Reported as CURLE_TOO_MANY_REDIRECTS so it maps to errorRedirectFailed; code 0 makes
            // the outcome SendFailed.
            result = CURLE_TOO_MANY_REDIRECTS;
            code = 0;
            break;
        }
        if (redirects == kMaxRedirects) {
            result = CURLE_TOO_MANY_REDIRECTS;
            code = 0;
            break;
        }
        target = location;
    }
    // Taken before cleanup; cleared again below when the exchange counts as unsent.
    status = static_cast<int>(code);
    curl.multi_cleanup(multi);
    curl.easy_cleanup(easy);
    curl.slist_free_all(headerList);

    if (result == CURLE_OK) {
        outcome = Outcome::Complete;
        return true;
    }
    error = wininetError(result);
    // A final response whose status arrived broke off in its body; anything earlier (including a
    // redirect refused, or whose target could not be reached) failed while sending or waiting.
    if (code != 0 && !isFollowedRedirect(code)) {
        // A 200 whose body went over maxReplyBytes ends here, with errorInternal and bReplyTooLong
        // set.
        outcome = Outcome::ReadFailed;
    } else {
        outcome = Outcome::SendFailed;
        status = 0;
    }
    return false;
}
