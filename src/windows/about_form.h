#pragma once
// Tabout, "Pellamy - About": the banner, the link to the maker's page, the credits and
// the version. The link and the board's brand banner open the page through the desktop;
// when no browser can be started, a box shows the address to copy. A page on disk (the
// manual) is named by its title, its path is the link's tooltip.

#include "windows/turl.h"

#include "look/side_window.h"
#include <QString>

#include <functional>

class QLabel;

namespace pellamy::windows {

class Tabout : public look::SideWindow {
    Q_OBJECT

public:
    // What opens an address; Shell::open unless a test records the calls.
    using Opener = std::function<bool(const QString& url)>;

    explicit Tabout(QWidget* parent = nullptr);

    const TURL& url() const { return url_; }
    void setUrl(TURL url);
    void setOpener(Opener opener) { opener_ = std::move(opener); }

    // The link label's click, and the brand banner's: opens the joined address.
    void URLClick();
    // A click on the banner picture hides the window.
    void Image1Click();

private:
    TURL url_;
    Opener opener_;
    QLabel* link_ = nullptr;
};

} // namespace pellamy::windows
