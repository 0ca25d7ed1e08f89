/*
 * Drives Avahi browsing for the table list. Once the session has a client it opens one service
 * browser, and each new service gets a resolver and a TXT record browser, kept in resolvers_,
 * whose answers are fed into list_. Every Avahi callback is a captureless lambda that gets the
 * TableBrowser back through its user-data pointer. When the session is lost, browsing fails or
 * stop() is called, dropAll frees every Avahi object and empties the list, and changed() is
 * emitted only if rows were shown.
 */
#include "discovery/table_browser.h"

#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-common/address.h>
#include <avahi-common/domain.h>
#include <avahi-common/error.h>
#include <avahi-common/strlst.h>

#include <algorithm>
#include <deque>

namespace pellamy::discovery {

namespace {

// The strings of a TXT record, at most kTxtStrings of them and each cut to a bound, in
// the order they were sent (the library keeps its list the other way round).
std::vector<std::string> txtOf(AvahiStringList* list) {
    // Keeps only the last kTxtStrings items of the library's list, which are the first strings
    // sent, then reverses them. For example, a, b, c and d are sent and listed as d, c, b, a; with
    // a bound of 3 the deque ends as c, b, a and is returned as a, b, c.
    std::deque<std::string> last;
    for (AvahiStringList* item = list; item; item = avahi_string_list_get_next(item)) {
        const std::size_t size = avahi_string_list_get_size(item);
        const char* text = reinterpret_cast<const char*>(avahi_string_list_get_text(item));
        // One byte past the bound keeps an overlong string recognisable as such.
        last.emplace_back(text, std::min(size, kTxtStringBytes + 1));
        if (last.size() > kTxtStrings)
            last.pop_front();
    }
    return {last.rbegin(), last.rend()};
}

} // namespace

TableBrowser::TableBrowser(QObject* parent, std::size_t capacity)
    : QObject(parent), list_(capacity) {
    connect(&session_, &AvahiSession::stateChanged, this, &TableBrowser::onSessionState);
    // Every resolver and browser is freed here, before the client goes; changed() fires only if
    // the list had resolved rows.
    connect(&session_, &AvahiSession::lost, this, [this] {
        const bool had = !list_.rows().empty();
        dropAll();
        if (had)
            emit changed();
    });
}

TableBrowser::~TableBrowser() {
    dropAll();
}

void TableBrowser::start() {
    if (started_)
        return;
    started_ = true;
    session_.start();
    // Applied here as well as on stateChanged(), so a client that is already there is browsed at
    // once. The !browser_ guard makes a repeated call harmless.
    onSessionState();
}

void TableBrowser::stop() {
    if (!started_)
        return;
    started_ = false;
    const bool had = !list_.rows().empty();
    // dropAll runs before session_.stop(), so the lost() that stop emits finds nothing left and
    // changed() fires at most once.
    dropAll();
    session_.stop();
    // With started_ already false, problem() becomes empty, so problemChanged() fires if a problem
    // was shown.
    setBrowseProblem({});
    if (had)
        emit changed();
}

QString TableBrowser::problem() const {
    if (!started_)
        return {};
    if (!browseProblem_.isEmpty())
        return browseProblem_;
    switch (session_.state()) {
    case AvahiSession::State::NoBus:
    case AvahiSession::State::NoDaemon:
        return session_.problem();
    default:
        return {};
    }
}

void TableBrowser::onSessionState() {
    if (!started_)
        return;
    if (session_.client() && !browser_)
        startBrowsing();
    // Setting the same browse problem again recomputes problem(), so a change in the session's own
    // problem text still reaches problemChanged().
    setBrowseProblem(browseProblem_);
}

void TableBrowser::startBrowsing() {
    auto callback = [](AvahiServiceBrowser*, AvahiIfIndex interface, AvahiProtocol protocol,
                       AvahiBrowserEvent event, const char* name, const char* type,
                       const char* domain, AvahiLookupResultFlags, void* self) {
        static_cast<TableBrowser*>(self)->onBrowse(interface, protocol, event, name, type, domain);
    };
    // Tables are reached over IPv4.
    browser_ = avahi_service_browser_new(session_.client(), AVAHI_IF_UNSPEC, AVAHI_PROTO_INET,
                                         kServiceType, nullptr, static_cast<AvahiLookupFlags>(0),
                                         callback, this);
    // On failure browser_ stays null, so the next session state change that finds a client tries
    // again.
    if (!browser_)
        setBrowseProblem("tables on the network cannot be looked for: " +
                         QString::fromUtf8(avahi_strerror(avahi_client_errno(session_.client()))));
    else
        setBrowseProblem({});
}

void TableBrowser::release(Resolving& r) {
    if (r.resolver)
        avahi_service_resolver_free(r.resolver);
    if (r.txt)
        avahi_record_browser_free(r.txt);
    r.resolver = nullptr;
    r.txt = nullptr;
}

void TableBrowser::dropAll() {
    for (Resolving& r : resolvers_)
        release(r);
    resolvers_.clear();
    if (browser_)
        avahi_service_browser_free(browser_);
    browser_ = nullptr;
    list_.clear();
}

void TableBrowser::onBrowse(int interface, int protocol, int event, const char* name,
                            const char* type, const char* domain) {
    // A failure frees the service browser too, so browsing restarts only on a later session state
    // change.
    if (event == AVAHI_BROWSER_FAILURE) {
        setBrowseProblem("looking for tables on the network failed: " +
                         QString::fromUtf8(avahi_strerror(avahi_client_errno(session_.client()))));
        const bool had = !list_.rows().empty();
        dropAll();
        if (had)
            emit changed();
        return;
    }
    if (!name || !domain || (event != AVAHI_BROWSER_NEW && event != AVAHI_BROWSER_REMOVE))
        return;
    // The key includes interface and protocol, so the same table seen on two interfaces gets two
    // keys and two resolvers; rows() merges them.
    const ServiceKey key{interface, protocol, name, domain};
    auto known = std::find_if(resolvers_.begin(), resolvers_.end(),
                              [&](const Resolving& r) { return r.key == key; });
    if (event == AVAHI_BROWSER_REMOVE) {
        if (known != resolvers_.end()) {
            release(*known);
            resolvers_.erase(known);
        }
        if (list_.vanished(key))
            emit changed();
        return;
    }
    // A service already followed, or one that the full list ignores, gets no resolver; appeared()
    // has added the key before the resolver is made.
    if (known != resolvers_.end() || !list_.appeared(key))
        return;
    auto callback = [](AvahiServiceResolver* r, AvahiIfIndex, AvahiProtocol, AvahiResolverEvent e,
                       const char*, const char*, const char*, const char*,
                       const AvahiAddress* address, uint16_t port, AvahiStringList* txt,
                       AvahiLookupResultFlags, void* self) {
        static_cast<TableBrowser*>(self)->onResolved(r, e, address, port, txt);
    };
    AvahiServiceResolver* resolver = avahi_service_resolver_new(
        session_.client(), interface, protocol, name, type, domain, AVAHI_PROTO_INET,
        static_cast<AvahiLookupFlags>(0), callback, this);
    // Without a resolver, the key that was just added is taken back out, so no slot is held by a
    // service nothing can fill.
    if (!resolver) {
        list_.vanished(key);
        return;
    }
    Resolving made{key, resolver, nullptr};
    char full[AVAHI_DOMAIN_NAME_MAX] = {};
    // The TXT browser needs the service's full DNS name. If the join fails, only the resolver
    // follows the table, and its TXT strings come with resolutions alone.
    if (avahi_service_name_join(full, sizeof full, name, type, domain) == 0) {
        auto onRecord = [](AvahiRecordBrowser* b, AvahiIfIndex, AvahiProtocol, AvahiBrowserEvent e,
                           const char*, uint16_t, uint16_t, const void* rdata, size_t size,
                           AvahiLookupResultFlags, void* self) {
            static_cast<TableBrowser*>(self)->onTxt(b, e, rdata, size);
        };
        made.txt = avahi_record_browser_new(session_.client(), interface, protocol, full,
                                            AVAHI_DNS_CLASS_IN, AVAHI_DNS_TYPE_TXT,
                                            static_cast<AvahiLookupFlags>(0), onRecord, this);
    }
    resolvers_.push_back(made);
}

void TableBrowser::onTxt(AvahiRecordBrowser* browser, int event, const void* rdata,
                         std::size_t size) {
    // A changed TXT record arrives as a new one; the old one's removal follows and says
    // nothing new.
    if (event != AVAHI_BROWSER_NEW || !rdata)
        return;
    auto it = std::find_if(resolvers_.begin(), resolvers_.end(),
                           [&](const Resolving& r) { return r.txt == browser; });
    if (it == resolvers_.end())
        return;
    AvahiStringList* strings = nullptr;
    // Record data that does not parse is ignored; txtOf copies the strings, so the parsed list can
    // be freed at once.
    if (avahi_string_list_parse(rdata, size, &strings) < 0)
        return;
    const std::vector<std::string> txt = txtOf(strings);
    avahi_string_list_free(strings);
    // list_.txt marks the service as having its own TXT strings, so later resolutions no longer
    // replace its status.
    if (list_.txt(it->key, txt))
        emit changed();
}

void TableBrowser::onResolved(AvahiServiceResolver* resolver, int event, const void* address,
                              std::uint16_t port, const void* txt) {
    auto it = std::find_if(resolvers_.begin(), resolvers_.end(),
                           [&](const Resolving& r) { return r.resolver == resolver; });
    // During avahi_service_resolver_new the resolver is not listed yet; its first answer
    // comes later from the event loop in any case.
    if (it == resolvers_.end())
        return;
    if (event != AVAHI_RESOLVER_FOUND || !address)
        return; // not resolved (yet): the table is not shown until it is
    char text[AVAHI_ADDRESS_STR_MAX] = {};
    avahi_address_snprint(text, sizeof text, static_cast<const AvahiAddress*>(address));
    if (list_.resolved(it->key, text, port,
                       txtOf(static_cast<AvahiStringList*>(const_cast<void*>(txt)))))
        emit changed();
}

// problem() is compared with the text last announced, so a call with an unchanged value only
// refreshes it.
void TableBrowser::setBrowseProblem(const QString& text) {
    browseProblem_ = text;
    const QString now = problem();
    if (now != shownProblem_) {
        shownProblem_ = now;
        emit problemChanged();
    }
}

} // namespace pellamy::discovery
