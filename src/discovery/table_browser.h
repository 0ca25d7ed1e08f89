#pragma once
// Finds the tables on the local network: browses "_pellamy._tcp" through the Avahi daemon
// and keeps, per table, a resolver for its address and port and a browser of its TXT
// record, which reports new TXT strings as soon as they arrive (a resolver reports them
// only once the old record has been flushed from the cache, a second later). Runs on the
// program's event loop; while the daemon is missing it waits for it and says why no table
// can be seen.

#include "discovery/avahi_session.h"
#include "discovery/table_list.h"

#include <QObject>
#include <QString>

#include <vector>

struct AvahiRecordBrowser;
struct AvahiServiceBrowser;
struct AvahiServiceResolver;

namespace pellamy::discovery {

class TableBrowser : public QObject {
    Q_OBJECT
public:
    explicit TableBrowser(QObject* parent = nullptr, std::size_t capacity = kTrackedServices);
    ~TableBrowser() override;

    void start();
    // Stops browsing and forgets every table.
    void stop();
    bool started() const { return started_; }

    // The tables found, one row each (unsorted).
    std::vector<TableRow> rows() const { return list_.rows(); }
    const TableList& list() const { return list_; }
    // Why no table can be seen (no daemon, no bus, browsing failed), for the user; empty
    // while browsing works.
    QString problem() const;
    AvahiSession::State daemonState() const { return session_.state(); }

signals:
    // The rows changed.
    void changed();
    // problem() changed.
    void problemChanged();

private:
    struct Resolving {
        ServiceKey key;
        AvahiServiceResolver* resolver = nullptr;
        AvahiRecordBrowser* txt = nullptr;
    };

    void onSessionState();
    void startBrowsing();
    void dropAll();
    void onBrowse(int interface, int protocol, int event, const char* name, const char* type,
                  const char* domain);
    void onResolved(AvahiServiceResolver* resolver, int event, const void* address,
                    std::uint16_t port, const void* txt);
    void onTxt(AvahiRecordBrowser* browser, int event, const void* rdata, std::size_t size);
    static void release(Resolving& r);
    void setBrowseProblem(const QString& text);

    AvahiSession session_;
    AvahiServiceBrowser* browser_ = nullptr;
    std::vector<Resolving> resolvers_;
    TableList list_;
    bool started_ = false;
    QString browseProblem_;
    QString shownProblem_;
};

} // namespace pellamy::discovery
